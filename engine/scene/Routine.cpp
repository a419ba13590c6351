/*
 * Moves coroutine routines between running, waiting and ended. A routine and the routines it
 * awaits share one RoutineState, whose Frames stack has the innermost at the back; awaiting pushes
 * a frame and reaching the end of a nested one pops it. The timed awaitables only write down what
 * is waited for, and Runtime::RunRoutines later decides when to resume.
 */
#include "engine/scene/Routine.h"

#include "engine/platform/Log.h"
#include "engine/scene/Runtime.h"

namespace Engine
{

namespace
{

void SetWait(Routine::HandleType h, WaitKind kind, double wakeTime)
{
    RoutineState* state = h.promise().State;
    state->Wait = kind;
    state->WakeTime = wakeTime;
    // RunRoutines skips a state whose SetFrame is the current frame, so a wait begun in frame 10
    // is first looked at in frame 11.
    state->SetFrame = Runtime::Current().TimeData().FrameCount;
}

} // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept
{
    promise_type& p = h.promise();
    RoutineState* state = p.State;
    // After a failure the caller is not resumed: the state is marked finished below and the whole
    // stack is destroyed.
    if (p.Continuation && state && !state->Failed)
    {
        // A nested routine ended: its caller goes on from where it awaited it.
        state->Frames.pop_back();
        return p.Continuation;
    }
    if (state)
    {
        state->Finished = true;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception()
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        Log::Exception(e);
    }
    catch (...)
    {
        Log::Error("routine ended by an unknown exception");
    }
    if (State)
    {
        State->Failed = true;
    }
}

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other)
    {
        if (_handle)
        {
            _handle.destroy();
        }
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine()
{
    if (_handle)
    {
        _handle.destroy();
    }
}

std::coroutine_handle<> Routine::await_suspend(HandleType caller) noexcept
{
    RoutineState* state = caller.promise().State;
    _handle.promise().State = state;
    _handle.promise().Continuation = caller;
    // The handle stays owned by the Routine object being awaited; Frames only borrows it.
    // Returning it starts the nested body at once, within the same resume.
    state->Frames.push_back(_handle);
    return _handle;
}

void RoutineState::DestroyFrames()
{
    // Only the outermost frame is owned here: destroying it destroys the awaited nested Routine objects
    // that live in it, and with them their frames.
    if (!Frames.empty())
    {
        Routine::HandleType root = Frames.front();
        Frames.clear();
        root.destroy();
    }
}

void WaitSeconds::await_suspend(Routine::HandleType h) const noexcept
{
    SetWait(h, WaitKind::ScaledSeconds, Runtime::Current().TimeData().Elapsed + Seconds);
}

void WaitRealtime::await_suspend(Routine::HandleType h) const noexcept
{
    SetWait(h, WaitKind::RealtimeSeconds, Runtime::Current().TimeData().UnscaledElapsed + Seconds);
}

void NextFrame::await_suspend(Routine::HandleType h) const noexcept
{
    SetWait(h, WaitKind::NextFrame, 0.0);
}

void WaitUntil::await_suspend(Routine::HandleType h) const
{
    SetWait(h, WaitKind::Until, 0.0);
    h.promise().State->Predicate = Predicate;
}

} // namespace Engine
