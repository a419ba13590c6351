/*
 * Turns the first touch into presses, clicks and drags on UI objects. Each frame Update() on the
 * world's current system feeds the touch's phase to BeginPress, MaybeBeginDrag or EndPress; these
 * raycast through the root canvases, climb from the hit object to one that handles the event, and
 * hand the result to Deliver. The press state is held in handles and spans frames, so each later
 * step reads the receiver again and checks that it is still there and active. A press that ends
 * for a reason other than a release passes through EndPress too, without a click.
 */
#include "engine/ui/EventSystem.h"

#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace Engine
{

namespace
{

constexpr const char* POINTER_DOWN_EVENT = "OnPointerDown";
constexpr const char* POINTER_UP_EVENT = "OnPointerUp";
constexpr const char* POINTER_CLICK_EVENT = "OnPointerClick";

// Every enabled EventSystem, in the order they were enabled.
std::vector<Handle<EventSystem>>& EnabledSystems()
{
    static std::vector<Handle<EventSystem>> systems;
    return systems;
}

// Also drops handles whose system is gone. Calling it before an insertion keeps a system in the
// list at most once and moves a re-enabled one to the back.
void Forget(const EventSystem* system)
{
    std::erase_if(EnabledSystems(),
                  [system](const Handle<EventSystem>& h) { return !h.IsAlive() || h.Get() == system; });
}

// Finds components that take pointer events by registered name through SendEvent, without deriving
// from PointerHandler. One of the three names is enough.
bool RegistersPointerEvents(const Component& component)
{
    const ComponentType* type = TypeRegistry::Get().Find(component.TypeName());
    return type && (type->FindEvent(POINTER_DOWN_EVENT) || type->FindEvent(POINTER_UP_EVENT) ||
                    type->FindEvent(POINTER_CLICK_EVENT));
}

bool HandlesPointerEvents(const GameObject& object)
{
    for (size_t i = 0; i < object.ComponentCount(); ++i)
    {
        const Component& c = object.ComponentAt(i);
        if ((ComponentCast<PointerHandler>(&c) && c.IsActiveAndEnabled()) || RegistersPointerEvents(c))
        {
            return true;
        }
    }
    return false;
}

// Whether the object's own groups and canvas let hit testing into its subtree (its ancestors' were checked on the
// way down).
bool OpensSubtree(const GameObject& object)
{
    for (size_t i = 0; i < object.ComponentCount(); ++i)
    {
        const Component& c = object.ComponentAt(i);
        if (const auto* group = ComponentCast<CanvasGroup>(&c); group && group->Enabled())
        {
            if (!group->BlocksRaycasts || !group->Interactable)
            {
                return false;
            }
        }
        // A switched-off nested canvas shows nothing and takes no touches.
        if (const auto* canvas = ComponentCast<Canvas>(&c); canvas && !canvas->Enabled())
        {
            return false;
        }
    }
    return true;
}

bool IsRaycastTargetAt(const GameObject& object, Vec2 point)
{
    for (size_t i = 0; i < object.ComponentCount(); ++i)
    {
        const auto* graphic = ComponentCast<Graphic>(&object.ComponentAt(i));
        if (graphic && graphic->Enabled() && graphic->RaycastTarget)
        {
            // The first enabled raycast target decides for the whole object, since its graphics
            // share the one layout rectangle tested here.
            return LayoutOf(object).Screen().Contains(point);
        }
    }
    return false;
}

// Later children are drawn over earlier ones and every child over its parent, so the topmost hit is found by
// walking children last to first before the object itself.
GameObject* HitInTree(GameObject& object, Vec2 point)
{
    if (!object.ActiveInHierarchy() || !OpensSubtree(object))
    {
        return nullptr;
    }
    // Children are tried whether or not the point lies in this object's own rectangle, so a child
    // that sticks out of its parent can still be hit. The index is decremented in the condition,
    // which lets the unsigned counter stop at 0.
    for (size_t i = object.ChildCount(); i-- > 0;)
    {
        if (GameObject* hit = HitInTree(object.Child(i), point))
        {
            return hit;
        }
    }
    return IsRaycastTargetAt(object, point) ? &object : nullptr;
}

} // namespace

// With several systems in one world, the one that was enabled first and is still active wins.
// Systems of other worlds share the list and are passed over.
EventSystem* EventSystem::Current()
{
    if (!Runtime::HasCurrent())
    {
        return nullptr;
    }
    const Runtime& world = Runtime::Current();
    for (const Handle<EventSystem>& handle : EnabledSystems())
    {
        EventSystem* system = handle.Get();
        if (system && &system->GetRuntime() == &world && system->IsActiveAndEnabled())
        {
            return system;
        }
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUi() const
{
    const Input& input = GetRuntime().GetInput();
    // Only the first touch is looked at; without a touch the answer is false.
    return input.TouchCount() > 0 && Raycast(GetRuntime(), input.GetTouch(0).Position) != nullptr;
}

GameObject* EventSystem::Raycast(const Runtime& runtime, Vec2 screenPoint)
{
    const std::vector<Canvas*> canvases = Canvas::RootCanvasesInDrawOrder(runtime);
    // The list is in drawing order, so going backwards tests the topmost canvas first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    {
        GameObject& root = (*it)->GetGameObject();
        // A root canvas may sit below plain objects that carry groups. HitInTree checks groups
        // only from the canvas downwards, so those above it are checked here.
        if (root.Parent() && !CanvasGroup::AllowsInput(*root.Parent()))
        {
            continue;
        }
        if (GameObject* hit = HitInTree(root, screenPoint))
        {
            return hit;
        }
    }
    return nullptr;
}

// Lets a press on a decorative child, such as a label, reach the control that contains it. The hit
// object itself is tried first, and the nearest handler wins.
GameObject* EventSystem::ReceiverFor(GameObject* hit)
{
    for (GameObject* o = hit; o; o = o->Parent())
    {
        if (HandlesPointerEvents(*o))
        {
            return o;
        }
    }
    return nullptr;
}

// Searched separately from ReceiverFor, so a finger can press a button and still drag a list
// around it.
GameObject* EventSystem::DragReceiverFor(GameObject* hit)
{
    for (GameObject* o = hit; o; o = o->Parent())
    {
        for (size_t i = 0; i < o->ComponentCount(); ++i)
        {
            const Component& c = o->ComponentAt(i);
            if (ComponentCast<DragHandler>(&c) && c.IsActiveAndEnabled())
            {
                return o;
            }
        }
    }
    return nullptr;
}

void EventSystem::OnEnable()
{
    Forget(this);
    EnabledSystems().emplace_back(this);
}

void EventSystem::OnDisable()
{
    Forget(this);
    // An open press is closed with a pointer-up and no click, so its receiver is not left held
    // while this system is off.
    EndPress(_lastPosition, false);
}

void EventSystem::Update()
{
    // Only the current system handles the touch; otherwise two enabled systems in a world would
    // each deliver the same press.
    if (Current() != this)
    {
        return;
    }
    const Input& input = GetRuntime().GetInput();
    const Touch* touch = input.TouchCount() > 0 ? &input.GetTouch(0) : nullptr;
    if (_pressing && (!touch || touch->FingerId != _fingerId))
    {
        // The pressing finger went without an ending this system saw (the system was off, or input was reset).
        EndPress(_lastPosition, false);
    }
    if (!touch)
    {
        return;
    }
    switch (touch->Phase)
    {
        case TouchPhase::Began:
            BeginPress(*touch);
            break;
        case TouchPhase::Moved:
            if (_pressing)
            {
                // Updated before the drag test and kept for EndPress, which measures the release's
                // delta from here and uses this position when the touch is lost.
                _lastPosition = touch->Position;
                MaybeBeginDrag(*touch);
                if (_dragging)
                {
                    GameObject* dragged = _dragReceiver.Get();
                    if (dragged && dragged->ActiveInHierarchy())
                    {
                        PointerEventData event = MakeEvent(touch->Position, touch->DeltaPosition);
                        event.Hit = Raycast(GetRuntime(), touch->Position);
                        Deliver(*dragged, PointerEvent::ContinueDrag, event);
                    }
                    // Once a drag runs, its receiver gets the movement and the pressed object gets
                    // no more pointer-drag calls. The frame that starts a drag already comes
                    // through here, so OnBeginDrag is followed by OnDrag at once.
                    break;
                }
                GameObject* receiver = _pressed.Get();
                if (receiver && receiver->ActiveInHierarchy())
                {
                    PointerEventData event = MakeEvent(touch->Position, touch->DeltaPosition);
                    event.Hit = Raycast(GetRuntime(), touch->Position);
                    Deliver(*receiver, PointerEvent::Drag, event);
                }
            }
            break;
        case TouchPhase::Stationary:
            break;
        case TouchPhase::Ended:
            EndPress(touch->Position, true);
            break;
        case TouchPhase::Canceled:
            EndPress(touch->Position, false);
            break;
    }
}

void EventSystem::MaybeBeginDrag(const Touch& touch)
{
    // The distance is measured from where the press began, not from the last frame, so slow
    // movement adds up until it reaches the threshold.
    if (_dragging || glm::length(touch.Position - _pressPosition) < DragHandler::DRAG_THRESHOLD_PIXELS)
    {
        return;
    }
    // The search starts from what the press hit, not from what is under the finger now, which may
    // have moved off the object by the time the threshold is reached.
    GameObject* dragged = DragReceiverFor(_pressHit.Get());
    if (!dragged || !dragged->ActiveInHierarchy())
    {
        return;
    }
    _dragging = true;
    _dragReceiver = Handle<GameObject>(dragged);
    // The button the finger went down on lets go: a drag is never its click.
    if (GameObject* receiver = _pressed.Get(); receiver && receiver != dragged)
    {
        PointerEventData up = MakeEvent(touch.Position, Vec2(0.0f));
        up.Hit = Raycast(GetRuntime(), touch.Position);
        // Cleared before the pointer-up goes out, so EndPress finds no receiver later and does not
        // send a second one. If the dragged object is also the pressed one, it stays pressed and
        // gets its pointer-up at the release.
        _pressed.Reset();
        if (receiver->ActiveInHierarchy())
        {
            Deliver(*receiver, PointerEvent::Up, up);
        }
    }
    // The begin event reports the place and the object of the original press; the distance covered
    // since then shows in the position of the OnDrag that follows.
    PointerEventData begin = MakeEvent(_pressPosition, Vec2(0.0f));
    begin.Hit = _pressHit.Get();
    Deliver(*dragged, PointerEvent::BeginDrag, begin);
}

void EventSystem::BeginPress(const Touch& touch)
{
    // Closes a press that is still open, so its receiver gets a pointer-up before the new press
    // overwrites the state.
    EndPress(_lastPosition, false);
    _pressing = true;
    _dragging = false;
    _dragReceiver.Reset();
    _fingerId = touch.FingerId;
    _pressPosition = touch.Position;
    _lastPosition = touch.Position;
    GameObject* hit = Raycast(GetRuntime(), touch.Position);
    _pressHit = Handle<GameObject>(hit);
    GameObject* receiver = ReceiverFor(hit);
    // The press is recorded even when nothing was hit: the handles are then empty and later phases
    // deliver nothing.
    _pressed = Handle<GameObject>(receiver);
    if (receiver)
    {
        PointerEventData event = MakeEvent(touch.Position, Vec2(0.0f));
        event.Hit = hit;
        Deliver(*receiver, PointerEvent::Down, event);
    }
}

void EventSystem::EndPress(Vec2 position, bool mayClick)
{
    if (!_pressing)
    {
        return;
    }
    // The press is over before any handler runs, so a handler that starts or ends frames cannot see it twice.
    GameObject* receiver = _pressed.Get();
    // Built while the press state is still set. The delta is what the finger moved since the last
    // Moved phase: from x = 100 to a release at 104 it is 4.
    PointerEventData event = MakeEvent(position, position - _lastPosition);
    _pressing = false;
    _pressed.Reset();
    _pressHit.Reset();
    if (_dragging)
    {
        _dragging = false;
        GameObject* dragged = _dragReceiver.Get();
        _dragReceiver.Reset();
        // The drag ends before the pointer-up below, and a release that ends a drag never clicks,
        // even over the object that was pressed.
        mayClick = false;
        if (dragged && dragged->ActiveInHierarchy())
        {
            PointerEventData end = event;
            end.Hit = Raycast(GetRuntime(), position);
            Deliver(*dragged, PointerEvent::EndDrag, end);
        }
    }
    if (!receiver || !receiver->ActiveInHierarchy())
    {
        return;
    }
    // What lies under the finger is decided before pointer-up runs, as the release saw it.
    event.Hit = Raycast(GetRuntime(), position);
    // Receivers are compared, not hit objects: pressing a button's label and releasing over its
    // image is still a click, while releasing over another control is not.
    const bool click = mayClick && ReceiverFor(event.Hit) == receiver;
    Deliver(*receiver, PointerEvent::Up, event);
    if (click)
    {
        Deliver(*receiver, PointerEvent::Click, event);
    }
}

PointerEventData EventSystem::MakeEvent(Vec2 position, Vec2 delta) const
{
    PointerEventData event;
    event.FingerId = _fingerId;
    event.Position = position;
    event.PressPosition = _pressPosition;
    event.Delta = delta;
    event.Pressed = _pressed.Get();
    return event;
}

void EventSystem::Deliver(GameObject& receiver, PointerEvent kind, const PointerEventData& event)
{
    // A snapshot: handlers may add components to the receiver.
    std::vector<Component*> components;
    for (size_t i = 0; i < receiver.ComponentCount(); ++i)
    {
        components.push_back(&receiver.ComponentAt(i));
    }
    PointerEventData delivered = event;
    // Set here for all kinds of event, because callers may have cleared _pressed before they built
    // theirs.
    delivered.Pressed = &receiver;
    for (Component* c : components)
    {
        // Asked again for each component, since a handler that ran earlier in this loop may have
        // disabled it or deactivated the object.
        if (!c->IsActiveAndEnabled())
        {
            continue;
        }
        // The three drag kinds go to DragHandler components only. PointerEvent::Drag is not one of
        // them: it reports movement of a press that has not become a drag and goes to
        // PointerHandler.
        if (kind == PointerEvent::BeginDrag || kind == PointerEvent::ContinueDrag || kind == PointerEvent::EndDrag)
        {
            auto* dragHandler = dynamic_cast<DragHandler*>(c);
            if (!dragHandler)
            {
                continue;
            }
            try
            {
                if (kind == PointerEvent::BeginDrag)
                {
                    dragHandler->OnBeginDrag(delivered);
                }
                else if (kind == PointerEvent::ContinueDrag)
                {
                    dragHandler->OnDrag(delivered);
                }
                else
                {
                    dragHandler->OnEndDrag(delivered);
                }
            }
            catch (const std::exception& e)
            {
                Log::Exception(e);
            }
            continue;
        }
        auto* handler = dynamic_cast<PointerHandler*>(c);
        if (!handler)
        {
            continue;
        }
        // Caught per component, so one that throws a std::exception is logged and the rest still
        // get the event.
        try
        {
            switch (kind)
            {
                case PointerEvent::Down:
                    handler->OnPointerDown(delivered);
                    break;
                case PointerEvent::Up:
                    handler->OnPointerUp(delivered);
                    break;
                case PointerEvent::Click:
                    handler->OnPointerClick(delivered);
                    break;
                case PointerEvent::Drag:
                    handler->OnPointerDrag(delivered);
                    break;
                default:
                    break;
            }
        }
        catch (const std::exception& e)
        {
            Log::Exception(e);
        }
    }
    // Handlers registered by name run after all PointerHandler calls and get no event data.
    // Movement and drags have no such name, so they end here.
    switch (kind)
    {
        case PointerEvent::Down:
            SendEvent(receiver, POINTER_DOWN_EVENT);
            break;
        case PointerEvent::Up:
            SendEvent(receiver, POINTER_UP_EVENT);
            break;
        case PointerEvent::Click:
            SendEvent(receiver, POINTER_CLICK_EVENT);
            break;
        default:
            break;
    }
}

} // namespace Engine
