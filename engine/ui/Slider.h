#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiListeners.h"

#include <functional>

namespace Engine
{

// A value between minValue and maxValue shown by a fill that grows from left to right: a filled Image on the
// fill object gets the normalised value as its fillAmount; otherwise the fill's RectTransform gets it as
// anchorMax.x (with anchorMin.x 0), the way a progress bar's fill is stretched. While interactable, a press or
// drag sets the value from the finger's x across the fill's parent (or, without a fill, the slider itself).
//
// Scene fields: "minValue" [0], "maxValue" [1], "value" [0], "fillRect" [null] (an object with a
// RectTransform), "interactable" [true].
class Slider : public Component, public PointerHandler
{
    ENGINE_COMPONENT("Slider")
public:
    bool Interactable = true;

    static void Reflect(TypeBuilder<Slider>& type);

    float MinValue() const { return _minValue; }

    float MaxValue() const { return _maxValue; }

    // The value, kept in [MinValue, MaxValue].
    float Value() const;
    // (Value - MinValue) / (MaxValue - MinValue), 0 when the range is empty.
    float NormalizedValue() const;
    void SetRange(float minValue, float maxValue);
    // Clamps, updates the fill, and tells the listeners when the value changed.
    void SetValue(float value);
    void SetNormalizedValue(float normalized);

    Handle<RectTransform> FillRect() const { return _fillRect; }

    void SetFillRect(RectTransform* fill);

    // Calls listener with the new value whenever it changes, until the connection goes.
    UiConnection AddValueChangedListener(std::function<void(float)> listener);

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerDrag(const PointerEventData& event) override;

protected:
    void Awake() override;

private:
    void UpdateFill();
    void SetFromPointer(Vec2 position);

    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    float _value = 0.0f;
    Handle<RectTransform> _fillRect;
    UiListenerList<float> _valueChanged;
};

} // namespace Engine
