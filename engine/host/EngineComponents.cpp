/*
 * Fills the shared type registry with the engine's built-in component types, once per process. A
 * static flag guards the whole list, so callers can ask for registration without knowing whether
 * it has already happened. The UI animation properties are registered under the same guard.
 */
#include "engine/host/EngineComponents.h"

#include "engine/animation/Animator.h"
#include "engine/animation/RotationConstraint.h"
#include "engine/animation/SimpleAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/TextMesh3D.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/PanelStyle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/PageScroller.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAnimationProperties.h"

namespace Engine
{

// A new engine component type needs its own Register line here, and its header above.
void RegisterEngineComponents()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    // Set before the work starts, so a nested call returns at once instead of registering
    // everything twice.
    registered = true;
    // Bound by reference: the types must land in the shared registry itself, which outlives this
    // call.
    auto& registry = TypeRegistry::Get();
    registry.Register<Camera>();
    registry.Register<Light>();
    registry.Register<MeshRenderer>();
    registry.Register<Joystick>();
    registry.Register<Animator>();
    registry.Register<SimpleAnimation>();
    registry.Register<RotationConstraint>();
    registry.Register<Rigidbody>();
    registry.Register<SphereCollider>();
    registry.Register<BoxCollider>();
    registry.Register<RectTransform>();
    registry.Register<Canvas>();
    registry.Register<CanvasGroup>();
    registry.Register<Text>();
    registry.Register<Image>();
    registry.Register<Button>();
    registry.Register<InputField>();
    registry.Register<Toggle>();
    registry.Register<Slider>();
    registry.Register<PageScroller>();
    registry.Register<PanelStyle>();
    registry.Register<EventSystem>();
    // Not a component type, but kept inside the guard so that repeated calls don't add the
    // properties again.
    RegisterUiAnimationProperties();
    registry.Register<ParticleSystem>();
    registry.Register<TextMesh3D>();
    registry.Register<AudioSource>();
    // Engine modules add their component types here as they land.
}

} // namespace Engine
