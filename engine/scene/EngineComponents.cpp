/*
 * Adds the built-in rendering, UI, animation and physics component types to the shared type
 * registry; a static flag makes repeated calls harmless.
 */
#include "engine/animation/Animator.h"
#include "engine/animation/SimpleAnimation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Joystick.h"

namespace Engine
{

void RegisterEngineComponents()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    // Set before the first Register, so that a nested call during registration would return at
    // once instead of registering the types twice.
    registered = true;
    auto& registry = TypeRegistry::Get();
    registry.Register<Camera>();
    registry.Register<Light>();
    registry.Register<MeshRenderer>();
    registry.Register<Joystick>();
    registry.Register<Animator>();
    registry.Register<SimpleAnimation>();
    registry.Register<Rigidbody>();
    registry.Register<SphereCollider>();
    registry.Register<BoxCollider>();
    // Engine modules add their component types here as they land.
}

} // namespace Engine
