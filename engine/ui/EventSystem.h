#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class Runtime;
struct Touch;

// Turns touches into pointer events on the UI. A scene that has buttons carries one EventSystem (any object; only
// the first enabled one in a world acts). In its Update it reads every touch of the frame, each finger a press of
// its own, so a finger held elsewhere (on the steering joystick) leaves the buttons to the others:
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

    // The object the oldest press under way went to, or nullptr when no press is under way on a receiver.
    GameObject* PressedObject() const;

    // The topmost raycast target's object at a screen point (pixels, origin bottom left), or nullptr.
    static GameObject* Raycast(const Runtime& runtime, Vec2 screenPoint);
    // The object that takes pointer events for a hit: hit or its nearest ancestor whose components handle them.
    static GameObject* ReceiverFor(GameObject* hit);
    // The object that takes a drag for a hit: hit or its nearest ancestor with an enabled DragHandler.
    static GameObject* DragReceiverFor(GameObject* hit);

    // True while a press under way is a drag.
    bool IsDragging() const;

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

    // One finger's press, from its Began to its end; Pressed stays null when it hit nothing that handles events.
    struct Press
    {
        int64_t FingerId = 0;
        Handle<GameObject> Pressed;
        Handle<GameObject> PressHit; // what the press went down on, where a drag looks for its handler
        Handle<GameObject> DragReceiver;
        bool Dragging = false;
        Vec2 PressPosition{0.0f};
        Vec2 LastPosition{0.0f};
    };

    void BeginPress(const Touch& touch);
    void MovePress(Press& press, const Touch& touch);
    // Ends that finger's press, if any: pointer-up, and click when mayClick and the finger is over the receiver.
    void EndPress(int64_t fingerId, Vec2 position, bool mayClick);
    void EndAllPresses();
    Press* FindPress(int64_t fingerId);
    static PointerEventData MakeEvent(const Press& press, Vec2 position, Vec2 delta);
    void Deliver(GameObject& receiver, PointerEvent kind, const PointerEventData& event);
    // Turns the press into a drag when the finger has gone far enough and something above the hit scrolls.
    void MaybeBeginDrag(Press& press, const Touch& touch);

    // The presses under way, oldest first (a handful at most).
    std::vector<Press> _presses;
};

} // namespace Engine
