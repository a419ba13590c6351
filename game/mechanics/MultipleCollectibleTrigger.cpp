#include "game/mechanics/MultipleCollectibleTrigger.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"

#include "game/mechanics/CollectibleController.h"

namespace Brindlemoss::Casual::Ball
{

void MultipleCollectibleTrigger::Reflect(Engine::TypeBuilder<MultipleCollectibleTrigger>& t)
{
    t.Field("CollectibleAnimator", &MultipleCollectibleTrigger::CollectibleAnimator);
}

void MultipleCollectibleTrigger::OnTriggerEnter(Engine::Collider& other)
{
    Engine::Animator* animator = CollectibleAnimator.Get();
    if (!animator || !IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    // Each entry speeds the formation up again, as every replay is sped up before it plays.
    animator->SetSpeed(animator->Speed() * TrackSpeedMultiplier());
    animator->Play(PLAY_STATE);
}

} // namespace Brindlemoss::Casual::Ball
