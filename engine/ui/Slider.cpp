/*
 * Turns a press or drag into a value and the value into a fill. Pointer input passes through
 * SetFromPointer and SetNormalizedValue to SetValue, which clamps, updates the fill and then
 * notifies; Awake clamps and updates the fill without notifying.
 */
#include "engine/ui/Slider.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace Engine
{

void Slider::Reflect(TypeBuilder<Slider>& type)
{
    // Plain fields: the file may give value before the range, so clamping waits until the slider wakes.
    type.Field("minValue", &Slider::_minValue)
        .Field("maxValue", &Slider::_maxValue)
        .Field("value", &Slider::_value)
        .Field("fillRect", &Slider::_fillRect)
        .Field("interactable", &Slider::Interactable);
}

float Slider::Value() const
{
    // The bounds are ordered first because minValue may exceed maxValue, and std::clamp is
    // undefined when low is above high.
    return std::clamp(_value, std::min(_minValue, _maxValue), std::max(_minValue, _maxValue));
}

float Slider::NormalizedValue() const
{
    const float range = _maxValue - _minValue;
    // A reversed range works too: from 10 to 0, value 8 gives (8 - 10) / -10 = 0.2.
    return range == 0.0f ? 0.0f : Clamp01((Value() - _minValue) / range);
}

void Slider::SetRange(float minValue, float maxValue)
{
    _minValue = minValue;
    _maxValue = maxValue;
    // Clamps the old value to the new bounds, so narrowing 0..1 to 0..0.5 turns 0.8 into 0.5 and
    // notifies.
    SetValue(_value);
}

void Slider::SetValue(float value)
{
    const float before = _value;
    _value = value;
    _value = Value();
    UpdateFill();
    // Compared after clamping: at the maximum 1, setting 5 stays at 1 and notifies nobody.
    if (_value != before)
    {
        _valueChanged.Invoke(_value);
    }
}

void Slider::SetNormalizedValue(float normalized)
{
    SetValue(_minValue + (_maxValue - _minValue) * Clamp01(normalized));
}

void Slider::SetFillRect(RectTransform* fill)
{
    _fillRect = Handle<RectTransform>(fill);
    UpdateFill();
}

UiConnection Slider::AddValueChangedListener(std::function<void(float)> listener)
{
    const uint64_t id = _valueChanged.Add(std::move(listener));
    // Captures a handle instead of this, since the connection may outlast the slider.
    return UiConnection([slider = Handle<Slider>(this), id] {
        if (Slider* s = slider.Get())
        {
            s->_valueChanged.Remove(id);
        }
    });
}

void Slider::OnPointerDown(const PointerEventData& event)
{
    SetFromPointer(event.Position);
}

void Slider::OnPointerDrag(const PointerEventData& event)
{
    SetFromPointer(event.Position);
}

void Slider::Awake()
{
    _value = Value();
    UpdateFill();
}

void Slider::UpdateFill()
{
    RectTransform* fill = _fillRect.Get();
    if (!fill)
    {
        return;
    }
    const float t = NormalizedValue();
    if (auto* image = fill->GetComponent<Image>(); image && image->IsFilled())
    {
        image->SetFillAmount(t);
        return;
    }
    fill->SetAnchorMin(Vec2(0.0f, fill->AnchorMin().y));
    fill->SetAnchorMax(Vec2(t, fill->AnchorMax().y));
}

void Slider::SetFromPointer(Vec2 position)
{
    if (!Interactable)
    {
        return;
    }
    // The fill spans its parent at value 1, so the parent is the track the finger slides along.
    const RectTransform* fill = _fillRect.Get();
    const GameObject* track =
        fill && fill->GetGameObject().Parent() ? fill->GetGameObject().Parent() : &GetGameObject();
    const UiRect rect = LayoutOf(*track).Screen();
    const float width = rect.Size().x;
    if (width <= 0.0f)
    {
        return;
    }
    // With a track from x 100 to 300, a finger at 150 gives 0.25; past either end it clamps to 0
    // or 1.
    SetNormalizedValue((position.x - rect.Min.x) / width);
}

} // namespace Engine
