#pragma once

#include "engine/scene/Handle.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class Collider;

// Two colliders touching in one step, identified by the world's collider ids (First < Second).
struct TriggerPair
{
    uint64_t First = 0;
    uint64_t Second = 0;
    Handle<Collider> FirstCollider;
    Handle<Collider> SecondCollider;
};

// The trigger pairs touching in the current and in the previous step, to report each entry exactly once.
// A pair that stays touching is not new; one that left and came back is. Colliders switched off get new
// ids when switched on again, so their old pairs never match again.
class TriggerPairs
{
public:
    // Room for the pairs of a busy step up front, so that a step allocates nothing until a level holds more.
    static constexpr size_t RESERVED_PAIRS = 256;
    TriggerPairs()
    {
        _previous.reserve(RESERVED_PAIRS);
        _current.reserve(RESERVED_PAIRS);
        _entered.reserve(RESERVED_PAIRS);
    }

    // Starts collecting the pairs of a new step.
    void BeginStep() { _current.clear(); }

    // Records a touching pair; duplicates and either order are fine.
    void Add(uint64_t idA, Handle<Collider> a, uint64_t idB, Handle<Collider> b);
    // Ends the step: calls OnTriggerEnter on both objects of every pair that was not touching in the previous
    // step, in order of (First, Second). The trigger's object hears first and gets the other collider.
    void DispatchEntered();

private:
    std::vector<TriggerPair> _previous;
    std::vector<TriggerPair> _current;
    std::vector<TriggerPair> _entered;
};

} // namespace Engine
