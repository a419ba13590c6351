#include "engine/animation/AnimationSystem.h"

#include "engine/animation/AnimationDriver.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cassert>

namespace Engine
{

AnimationSystem::AnimationSystem(Runtime& runtime)
    : _runtime(runtime)
{}

AnimationSystem::~AnimationSystem()
{
    // The world deletes its scenes first, so normally nothing is left; whatever is must not point back here.
    for (AnimationDriver* driver : _drivers)
    {
        if (driver)
        {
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
    _drivers.push_back(&driver);
}

void AnimationSystem::Remove(AnimationDriver& driver)
{
    assert(driver._system == this);
    _drivers[static_cast<size_t>(driver._slot)] = nullptr;
    ++_holes;
    driver._system = nullptr;
    driver._slot = -1;
}

void AnimationSystem::Compact()
{
    std::erase(_drivers, nullptr);
    for (size_t i = 0; i < _drivers.size(); ++i)
    {
        _drivers[i]->_slot = static_cast<int32_t>(i);
    }
    _holes = 0;
}

void AnimationSystem::Update(float scaledDt)
{
    // Index loop over the size at entry: event handlers may enable, disable or add animators meanwhile.
    const size_t count = _drivers.size();
    for (size_t i = 0; i < count; ++i)
    {
        // The players live all over the heap and a step waits mostly on memory: ask for the next ones early
        // (the one after next, and the object of the next, whose player was asked for a step ago).
        if (i + 2 < count)
        {
            __builtin_prefetch(_drivers[i + 2]);
        }
        if (i + 1 < count && _drivers[i + 1])
        {
            // Its head, where the destroyed flag and the first members a step reads sit.
            const char* object = reinterpret_cast<const char*>(&_drivers[i + 1]->GetGameObject());
            __builtin_prefetch(object);
            __builtin_prefetch(object + 64);
        }
        AnimationDriver* driver = _drivers[i];
        // An object destroyed this frame neither moves nor calls its handlers again before it goes.
        if (!driver || driver->GetGameObject().IsDestroyMarked())
        {
            continue;
        }
        try
        {
            driver->Advance(scaledDt);
        }
        catch (const std::exception& e)
        {
            Log::Exception(e);
        }
    }
    if (_holes > 0)
    {
        Compact();
    }
}

} // namespace Engine
