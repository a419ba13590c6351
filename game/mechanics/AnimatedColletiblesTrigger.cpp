/*
 * Starts up to two animators together, at a speed scaled by the track's multiplier. The ball's
 * entry and a direct call both go through Activate, which lets only the first one act.
 */
#include "game/mechanics/AnimatedColletiblesTrigger.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"

#include "game/mechanics/CollectibleController.h"

namespace Brindlemoss::Casual::Ball
{

namespace
{

void SpeedUpAndFire(Engine::Animator* animator, float multiplier)
{
    if (animator)
    {
        // The multiplier applies to the animator's present speed, so 1.5 with a multiplier of 2
        // gives 3. A second run would compound it to 6.
        animator->SetSpeed(animator->Speed() * multiplier);
        animator->SetTrigger(AnimatedColletiblesTrigger::PLAY_TRIGGER);
    }
}

} // namespace

void AnimatedColletiblesTrigger::Reflect(Engine::TypeBuilder<AnimatedColletiblesTrigger>& t)
{
    t.Field("CollectibleAnimator", &AnimatedColletiblesTrigger::CollectibleAnimator)
        .Field("AdditionalAnimator", &AnimatedColletiblesTrigger::AdditionalAnimator);
}

void AnimatedColletiblesTrigger::Activate()
{
    if (activated)
    {
        return;
    }
    // Set even when both animators are unset, so later entries are ignored as well.
    activated = true;
    const float multiplier = TrackSpeedMultiplier();
    SpeedUpAndFire(CollectibleAnimator.Get(), multiplier);
    SpeedUpAndFire(AdditionalAnimator.Get(), multiplier);
}

void AnimatedColletiblesTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (IsPlayerTag(other.GetGameObject()))
    {
        Activate();
    }
}

} // namespace Brindlemoss::Casual::Ball
