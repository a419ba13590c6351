#include "engine/animation/AnimationSystem.h"

#include "engine/animation/AnimationDriver.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace Engine
{

double SteppedSum(double time, double step, uint64_t count)
{
    constexpr double BINADE = 0x1p53; // units of the last place in one binade
    // A few steps (a time read at every update) are quicker taken than worked out.
    for (; count > 0 && count <= 4; --count)
    {
        time = time + step;
    }
    while (count > 0)
    {
        if (step == 0.0)
        {
            return time + step; // the first sum may turn -0 into +0; the others change nothing
        }
        int exponent = 0;
        const bool forward = step > 0.0 && time > 0.0 && std::isfinite(time) && std::isfinite(step);
        if (forward)
        {
            std::frexp(time, &exponent); // time in [2^(exponent-1), 2^exponent)
        }
        // A time whose unit of the last place is a normal number, and a step forward.
        if (forward && exponent - 53 > -1022)
        {
            const double unit = std::ldexp(1.0, exponent - 53);
            const double units = std::ldexp(step, 53 - exponent); // step in those units, exactly
            if (units < 0x1p52)
            {
                const double whole = std::floor(units);
                const double part = units - whole;
                if (part != 0.5)
                {
                    // Each sum rounds to the nearest unit of time's binade: time grows by the same rounded step
                    // while it stays in the binade.
                    const uint64_t rounded = static_cast<uint64_t>(part < 0.5 ? whole : whole + 1.0);
                    if (rounded == 0)
                    {
                        return time;
                    }
                    const uint64_t at = static_cast<uint64_t>(std::ldexp(time, 53 - exponent));
                    const uint64_t room = (static_cast<uint64_t>(BINADE) - 1 - at) / rounded;
                    if (room > 0)
                    {
                        const uint64_t steps = std::min(count, room);
                        time = static_cast<double>(at + steps * rounded) * unit;
                        count -= steps;
                        continue;
                    }
                }
            }
        }
        // A step across a binade's end, a tie, or a time or step outside the above: taken by itself.
        time = time + step;
        --count;
    }
    return time;
}

AnimationSystem::AnimationSystem(Runtime& runtime)
    : _runtime(runtime)
{}

AnimationSystem::~AnimationSystem()
{
    // The world deletes its scenes first, so normally nothing is left; whatever is must not point back here.
    SettleAll();
    for (Entry& entry : _drivers)
    {
        if (AnimationDriver* driver = entry.Driver)
        {
            driver->_resting = false;
            driver->_system = nullptr;
            driver->_slot = -1;
        }
    }
}

void AnimationSystem::Add(AnimationDriver& driver)
{
    assert(driver._system == nullptr);
    driver._system = this;
    driver._slot = static_cast<int32_t>(_drivers.size());
    _drivers.push_back({&driver, &driver.GetGameObject(), nullptr, Pass::Step});
}

void AnimationSystem::Remove(AnimationDriver& driver)
{
    assert(driver._system == this);
    assert(!driver._resting);
    _drivers[static_cast<size_t>(driver._slot)] = {};
    ++_holes;
    driver._system = nullptr;
    driver._slot = -1;
}

void AnimationSystem::Compact()
{
    std::erase_if(_drivers, [](const Entry& entry) { return entry.Driver == nullptr; });
    for (size_t i = 0; i < _drivers.size(); ++i)
    {
        _drivers[i].Driver->_slot = static_cast<int32_t>(i);
    }
    _holes = 0;
}

void AnimationSystem::SettleAll()
{
    for (const Entry& entry : _drivers)
    {
        if (entry.Driver && entry.Driver->_resting)
        {
            entry.Driver->Settle();
        }
    }
}

void AnimationSystem::NoteRun(float scaledDt)
{
    if (_resting == 0)
    {
        _runs.clear();
    }
    else if (_runs.size() >= 64)
    {
        // Frames of ever new lengths: what the resting drivers rested through is made up now.
        SettleAll();
        _runs.clear();
    }
    if (_runs.empty() || std::memcmp(&_runs.back().Dt, &scaledDt, sizeof scaledDt) != 0)
    {
        _runs.push_back({scaledDt, _update});
    }
}

void AnimationSystem::Update(float scaledDt)
{
    _mayRest = _runtime.Options().Unseen;
    NoteRun(scaledDt);
    _updating = true;
    // Index loop over the size at entry: event handlers may enable, disable or add animators meanwhile.
    const size_t count = _drivers.size();
    for (size_t i = 0; i < count; ++i)
    {
        const Entry entry = _drivers[i]; // handlers may add drivers, moving the others
        HeldProbes::Found found = HeldProbes::Found::NotHeld;
        if (entry.How != Pass::Step)
        {
            // An object destroyed this frame is not advanced this update: neither is it made up later.
            if (entry.Object->IsDestroyMarked())
            {
                entry.Driver->PassOver(_update);
                continue;
            }
            if (entry.How == Pass::Rest)
            {
                continue;
            }
            found = entry.Probes->Test(*entry.Object);
            if (found == HeldProbes::Found::Held)
            {
                continue;
            }
        }
        // The players live all over the heap and a step waits mostly on memory: ask for the next ones early
        // (the one after next, and the object of the next, whose player was asked for a step ago).
        if (i + 2 < count)
        {
            __builtin_prefetch(_drivers[i + 2].Driver);
        }
        if (i + 1 < count && _drivers[i + 1].Object)
        {
            // Its head, where the destroyed flag and the first members a step reads sit.
            const char* object = reinterpret_cast<const char*>(_drivers[i + 1].Object);
            __builtin_prefetch(object);
            __builtin_prefetch(object + 64);
        }
        AnimationDriver* driver = entry.Driver;
        // An object destroyed this frame neither moves nor calls its handlers again before it goes.
        if (!driver || entry.Object->IsDestroyMarked())
        {
            continue;
        }
        _cursor = static_cast<int32_t>(i);
        try
        {
            if (entry.How == Pass::Held)
            {
                // Not held by what the probes read, or they could not tell.
                if (found == HeldProbes::Found::Unsure && driver->StillHeld())
                {
                    continue;
                }
                driver->Rise();
            }
            driver->Advance(scaledDt);
        }
        catch (const std::exception& e)
        {
            Log::Exception(e);
        }
    }
    _updating = false;
    ++_update;
    if (_holes > 0)
    {
        Compact();
    }
}

} // namespace Engine
