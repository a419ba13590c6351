/*
 * Switches a component's callbacks on and off and ties its routines to its lifetime. The runtime
 * takes over each routine's state while the component keeps raw pointers for stopping it; stopping
 * clears the state's owner, so no state points at a destroyed component.
 */
#include "engine/scene/Component.h"

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace Engine
{

Component::~Component()
{
    StopAllCoroutines();
    HandleTable::Get().Release(_id);
}

Transform& Component::GetTransform() const
{
    return _owner->GetTransform();
}

Runtime& Component::GetRuntime() const
{
    return _owner->GetRuntime();
}

bool Component::IsActiveAndEnabled() const
{
    return _enabled && _owner && _owner->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
    {
        return;
    }
    _enabled = enabled;
    // The flag is already stored, but neither callback runs before Awake or on an inactive object.
    if (!_owner || !_owner->ActiveInHierarchy() || !_awoken)
    {
        return;
    }
    try
    {
        if (enabled && !_enabledCalled)
        {
            // Set before the call, so an OnEnable that disables its own component still gets the
            // matching OnDisable.
            _enabledCalled = true;
            OnEnable();
            if (!_started)
            {
                GetRuntime().RegisterPendingStart(this);
            }
        }
        else if (!enabled && _enabledCalled)
        {
            _enabledCalled = false;
            OnDisable();
        }
    }
    catch (const std::exception& e)
    {
        Log::Exception(e);
    }
}

bool Component::StartCoroutine(Routine routine)
{
    if (!routine.Valid())
    {
        return false;
    }
    if (!_owner || !_owner->ActiveInHierarchy())
    {
        Log::Warning("routine not started: object '" + (_owner ? _owner->Path() : std::string("?")) +
                     "' is inactive");
        return false;
    }
    auto state = std::make_unique<RoutineState>();
    state->Owner = this;
    auto handle = routine.Release();
    // Moving the unique_ptr below does not move the state itself, so this pointer stays good.
    handle.promise().State = state.get();
    state->Frames.push_back(handle);
    RoutineState* raw = GetRuntime().AddRoutine(std::move(state));
    _routines.push_back(raw);
    // Resumed only once listed, so a routine that stops its component during this first run is
    // found.
    GetRuntime().ResumeRoutine(*raw);
    return true;
}

void Component::StopAllCoroutines()
{
    // Destroying frames runs the destructors of their locals, so the loop walks a list that such
    // code cannot change.
    auto routines = std::move(_routines);
    _routines.clear();
    for (RoutineState* state : routines)
    {
        state->Owner = nullptr;
        // A coroutine may only be destroyed while suspended.
        if (state->Running)
        {
            // The routine stopped its own component; its frames go once it suspends.
            state->StopRequested = true;
        }
        else
        {
            state->DestroyFrames();
            state->Finished = true;
        }
    }
}

size_t Component::RunningRoutineCount() const
{
    return _routines.size();
}

} // namespace Engine
