#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// A key on the track: the ball touching it adds one key to the run (up to the run's maximum) and the key goes.
class CollectibleKeyComponent : public Engine::Component
{
    ENGINE_COMPONENT("CollectibleKeyComponent")
public:
    bool _alreadyUsed = false;

    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
