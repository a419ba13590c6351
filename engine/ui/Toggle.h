#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/EventBinding.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

#include <vector>

namespace Engine
{

// An on/off switch: a click flips it, shows or hides its check mark and calls the scene's onValueChanged
// bindings. Hit testing needs a raycast target on it, usually its Image.
//
// Scene fields: "isOn" [false], "graphic" [none] (the check mark object), "onValueChanged" [[]].
class Toggle : public Component, public PointerHandler
{
    ENGINE_COMPONENT("Toggle")
public:
    bool IsOn = false;
    Handle<GameObject> Graphic;
    std::vector<EventBinding> OnValueChanged;

    static void Reflect(TypeBuilder<Toggle>& type);

    void SetIsOn(bool on);
    void OnPointerClick(const PointerEventData& event) override;

protected:
    void Start() override;
};

} // namespace Engine
