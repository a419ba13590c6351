/*
 * Turns the touches of a frame into calls on UI components, by way of a list of open presses, one
 * entry per finger. Update closes the presses whose finger is gone, then sends each touch by its
 * phase to BeginPress, MovePress or EndPress. These ask Raycast what lies under the finger, climb
 * the parents to find who takes the event, and hand it to Deliver. Since handlers can change the
 * press list, its entries are written or removed before a delivery and looked up again or copied
 * for use after it. A second, process-wide list of enabled systems decides which one acts.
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
    // One list serves every world in the process, which is why Current filters by runtime. Being
    // local to the function, it is built on first use.
    static std::vector<Handle<EventSystem>> systems;
    return systems;
}

void Forget(const EventSystem* system)
{
    // Handles that are no longer alive are swept out in the same pass, so the list does not gather
    // dead entries.
    std::erase_if(EnabledSystems(),
                  [system](const Handle<EventSystem>& h) { return !h.IsAlive() || h.Get() == system; });
}

bool RegistersPointerEvents(const Component& component)
{
    // The answer comes from the registered type, not the instance: one of the three named events
    // is enough.
    const ComponentType* type = TypeRegistry::Get().Find(component.TypeName());
    return type && (type->FindEvent(POINTER_DOWN_EVENT) || type->FindEvent(POINTER_UP_EVENT) ||
                    type->FindEvent(POINTER_CLICK_EVENT));
}

bool HandlesPointerEvents(const GameObject& object)
{
    for (size_t i = 0; i < object.ComponentCount(); ++i)
    {
        const Component& c = object.ComponentAt(i);
        // A PointerHandler counts only while active and enabled. The registered-event test looks
        // at the type alone, so the component's enabled state plays no part in it.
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
        // Enabled() is enough here because HitInTree has already turned away objects that are
        // inactive in the hierarchy.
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
            // The first enabled raycast target settles the answer: every graphic on an object
            // covers the same layout rectangle, so testing another could not change it.
            return LayoutOf(object).Screen().Contains(point);
        }
    }
    return false;
}

// Later children are drawn over earlier ones and every child over its parent, so the topmost hit is found by
// walking children last to first before the object itself.
GameObject* HitInTree(GameObject& object, Vec2 point)
{
    // A closed group or canvas rules out the object itself as well as its children, since this
    // returns before either is tested.
    if (!object.ActiveInHierarchy() || !OpensSubtree(object))
    {
        return nullptr;
    }
    // The index is tested before it is lowered, so three children are visited as 2, 1, 0 and an
    // object without children ends the loop without the unsigned index wrapping. Children are
    // tried even when the point is outside this object's rectangle, so one that sticks out of its
    // parent can still be hit.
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

EventSystem* EventSystem::Current()
{
    if (!Runtime::HasCurrent())
    {
        return nullptr;
    }
    const Runtime& world = Runtime::Current();
    // The list is in enabling order, so the system enabled earliest wins among those of this
    // world; another takes over once that one is disabled.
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
    // The count is tested first, so touch 0 is not read in a frame without touches.
    return input.TouchCount() > 0 && Raycast(GetRuntime(), input.GetTouch(0).Position) != nullptr;
}

GameObject* EventSystem::Raycast(const Runtime& runtime, Vec2 screenPoint)
{
    const std::vector<Canvas*> canvases = Canvas::RootCanvasesInDrawOrder(runtime);
    // The list comes in drawing order, so it is walked backwards to try the topmost canvas first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    {
        GameObject& root = (*it)->GetGameObject();
        // A root canvas may sit below ordinary objects that carry groups. HitInTree checks from
        // the canvas downwards, so the groups above it are checked here; a refusal skips this
        // canvas and the search goes on with those below.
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

GameObject* EventSystem::ReceiverFor(GameObject* hit)
{
    // A hit on a label inside a button climbs to the button. A null hit skips the loop and gives
    // nullptr.
    for (GameObject* o = hit; o; o = o->Parent())
    {
        if (HandlesPointerEvents(*o))
        {
            return o;
        }
    }
    return nullptr;
}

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
    // Removing any earlier entry first keeps the system in the list once and puts it at the end of
    // the order.
    Forget(this);
    EnabledSystems().emplace_back(this);
}

void EventSystem::OnDisable()
{
    // The system leaves the list before its presses end, so a pointer-up handler that asks for
    // Current no longer gets this one.
    Forget(this);
    EndAllPresses();
}

GameObject* EventSystem::PressedObject() const
{
    for (const Press& press : _presses)
    {
        // Presses without a receiver are passed over: those that landed on nothing that handles
        // events, and those whose receiver was let go when a drag began elsewhere.
        if (GameObject* pressed = press.Pressed.Get())
        {
            return pressed;
        }
    }
    return nullptr;
}

bool EventSystem::IsDragging() const
{
    return std::any_of(_presses.begin(), _presses.end(), [](const Press& p) { return p.Dragging; });
}

// The result points into the vector, so adding or erasing a press can invalidate it. Search again
// after anything that may run a handler.
EventSystem::Press* EventSystem::FindPress(int64_t fingerId)
{
    for (Press& press : _presses)
    {
        if (press.FingerId == fingerId)
        {
            return &press;
        }
    }
    return nullptr;
}

void EventSystem::Update()
{
    if (Current() != this)
    {
        return;
    }
    const Input& input = GetRuntime().GetInput();
    // A pressing finger that went without an ending this system saw (the system was off, or input was reset).
    for (size_t i = _presses.size(); i-- > 0;)
    {
        const int64_t finger = _presses[i].FingerId;
        bool present = false;
        for (int t = 0; t < input.TouchCount() && !present; ++t)
        {
            present = input.GetTouch(t).FingerId == finger;
        }
        // A finger that ended in this frame is still listed, so it is left to the Ended case
        // below, where it can click. One that is missing closes at its last known position, which
        // makes the delta of its pointer-up zero.
        if (!present)
        {
            EndPress(finger, _presses[i].LastPosition, false);
        }
    }
    // Every finger in the order the frame lists them (oldest first); a handler may end frames or presses, so each
    // touch is looked at by its finger, not by a pointer kept across the deliveries.
    for (int t = 0; t < input.TouchCount(); ++t)
    {
        const Touch touch = input.GetTouch(t);
        switch (touch.Phase)
        {
            case TouchPhase::Began:
                BeginPress(touch);
                break;
            case TouchPhase::Moved:
                if (Press* press = FindPress(touch.FingerId))
                {
                    MovePress(*press, touch);
                }
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
                EndPress(touch.FingerId, touch.Position, true);
                break;
            case TouchPhase::Canceled:
                EndPress(touch.FingerId, touch.Position, false);
                break;
        }
    }
}

void EventSystem::MovePress(Press& press, const Touch& touch)
{
    // Stored before any handler runs, so a press that ends during the delivery measures its last
    // delta from here.
    press.LastPosition = touch.Position;
    MaybeBeginDrag(press, touch);
    // The press may have gone while the drag began (a handler ended it): look it up again.
    Press* current = FindPress(touch.FingerId);
    if (!current)
    {
        return;
    }
    // Once dragging, moves go to the drag's receiver instead of the pressed object. In the frame a
    // drag begins, this sends ContinueDrag right after BeginDrag.
    GameObject* receiver = current->Dragging ? current->DragReceiver.Get() : current->Pressed.Get();
    if (!receiver || !receiver->ActiveInHierarchy())
    {
        return;
    }
    PointerEventData event = MakeEvent(*current, touch.Position, touch.DeltaPosition);
    event.Hit = Raycast(GetRuntime(), touch.Position);
    Deliver(*receiver, current->Dragging ? PointerEvent::ContinueDrag : PointerEvent::Drag, event);
}

void EventSystem::MaybeBeginDrag(Press& press, const Touch& touch)
{
    // The distance is the straight line from the press point, not the path travelled, and a
    // distance equal to the threshold already starts the drag.
    if (press.Dragging || glm::length(touch.Position - press.PressPosition) < DragHandler::DRAG_THRESHOLD_PIXELS)
    {
        return;
    }
    // The search starts at what was hit, not at the pressed receiver, so a drag can begin where
    // nothing handles pointer events. If no handler is found, the press stays as it is and the
    // next move tries again.
    GameObject* dragged = DragReceiverFor(press.PressHit.Get());
    if (!dragged || !dragged->ActiveInHierarchy())
    {
        return;
    }
    press.Dragging = true;
    press.DragReceiver = Handle<GameObject>(dragged);
    // The handlers called below may end this press and leave the reference dangling, so everything
    // after the first delivery reads the copy.
    const Press snapshot = press;
    // The button the finger went down on lets go: a drag is never its click.
    if (GameObject* receiver = press.Pressed.Get(); receiver && receiver != dragged)
    {
        PointerEventData up = MakeEvent(snapshot, touch.Position, Vec2(0.0f));
        up.Hit = Raycast(GetRuntime(), touch.Position);
        // Cleared before the delivery, so the release of the finger does not send this receiver a
        // second pointer-up. When receiver and dragged are the same object, it stays pressed and
        // gets its pointer-up after the drag's end.
        press.Pressed.Reset();
        if (receiver->ActiveInHierarchy())
        {
            Deliver(*receiver, PointerEvent::Up, up);
        }
    }
    // The drag is reported as starting where the finger went down: pressed at (100, 300) and now
    // past the threshold at (100, 340), BeginDrag carries (100, 300) and the ContinueDrag that
    // follows carries (100, 340).
    PointerEventData begin = MakeEvent(snapshot, snapshot.PressPosition, Vec2(0.0f));
    begin.Hit = snapshot.PressHit.Get();
    Deliver(*dragged, PointerEvent::BeginDrag, begin);
}

void EventSystem::BeginPress(const Touch& touch)
{
    // A finger id seen again begins afresh: whatever it pressed before is let go without a click.
    if (Press* old = FindPress(touch.FingerId))
    {
        EndPress(touch.FingerId, old->LastPosition, false);
    }
    Press press;
    press.FingerId = touch.FingerId;
    press.PressPosition = touch.Position;
    press.LastPosition = touch.Position;
    GameObject* hit = Raycast(GetRuntime(), touch.Position);
    press.PressHit = Handle<GameObject>(hit);
    GameObject* receiver = ReceiverFor(hit);
    press.Pressed = Handle<GameObject>(receiver);
    // Stored even without a receiver, since a later move may still find a drag handler above the
    // hit, and before pointer-down, so a handler that switches this system off ends this press
    // too.
    _presses.push_back(press);
    if (receiver)
    {
        PointerEventData event = MakeEvent(press, touch.Position, Vec2(0.0f));
        event.Hit = hit;
        Deliver(*receiver, PointerEvent::Down, event);
    }
}

void EventSystem::EndPress(int64_t fingerId, Vec2 position, bool mayClick)
{
    auto it =
        std::find_if(_presses.begin(), _presses.end(), [fingerId](const Press& p) { return p.FingerId == fingerId; });
    if (it == _presses.end())
    {
        return;
    }
    // The press is over before any handler runs, so a handler that starts or ends frames cannot see it twice.
    const Press press = *it;
    _presses.erase(it);
    GameObject* receiver = press.Pressed.Get();
    // The delta is the last step of the finger: last seen at (100, 200) and released at (104,
    // 200), it is (4, 0).
    PointerEventData event = MakeEvent(press, position, position - press.LastPosition);
    event.Pressed = receiver;
    if (press.Dragging)
    {
        mayClick = false;
        GameObject* dragged = press.DragReceiver.Get();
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
    // Receivers are compared, not hits, so pressing a button's label and releasing on its
    // background still clicks.
    const bool click = mayClick && ReceiverFor(event.Hit) == receiver;
    Deliver(*receiver, PointerEvent::Up, event);
    if (click)
    {
        Deliver(*receiver, PointerEvent::Click, event);
    }
}

void EventSystem::EndAllPresses()
{
    while (!_presses.empty())
    {
        // EndPress takes its arguments by value and erases the entry before calling handlers, so
        // reading from the front is sound and the list shrinks on every pass.
        EndPress(_presses.front().FingerId, _presses.front().LastPosition, false);
    }
}

PointerEventData EventSystem::MakeEvent(const Press& press, Vec2 position, Vec2 delta)
{
    PointerEventData event;
    event.FingerId = press.FingerId;
    event.Position = position;
    event.PressPosition = press.PressPosition;
    event.Delta = delta;
    event.Pressed = press.Pressed.Get();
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
    // Handlers see the object being delivered to as Pressed; for drag events that is the drag's
    // receiver, not the button first pressed.
    delivered.Pressed = &receiver;
    for (Component* c : components)
    {
        // Checked at each component's turn, so one that an earlier handler in this delivery
        // switched off is skipped.
        if (!c->IsActiveAndEnabled())
        {
            continue;
        }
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
                // A standard exception is logged and the loop goes on, so one failing handler does
                // not keep the event from the remaining components.
                Log::Exception(e);
            }
            continue;
        }
        auto* handler = dynamic_cast<PointerHandler*>(c);
        if (!handler)
        {
            continue;
        }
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
    // The named events go out once per delivery, after all the hooks, and not once per component.
    // Drag kinds have no named event and fall to the default.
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
