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
        // Two ways to each of 64 sets: two concrete types that hash alike (as any two may, depending on where the
        // linker puts their type information) both stay, so a loop that asks for them in turn never casts again.
        constexpr size_t SETS = 64;

        struct Entry
        {
            const std::type_info* Type;
            std::ptrdiff_t Offset;
        };

        static thread_local Entry cache[SETS][2];
        const std::type_info* type = &typeid(*component);
        const auto key = reinterpret_cast<uintptr_t>(type);
        Entry* const set = cache[((key >> 3) * 0x9E3779B97F4A7C15ull) >> 58];
        char* const base = reinterpret_cast<char*>(component);
        const Entry* found = set[0].Type == type ? &set[0] : set[1].Type == type ? &set[1] : nullptr;
        if (!found)
        {
            // The newest answer goes first; the older one keeps the second way, the oldest leaves.
            T* cast = dynamic_cast<T*>(component);
            set[1] = set[0];
            set[0] = {type, cast ? reinterpret_cast<const char*>(cast) - base : NOT_A_T};
            return cast;
        }
        return found->Offset == NOT_A_T ? nullptr : reinterpret_cast<T*>(base + found->Offset);
    }
}

template <class T>
const T* ComponentCast(const Component* component)
{
    return ComponentCast<const T>(const_cast<Component*>(component));
}

} // namespace Engine
