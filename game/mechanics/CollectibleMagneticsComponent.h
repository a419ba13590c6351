#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// A magnet pickup on the track: the ball touching it pulls nearby free cubes in for a while (shorter in a faster
// game); the pickup goes.
class CollectibleMagneticsComponent : public Engine::Component
{
    ENGINE_COMPONENT("CollectibleMagneticsComponent")
public:
    float magneticsSpeed = 7.0f;  // world units a second
    float magneticsRadius = 2.0f; // world units
    float magneticsTime = 5.0f;   // seconds at speed multiplier 1
    bool alreadyUsed = false;

    static void Reflect(Engine::TypeBuilder<CollectibleMagneticsComponent>& t);
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
