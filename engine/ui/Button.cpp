#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Engine
{

void Button::Reflect(TypeBuilder<Button>& type)
{
    type.Field("interactable", &Button::Interactable)
        .Field("onClick", &Button::OnClick)
        .Field("normalColor", &Button::NormalColor)
        .Field("pressedColor", &Button::PressedColor)
        .Field("disabledColor", &Button::DisabledColor);
}

UiConnection Button::AddClickListener(std::function<void()> listener)
{
    const uint64_t id = _clickListeners.Add(std::move(listener));
    // The callback holds a handle instead of this, so running it after the button is gone does
    // nothing.
    return UiConnection([button = Handle<Button>(this), id] {
        if (Button* b = button.Get())
        {
            b->_clickListeners.Remove(id);
        }
    });
}

void Button::Click()
{
    if (!Interactable || !IsActiveAndEnabled() || !CanvasGroup::GroupsInteractable(GetGameObject()))
    {
        return;
    }
    InvokeBindings(OnClick, ("Button " + GetGameObject().Path()).c_str());
    _clickListeners.Invoke();
}

Color Button::CurrentTint() const
{
    if (!Interactable || !CanvasGroup::GroupsInteractable(GetGameObject()))
    {
        return DisabledColor;
    }
    return _pressed ? PressedColor : NormalColor;
}

void Button::OnPointerDown(const PointerEventData&)
{
    _pressed = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&)
{
    _pressed = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&)
{
    Click();
}

void Button::LateUpdate()
{
    // Interactable is a plain field that game code flips at any time; the tint catches up once a frame. Only the
    // renderer reads the tint, so a world that is never drawn leaves it to presses and releases.
    if (!GetRuntime().Options().Unseen)
    {
        ApplyTint();
    }
}

void Button::OnDisable()
{
    // EventSystem skips components that are not enabled, so the pointer-up may not arrive and the
    // hold has to end here.
    _pressed = false;
    ApplyTint();
}

void Button::ApplyTint()
{
    Graphic* graphic = _graphic.Get();
    if (!graphic)
    {
        graphic = GetComponent<Graphic>();
        _graphic = Handle<Graphic>(graphic);
    }
    if (graphic)
    {
        graphic->Tint = CurrentTint();
    }
}

} // namespace Engine
