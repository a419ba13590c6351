#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// A volume on the track that changes (or restores) how far the player may steer sideways.
class ChangeControlLimitsTrigger : public Engine::Component
{
    ENGINE_COMPONENT("ChangeControlLimitsTrigger")
public:
    bool ResetToDefault = false;
    float LeftLimit = -0.85f;
    float RightLimit = 0.85f;

    static void Reflect(Engine::TypeBuilder<ChangeControlLimitsTrigger>& t)
    {
        t.Field("ResetToDefault", &ChangeControlLimitsTrigger::ResetToDefault)
            .Field("LeftLimit", &ChangeControlLimitsTrigger::LeftLimit)
            .Field("RightLimit", &ChangeControlLimitsTrigger::RightLimit);
    }

    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
