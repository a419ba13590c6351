/*
 * Queues raw input as it arrives and turns it into one steady set of touches per frame. BeginFrame
 * takes over the pending text, key counts and back press, drops fingers already reported as
 * finished, applies the queued events in order and rebuilds the touch list. The primary-pointer
 * queries look only at the front of that list, so their answers hold until the next BeginFrame.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <utility>

namespace Engine
{

void Input::FingerDown(int64_t fingerId, Vec2 position)
{
    _events.push_back({RawEvent::Kind::Down, fingerId, position});
}

void Input::FingerMove(int64_t fingerId, Vec2 position)
{
    _events.push_back({RawEvent::Kind::Move, fingerId, position});
}

void Input::FingerUp(int64_t fingerId, Vec2 position)
{
    _events.push_back({RawEvent::Kind::Up, fingerId, position});
}

void Input::CancelAll()
{
    _events.push_back({RawEvent::Kind::CancelAll, 0, Vec2(0.0f)});
}

void Input::Back()
{
    _backPending = true;
}

void Input::TypeText(std::string_view text)
{
    _pendingTyped += text;
}

void Input::TypeBackspace()
{
    ++_pendingBackspaces;
}

void Input::BeginFrame()
{
    // Taking the value and resetting it together delivers each press to one frame only.
    _backThisFrame = std::exchange(_backPending, false);
    _typed = std::exchange(_pendingTyped, {});
    _backspaces = std::exchange(_pendingBackspaces, 0);
    // Fingers reported as ended last frame are gone now.
    std::erase_if(_fingers, [](const Finger& f) { return f.Ended || f.Canceled; });
    for (Finger& f : _fingers)
    {
        f.PositionAtFrameStart = f.Position;
        f.BeganThisFrame = false;
        // A tap that went down and up within one frame shows Began first, then Ended.
        f.Ended = f.EndPending;
        f.EndPending = false;
    }

    for (const RawEvent& e : _events)
    {
        if (_observer)
        {
            // Called before the event is applied, so events that change nothing are seen too. The
            // cast relies on EventKind and RawEvent::Kind listing their values in the same order.
            _observer(static_cast<EventKind>(e.Type), e.FingerId, e.Position);
        }
        // Finished fingers are passed over, so an id that was lifted can go down again in the same
        // frame as a new finger.
        auto it = std::find_if(_fingers.begin(), _fingers.end(), [&](const Finger& f) {
            return f.Id == e.FingerId && !f.Ended && !f.EndPending && !f.Canceled;
        });
        switch (e.Type)
        {
            case RawEvent::Kind::Down:
                // A second Down for a finger that is still down is ignored.
                if (it == _fingers.end())
                {
                    _fingers.push_back({e.FingerId, e.Position, e.Position, true, false, false, false});
                }
                break;
            case RawEvent::Kind::Move:
                if (it != _fingers.end())
                {
                    it->Position = e.Position;
                }
                break;
            case RawEvent::Kind::Up:
                if (it != _fingers.end())
                {
                    it->Position = e.Position;
                    // With Down and Up queued together, this frame reports Began and the next one
                    // Ended, so a quick tap is not lost.
                    if (it->BeganThisFrame)
                    {
                        it->EndPending = true;
                    }
                    else
                    {
                        it->Ended = true;
                    }
                }
                break;
            case RawEvent::Kind::CancelAll:
                for (Finger& f : _fingers)
                {
                    f.Canceled = true;
                }
                break;
        }
    }
    _events.clear();

    _touches.clear();
    for (const Finger& f : _fingers)
    {
        Touch t;
        t.FingerId = f.Id;
        t.Position = f.Position;
        // Measured from the start of the frame, so several moves count as one: from 10 through 12
        // to 15 gives 5.
        t.DeltaPosition = f.BeganThisFrame ? Vec2(0.0f) : f.Position - f.PositionAtFrameStart;
        // Cancellation is tested first and so wins even for a finger that began this frame.
        if (f.Canceled)
        {
            t.Phase = TouchPhase::Canceled;
        }
        else if (f.Ended)
        {
            t.Phase = TouchPhase::Ended;
        }
        else if (f.BeganThisFrame)
        {
            t.Phase = TouchPhase::Began;
        }
        else if (t.DeltaPosition != Vec2(0.0f))
        {
            t.Phase = TouchPhase::Moved;
        }
        else
        {
            t.Phase = TouchPhase::Stationary;
        }
        _touches.push_back(t);
    }
}

bool Input::PrimaryHeld() const
{
    // The front is the oldest finger still tracked. When it is gone, the next oldest takes its
    // place, and one that was already down counts as held without a new press.
    return !_touches.empty() && _touches.front().Phase != TouchPhase::Ended &&
           _touches.front().Phase != TouchPhase::Canceled;
}

bool Input::PrimaryPressedThisFrame() const
{
    return !_touches.empty() && _touches.front().Phase == TouchPhase::Began;
}

bool Input::PrimaryReleasedThisFrame() const
{
    return !_touches.empty() &&
           (_touches.front().Phase == TouchPhase::Ended || _touches.front().Phase == TouchPhase::Canceled);
}

} // namespace Engine
