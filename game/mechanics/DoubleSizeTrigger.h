#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// A double-size pad: the player root grows by SizeModifier at once (and shrinks back frame by frame); the pad goes.
class DoubleSizeTrigger : public Engine::Component
{
    ENGINE_COMPONENT("DoubleSizeTrigger")
public:
    float SizeModifier = 0.6f;

    static void Reflect(Engine::TypeBuilder<DoubleSizeTrigger>& t);
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
