#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{

// Decoration of a spike wall: its animation keeps pace with the level. The wall ends the run through the level-end
// trigger (GameEndHelper) on the same object, not through this component.
class SpikeWallObstacle : public Engine::Component
{
    ENGINE_COMPONENT("SpikeWallObstacle")
public:
    Engine::Handle<Engine::Animator> animator;

    static void Reflect(Engine::TypeBuilder<SpikeWallObstacle>& t);

protected:
    void Start() override;
};

} // namespace Brindlemoss::Casual::Ball
