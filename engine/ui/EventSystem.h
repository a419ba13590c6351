#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>

namespace Engine
{

class Runtime;
struct Touch;

// Turns the first touch into pointer events on the UI. A scene that has buttons carries one EventSystem (any
// object; only the first enabled one in a world acts). In its Update it reads this frame's first touch:
//   Began:            the topmost raycast target under the finger is hit; the receiver is the nearest object
//                     from the hit upwards that handles pointer events; it gets pointer-down.
//   Moved:            the receiver gets drag (PointerHandler hooks only); once the finger is DRAG_THRESHOLD_PIXELS
//                     from where it went down and a DragHandler lies at or above the hit, the press becomes that
//                     handler's drag (see DragHandler): the receiver gets pointer-up without a click.
//   Ended:            the receiver gets pointer-up, then click when the finger is released over the same receiver;
//                     a drag under way gets its end instead, and nothing is clicked.
//   Canceled, the finger gone, or this system switched off: pointer-up without a click.
// A receiver deactivated during its press hears nothing more of it.
// Delivery: the PointerHandler hooks of the receiver's enabled components, then the named events
// "OnPointerDown", "OnPointerUp", "OnPointerClick" through SendEvent.
// Touches are never consumed: Input still shows them to everything else (the screen-wide joystick reads them
// directly); code that must ignore touches on the UI asks IsPointerOverUi.
//
// Topmost: root canvases by sortingOrder, then hierarchy order, later on top; inside a canvas, later siblings
// and children over earlier ones and their parents. Inactive objects, disabled graphics, graphics with
// raycastTarget false, and subtrees under an enabled CanvasGroup that does not block raycasts or is not
// interactable are passed over. Hit areas are the graphics' layout rectangles, whatever their alpha.
class EventSystem : public Component
{
    ENGINE_COMPONENT("EventSystem")
public:
    // The acting EventSystem of the current world, or nullptr.
    static EventSystem* Current();

    // True when this frame's first touch lies over a raycast target.
    bool IsPointerOverUi() const;

    // The object the current press went to, or nullptr when no press is under way.
    GameObject* PressedObject() const { return _pressed.Get(); }

    // The topmost raycast target's object at a screen point (pixels, origin bottom left), or nullptr.
    static GameObject* Raycast(const Runtime& runtime, Vec2 screenPoint);
    // The object that takes pointer events for a hit: hit or its nearest ancestor whose components handle them.
    static GameObject* ReceiverFor(GameObject* hit);
    // The object that takes a drag for a hit: hit or its nearest ancestor with an enabled DragHandler.
    static GameObject* DragReceiverFor(GameObject* hit);

    // True while the current press is a drag.
    bool IsDragging() const { return _dragging; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class PointerEvent
    {
        Down,
        Up,
        Click,
        Drag,
        BeginDrag,
        ContinueDrag,
        EndDrag,
    };

    void BeginPress(const Touch& touch);
    // Ends the press under way, if any: pointer-up, and click when mayClick and the finger is over the receiver.
    void EndPress(Vec2 position, bool mayClick);
    PointerEventData MakeEvent(Vec2 position, Vec2 delta) const;
    void Deliver(GameObject& receiver, PointerEvent kind, const PointerEventData& event);
    // Turns the press into a drag when the finger has gone far enough and something above the hit scrolls.
    void MaybeBeginDrag(const Touch& touch);

    Handle<GameObject> _pressed;
    Handle<GameObject> _pressHit; // what the press went down on, where a drag looks for its handler
    Handle<GameObject> _dragReceiver;
    bool _dragging = false;
    bool _pressing = false; // a press began; _pressed stays null when it hit nothing that handles events
    int64_t _fingerId = 0;
    Vec2 _pressPosition{0.0f};
    Vec2 _lastPosition{0.0f};
};

} // namespace Engine
