#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// A grow pad: the player root grows by OldScaleFactor (when the game scales the player at all) and the pad goes.
class ManualGrowTrigger : public Engine::Component
{
    ENGINE_COMPONENT("ManualGrowTrigger")
public:
    float OldScaleFactor = 0.3f;

    static void Reflect(Engine::TypeBuilder<ManualGrowTrigger>& t);
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
