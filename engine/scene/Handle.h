#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Engine
{

class GameObject;
class Component;

// Slot of a generational handle: index into the table plus the generation the slot had when issued.
struct HandleId
{
    uint32_t Index = 0;
    uint32_t Generation = 0;

    friend bool operator==(HandleId, HandleId) = default;
};

// Process-wide table that resolves handles to live scene objects and components (main thread only).
// A slot's generation grows when its owner dies, so every handle issued before reads as absent.
class HandleTable
{
public:
    // Inline: every handle read asks for the table, so the call is worth sparing.
    static HandleTable& Get()
    {
        static HandleTable table;
        return table;
    }

    HandleId Allocate(void* target);
    void Release(HandleId id);

    void* Resolve(HandleId id) const
    {
        if (id.Index == 0 || id.Index >= _slots.size())
        {
            return nullptr;
        }
        const Slot& slot = _slots[id.Index];
        return slot.Generation == id.Generation ? slot.Target : nullptr;
    }

    size_t LiveCount() const { return _live; }

private:
    HandleTable();

    struct Slot
    {
        void* Target = nullptr;
        uint32_t Generation = 1;
        uint32_t NextFree = 0;
    };

    std::vector<Slot> _slots;
    uint32_t _freeHead = 0;
    size_t _live = 0;
};

namespace Detail
{

template <class T>
T* CastResolved(void* p)
{
    if constexpr (std::is_base_of_v<Component, T>)
    {
        return static_cast<T*>(static_cast<Component*>(p));
    }
    else
    {
        static_assert(std::is_same_v<std::remove_const_t<T>, GameObject>, "handles refer to objects or components");
        return static_cast<T*>(p);
    }
}

} // namespace Detail

// Non-owning reference to a scene object or component. Reads as absent (null) once the target is deleted,
// which happens at the end of the frame in which it was destroyed.
template <class T>
class Handle
{
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target);

    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other)
        : _id(other.Id())
    {
    }

    T* Get() const { return Detail::CastResolved<T>(HandleTable::Get().Resolve(_id)); }
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    T* operator->() const
    {
        T* p = Get();
        assert(p && "use of an absent handle; test it first");
        return p;
    }
    T& operator*() const { return *operator->(); }

    HandleId Id() const { return _id; }
    void Reset() { _id = {}; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return !a.IsAlive(); }

private:
    HandleId _id;
};

} // namespace Engine

namespace Engine
{

template <class T>
Handle<T>::Handle(T* target)
    : _id(target ? target->GetHandleId() : HandleId{})
{
}

} // namespace Engine
