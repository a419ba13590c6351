#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class SimpleAnimation;
}

namespace Brindlemoss::Casual::Ball
{

// A breakable obstacle: the first time the ball hits it, it plays its break clip (and, when asked, goes away after a
// delay), gives one special score action and buzzes. Without a clip it is never destroyed.
class DestructObstacleTrigger : public Engine::Component
{
    ENGINE_COMPONENT("DestructObstacleTrigger")
public:
    Engine::Handle<Engine::SimpleAnimation> animation;
    bool needAutoDestroy = false;
    float autoDestroyDelay = 2.0f; // seconds
    bool alreadyUsed = false;

    static void Reflect(Engine::TypeBuilder<DestructObstacleTrigger>& t);
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
