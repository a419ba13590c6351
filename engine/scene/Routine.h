#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace Engine
{

class Component;
struct RoutineState;

// A timed routine: a C++20 coroutine owned by the component that started it (Component::StartCoroutine).
// It runs at once up to its first co_await, then resumes in the frame's routine phase once its wait is over.
// Awaitables: WaitSeconds (scaled time), WaitRealtime (unscaled), NextFrame, WaitUntil, or another Routine
// (the caller resumes when the nested routine finishes). Destroying or deactivating the owner ends it.
class Routine
{
public:
    struct promise_type
    {
        RoutineState* State = nullptr;
        std::coroutine_handle<> Continuation;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter
        {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h)
        : _handle(h)
    {
    }
    Routine(Routine&& other) noexcept
        : _handle(std::exchange(other._handle, {}))
    {
    }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(_handle); }
    // Gives up ownership of the coroutine frame (the scheduler takes it).
    HandleType Release() { return std::exchange(_handle, {}); }

    // Awaiting a routine runs it nested inside the caller's routine.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    std::coroutine_handle<> await_suspend(HandleType caller) noexcept;
    void await_resume() const noexcept {}

private:
    HandleType _handle;
};

enum class WaitKind
{
    None,
    NextFrame,
    ScaledSeconds,
    RealtimeSeconds,
    Until,
};

// What one running routine waits for; owned by the scheduler and by the component's list.
struct RoutineState
{
    Component* Owner = nullptr;
    // The stack of nested routines; the innermost is at the back and is what resumes next.
    std::vector<Routine::HandleType> Frames;
    WaitKind Wait = WaitKind::None;
    double WakeTime = 0.0;
    std::function<bool()> Predicate;
    int64_t SetFrame = 0;   // frame in which the wait began
    bool Finished = false;
    bool Failed = false;    // an exception ended it
    bool StopRequested = false;
    bool Running = false;

    // Destroys every frame of the nested stack, innermost first.
    void DestroyFrames();
};

struct WaitSeconds
{
    float Seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitRealtime
{
    float Seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil
{
    std::function<bool()> Predicate;
    bool await_ready() const { return Predicate && Predicate(); }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

} // namespace Engine
