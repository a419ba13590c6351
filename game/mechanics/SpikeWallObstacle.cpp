/*
 * Multiplies the animator's speed by the track's multiplier once, at start; later changes of the
 * multiplier are not picked up here.
 */
#include "game/mechanics/SpikeWallObstacle.h"

#include "engine/animation/Animator.h"

#include "game/mechanics/CollectibleController.h"

namespace Brindlemoss::Casual::Ball
{

void SpikeWallObstacle::Reflect(Engine::TypeBuilder<SpikeWallObstacle>& t)
{
    t.Field("animator", &SpikeWallObstacle::animator);
}

void SpikeWallObstacle::Start()
{
    if (Engine::Animator* a = animator.Get())
    {
        a->SetSpeed(a->Speed() * TrackSpeedMultiplier());
    }
}

} // namespace Brindlemoss::Casual::Ball
