/*
 * Clears a finish zone when the ball enters its hide trigger, by choosing a delete animation from
 * the state the animator is in. The animator's state is the only memory of whether the zone has
 * been cleared.
 */
#include "game/mechanics/FinishZoneController.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"

#include "game/mechanics/CollectibleController.h"

namespace Brindlemoss::Casual::Ball
{

void FinishZoneController::Reflect(Engine::TypeBuilder<FinishZoneController>& t)
{
    t.Field("ZoneAnimator", &FinishZoneController::ZoneAnimator);
}

void FinishZoneController::HideData()
{
    Engine::Animator* animator = ZoneAnimator.Get();
    if (!animator)
    {
        return;
    }
    // A zone clears itself once (the delete states are neither of the two below), at the level's pace.
    if (animator->IsInState(UNLOCK_STATE, 0))
    {
        // The speed is multiplied only inside the two branches, so a repeated call during a delete
        // state does not compound it.
        animator->SetSpeed(animator->Speed() * TrackSpeedMultiplier());
        animator->Play(DELETE_UNLOCK_STATE);
    }
    else if (animator->IsInState(IDLE_STATE, 0))
    {
        animator->SetSpeed(animator->Speed() * TrackSpeedMultiplier());
        animator->Play(DELETE_LOCK_STATE);
    }
}

void FinishZoneHideTrigger::Reflect(Engine::TypeBuilder<FinishZoneHideTrigger>& t)
{
    t.Field("Controller", &FinishZoneHideTrigger::Controller);
}

void FinishZoneHideTrigger::OnTriggerEnter(Engine::Collider& other)
{
    // A trigger with no controller assigned does nothing.
    if (Controller && IsPlayerTag(other.GetGameObject()))
    {
        Controller->HideData();
    }
}

} // namespace Brindlemoss::Casual::Ball
