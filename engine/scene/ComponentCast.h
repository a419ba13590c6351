#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeinfo>

namespace Engine
{

class Component;

// dynamic_cast<T*>(component), remembered per concrete type. The scene looks its components up by type
// thousands of times a frame, and a failed dynamic_cast walks the whole class tree comparing type names as
// strings; whether a concrete type is a T, and where its T part sits, never changes, so each answer is
// worked out once (per thread) and kept in a small table keyed by the component's type.
template <class T>
T* ComponentCast(Component* component)
{
    if (!component)
    {
        return nullptr;
    }
    if constexpr (std::is_base_of_v<std::remove_cv_t<T>, Component>)
    {
        return component;
    }
    else
    {
        constexpr std::ptrdiff_t NOT_A_T = std::numeric_limits<std::ptrdiff_t>::min();
        constexpr size_t SLOTS = 64;

        struct Entry
        {
            const std::type_info* Type;
            std::ptrdiff_t Offset;
        };

        static thread_local Entry cache[SLOTS];
        const std::type_info* type = &typeid(*component);
        const auto key = reinterpret_cast<uintptr_t>(type);
        Entry& entry = cache[((key >> 3) * 0x9E3779B97F4A7C15ull) >> 58];
        char* const base = reinterpret_cast<char*>(component);
        if (entry.Type != type)
        {
            T* cast = dynamic_cast<T*>(component);
            entry.Type = type;
            entry.Offset = cast ? reinterpret_cast<const char*>(cast) - base : NOT_A_T;
            return cast;
        }
        return entry.Offset == NOT_A_T ? nullptr : reinterpret_cast<T*>(base + entry.Offset);
    }
}

template <class T>
const T* ComponentCast(const Component* component)
{
    return ComponentCast<const T>(const_cast<Component*>(component));
}

} // namespace Engine
