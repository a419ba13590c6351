/*
 * Keeps the on/off state and its check mark in step. Clicks go through SetIsOn, which runs the
 * bindings; Start only applies the loaded state to the mark.
 */
#include "engine/ui/Toggle.h"

#include "engine/scene/GameObject.h"

namespace Engine
{

void Toggle::Reflect(TypeBuilder<Toggle>& type)
{
    type.Field("isOn", &Toggle::IsOn)
        .Field("graphic", &Toggle::Graphic)
        .Field("onValueChanged", &Toggle::OnValueChanged);
}

void Toggle::SetIsOn(bool on)
{
    // Taken before IsOn is overwritten; repeating a state runs no bindings.
    const bool changed = on != IsOn;
    IsOn = on;
    if (GameObject* mark = Graphic.Get())
    {
        mark->SetActive(IsOn);
    }
    if (changed)
    {
        InvokeBindings(OnValueChanged, ("Toggle " + GetGameObject().Path()).c_str());
    }
}

void Toggle::OnPointerClick(const PointerEventData&)
{
    SetIsOn(!IsOn);
}

void Toggle::Start()
{
    if (GameObject* mark = Graphic.Get())
    {
        mark->SetActive(IsOn);
    }
}

} // namespace Engine
