#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{

// The gate at the end of the track: it opens for a passed level (or any bonus level) and hands the ball's
// arrival to the player, which fails a level reached without enough cubes.
class GateController : public Engine::Component
{
    ENGINE_COMPONENT("GateController")
public:
    Engine::Handle<Engine::Animator> GateAnimator;

    static void Reflect(Engine::TypeBuilder<GateController>& t);
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
