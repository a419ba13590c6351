/*
 * Hands out and takes back handle slots, chaining freed ones through NextFree so that the last
 * released is reused first.
 */
#include "engine/scene/Handle.h"

namespace Engine
{

HandleTable::HandleTable()
{
    // Slot 0 stays empty so that a default handle never resolves.
    _slots.emplace_back();
}

HandleId HandleTable::Allocate(void* target)
{
    uint32_t index = _freeHead;
    if (index != 0)
    {
        _freeHead = _slots[index].NextFree;
    }
    else
    {
        index = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    Slot& slot = _slots[index];
    slot.Target = target;
    slot.NextFree = 0;
    ++_live;
    return {index, slot.Generation};
}

void HandleTable::Release(HandleId id)
{
    if (id.Index == 0 || id.Index >= _slots.size() || _slots[id.Index].Generation != id.Generation)
    {
        return;
    }
    Slot& slot = _slots[id.Index];
    slot.Target = nullptr;
    // A handle {1, 1} stays absent even after slot 1 is reissued as {1, 2}, and releasing it again
    // does nothing.
    ++slot.Generation;
    slot.NextFree = _freeHead;
    _freeHead = id.Index;
    --_live;
}

} // namespace Engine
