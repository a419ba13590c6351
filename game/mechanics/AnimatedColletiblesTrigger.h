#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{

// Starts a cube formation's animation (trigger "Play") the first time the ball enters, or when a revive checkpoint
// calls Activate; an optional second animator starts with it.
class AnimatedColletiblesTrigger : public Engine::Component
{
    ENGINE_COMPONENT("AnimatedColletiblesTrigger")
public:
    static constexpr const char* PLAY_TRIGGER = "Play";

    Engine::Handle<Engine::Animator> CollectibleAnimator;
    Engine::Handle<Engine::Animator> AdditionalAnimator;
    bool activated = false;

    static void Reflect(Engine::TypeBuilder<AnimatedColletiblesTrigger>& t);
    void Activate();
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
