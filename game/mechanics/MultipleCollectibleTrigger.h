#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{

// Replays a cube formation's "MultiCollectiblePlay" state every time the ball enters.
class MultipleCollectibleTrigger : public Engine::Component
{
    ENGINE_COMPONENT("MultipleCollectibleTrigger")
public:
    static constexpr const char* PLAY_STATE = "MultiCollectiblePlay";

    Engine::Handle<Engine::Animator> CollectibleAnimator;

    static void Reflect(Engine::TypeBuilder<MultipleCollectibleTrigger>& t);
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
