#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{

// A cube on the track: the ball touching its trigger makes it stick to the ball.
class CollectibleController : public Engine::Component
{
    ENGINE_COMPONENT("CollectibleController")
public:
    Engine::Handle<Engine::Animator> animator;

    static void Reflect(Engine::TypeBuilder<CollectibleController>& t);
    void OnTriggerEnter(Engine::Collider& other) override;

protected:
    void Start() override;
};

// A coin on the track; its visible object is the trigger's parent.
class CollectibleItemTrigger : public Engine::Component
{
    ENGINE_COMPONENT("CollectibleItemTrigger")
public:
    bool isBigItem = false;
    bool WasUsed = false;

    static void Reflect(Engine::TypeBuilder<CollectibleItemTrigger>& t);
    void OnTriggerEnter(Engine::Collider& other) override;
};

// Lower-cased tag equal to "player": how most track triggers recognise the ball.
bool IsPlayerTag(const Engine::GameObject& object);
// Lower-cased tag containing "player": the looser test of destructible obstacles and keys.
bool TagContainsPlayer(const Engine::GameObject& object);
// GameManager's speed multiplier, 1 without a central game state; track animations are sped up by it.
float TrackSpeedMultiplier();

} // namespace Brindlemoss::Casual::Ball
