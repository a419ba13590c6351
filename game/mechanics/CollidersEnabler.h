#pragma once

#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace Brindlemoss::Casual::Ball
{

// A switch on the track: every time the ball enters, the colliders of one list go on and those of the other go off.
class CollidersEnabler : public Engine::Component
{
    ENGINE_COMPONENT("CollidersEnabler")
public:
    // Scene files name the objects that carry the colliders (their first collider is meant).
    std::vector<Engine::Handle<Engine::Collider>> CollidersForEnable;
    std::vector<Engine::Handle<Engine::Collider>> CollidersForDisable;

    static void Reflect(Engine::TypeBuilder<CollidersEnabler>& t);
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
