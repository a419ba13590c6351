/*
 * Reacts to the ball reaching the gate in a fixed order: smash particles and vibration, then the
 * opening animation if the level allows it, then the report to the player. The first two need no
 * level, while the rest is skipped without one.
 */
#include "game/mechanics/GateController.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/VibrationController.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::Ball
{

void GateController::Reflect(Engine::TypeBuilder<GateController>& t)
{
    t.Field("GateAnimator", &GateController::GateAnimator);
}

void GateController::OnTriggerEnter(Engine::Collider& other)
{
    if (!IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    if (auto* particles = SDK::ParticleController::Instance())
    {
        particles->PlayGateSmash();
    }
    if (auto* vibration = SDK::VibrationController::Instance())
    {
        vibration->VibrateLevelEnd();
    }
    SDK::GameManager* game = SDK::GameManager::Instance();
    SDK::LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    if (!game || !level)
    {
        return;
    }
    // A bonus level that was not passed opens the gate only while
    // FinishMovementToChestMechanicEnabled is set.
    const bool opens = level->LevelPassed || (game->FinishMovementToChestMechanicEnabled && level->IsBonusLevel);
    Engine::Animator* animator = GateAnimator.Get();
    // Keeps a gate already open from restarting and from having its speed scaled twice: at
    // multiplier 1.5 a second pass would give 2.25.
    if (opens && animator && animator->CurrentStateName(0) != "GateOpen")
    {
        animator->SetSpeed(animator->Speed() * TrackSpeedMultiplier());
        animator->Play("GateOpen");
    }
    if (PlayerController* player = game->CurrentPlayerController.Get())
    {
        // Called whether or not the gate opened, so the player hears of failed arrivals too.
        player->GateWasReached();
    }
}

} // namespace Brindlemoss::Casual::Ball
