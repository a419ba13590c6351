#pragma once

#include "engine/base/Math.h"

#include <cstdint>

namespace Engine
{

class GameObject;

// One pointer event as the EventSystem delivers it; positions in screen pixels, origin bottom left.
struct PointerEventData
{
    int64_t FingerId = 0;
    Vec2 Position{0.0f};
    Vec2 PressPosition{0.0f};
    Vec2 Delta{0.0f}; // movement since the previous frame
    // The object the press went to (the receiver of every event of this press).
    GameObject* Pressed = nullptr;
    // The topmost raycast target under the pointer now, or nullptr.
    GameObject* Hit = nullptr;
};

// Hooks a component overrides to take pointer events without registering named handlers. The component also
// derives from Component; only enabled components on active objects receive them. A component should use
// either these hooks or named "OnPointerDown"/"OnPointerUp"/"OnPointerClick" handlers, not both, or it hears
// each event twice.
class PointerHandler
{
public:
    virtual ~PointerHandler() = default;

    // A press began on this object (or on a raycast target below it that handles no pointer events itself).
    virtual void OnPointerDown(const PointerEventData& /*event*/) {}

    // The press ended or was cancelled, wherever the pointer is now.
    virtual void OnPointerUp(const PointerEventData& /*event*/) {}

    // The press ended over the same receiver it began on.
    virtual void OnPointerClick(const PointerEventData& /*event*/) {}

    // The pressing finger moved (every frame it moved, while the press lasts).
    virtual void OnPointerDrag(const PointerEventData& /*event*/) {}
};

// Hooks for a component that scrolls with a drag (a pager, a list). A press that begins on it or on anything
// below it becomes a drag once the finger has moved DRAG_THRESHOLD_PIXELS from where it went down: the press's
// receiver (a button under the finger) then gets pointer-up without a click and hears nothing more of that press,
// and the nearest enabled DragHandler from the hit upwards gets begin, a drag every frame the finger moves, and
// end when it lifts (or the press is cancelled).
class DragHandler
{
public:
    static constexpr float DRAG_THRESHOLD_PIXELS = 10.0f;

    virtual ~DragHandler() = default;

    virtual void OnBeginDrag(const PointerEventData& /*event*/) {}

    virtual void OnDrag(const PointerEventData& /*event*/) {}

    virtual void OnEndDrag(const PointerEventData& /*event*/) {}
};

} // namespace Engine
