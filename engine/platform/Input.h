#pragma once

#include "engine/base/Math.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

enum class TouchPhase
{
    Began,
    Moved,
    Stationary,
    Ended,
    Canceled,
};

// One finger on the screen this frame. Positions are in screen pixels, origin at the bottom left.
struct Touch
{
    int64_t FingerId = 0;
    Vec2 Position{0.0f};
    Vec2 DeltaPosition{0.0f}; // movement since the previous frame, pixels
    TouchPhase Phase = TouchPhase::Began;
};

// Touch input. A backend (the window, or a test) reports raw finger events at any time; at the start of
// each frame they become the frame's touches, oldest finger first. A finger that lifted is reported once
// with phase Ended and is gone the frame after.
class Input
{
public:
    // Backend side: raw events, applied at the next BeginFrame in the order they came.
    void FingerDown(int64_t fingerId, Vec2 position);
    void FingerMove(int64_t fingerId, Vec2 position);
    void FingerUp(int64_t fingerId, Vec2 position);
    void CancelAll();
    // The desktop's Escape key or the phone's back button.
    void Back();
    // Keyboard side: typed text (UTF-8) and presses of the erase key, delivered with the next frame too.
    void TypeText(std::string_view text);
    void TypeBackspace();

    // Called by the frame loop.
    void BeginFrame();

    // Sees every raw finger event as a frame takes it in, in order (a recording of the run); empty: none.
    enum class EventKind
    {
        Down,
        Move,
        Up,
        CancelAll,
    };
    using Observer = std::function<void(EventKind kind, int64_t fingerId, Vec2 position)>;
    void SetObserver(Observer observer) { _observer = std::move(observer); }

    // Component side.
    int TouchCount() const { return static_cast<int>(_touches.size()); }

    const Touch& GetTouch(int index) const { return _touches[static_cast<size_t>(index)]; }

    const std::vector<Touch>& Touches() const { return _touches; }

    // The primary pointer (the first finger) is down this frame.
    bool PrimaryHeld() const;
    bool PrimaryPressedThisFrame() const;
    bool PrimaryReleasedThisFrame() const;
    // What was typed since the previous frame, and how many times the erase key was pressed.
    const std::string& TypedText() const { return _typed; }
    int Backspaces() const { return _backspaces; }

    // Escape or back was pressed since the last frame (once per press).
    bool BackPressedThisFrame() const { return _backThisFrame; }

private:
    struct RawEvent
    {
        enum class Kind
        {
            Down,
            Move,
            Up,
            CancelAll,
        };
        Kind Type;
        int64_t FingerId;
        Vec2 Position;
    };

    struct Finger
    {
        int64_t Id;
        Vec2 Position;
        Vec2 PositionAtFrameStart;
        bool BeganThisFrame;
        bool Ended;
        bool Canceled;
        bool EndPending;
    };

    std::vector<RawEvent> _events;
    Observer _observer;
    std::vector<Finger> _fingers;
    std::vector<Touch> _touches;
    bool _backPending = false;
    bool _backThisFrame = false;
    std::string _pendingTyped;
    int _pendingBackspaces = 0;
    std::string _typed;
    int _backspaces = 0;
};

} // namespace Engine
