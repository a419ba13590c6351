#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

#include "game/core/GameTypes.h"

namespace Brindlemoss::Casual::Ball
{

// One reward zone of the gambling run: the ball entering it makes its tier the reward (a later zone always
// overrides an earlier one); the first zone entered starts the shedding of the cubes.
class GamblingRewardTrigger : public Engine::Component
{
    ENGINE_COMPONENT("GamblingRewardTrigger")
public:
    Casual::SDK::GamblingRewardsEnum Reward = Casual::SDK::GamblingRewardsEnum::Tier0;
    // The zone's win effect, activated when this zone's reward is paid.
    Engine::Handle<Engine::GameObject> Effect;

    static void Reflect(Engine::TypeBuilder<GamblingRewardTrigger>& t)
    {
        t.Field("Reward", &GamblingRewardTrigger::Reward).Field("Effect", &GamblingRewardTrigger::Effect);
    }

    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
