#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/EventBinding.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiListeners.h"

#include <functional>
#include <vector>

namespace Engine
{

class Graphic;

// A pressable control. A click (press and release over it) while it is interactable calls the scene's onClick
// bindings, then the code listeners. Its colour transition tints the Graphic on the same object: normalColor,
// pressedColor while held, disabledColor while not interactable (the renderer multiplies the graphic's colour by
// it). Hit testing needs a raycast target on the button or below it, usually its Image.
//
// Scene fields: "interactable" [true], "onClick" [[]] (list of {"target": path, "method": name}),
// "normalColor" [white], "pressedColor" [#C8C8C8FF], "disabledColor" [#C8C8C880].
class Button : public Component, public PointerHandler
{
    ENGINE_COMPONENT("Button")
public:
    bool Interactable = true;
    std::vector<EventBinding> OnClick;
    Color NormalColor{1.0f};
    Color PressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    Color DisabledColor{0.784f, 0.784f, 0.784f, 0.502f};

    static void Reflect(TypeBuilder<Button>& type);

    // Calls listener on every click after the scene bindings, until the connection goes.
    UiConnection AddClickListener(std::function<void()> listener);
    // Clicks the button as a release over it would (nothing when it is not interactable or not active).
    void Click();

    bool IsPressed() const { return _pressed; }

    // The tint the colour transition gives the graphic now.
    Color CurrentTint() const;

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerClick(const PointerEventData& event) override;

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    void ApplyTint();

    bool _pressed = false;
    // The graphic it tints, kept between frames and looked up again only when it is gone.
    Handle<Graphic> _graphic;
    UiListenerList<> _clickListeners;
};

} // namespace Engine
