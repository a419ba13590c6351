/*
 * Handles the ball touching a grow pad: the scale change goes through the PlayerController that
 * GameManager currently holds, with vibration and particles alongside, and the pad is then
 * destroyed. Two game settings choose between growth with effects, the particles alone, or
 * neither.
 */
#include "game/mechanics/ManualGrowTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Runtime.h"

#include "game/core/GameManager.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/VibrationController.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::Ball
{

void ManualGrowTrigger::Reflect(Engine::TypeBuilder<ManualGrowTrigger>& t)
{
    t.Field("OldScaleFactor", &ManualGrowTrigger::OldScaleFactor);
}

void ManualGrowTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (!IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    SDK::GameManager* game = SDK::GameManager::Instance();
    auto* particles = SDK::ParticleController::Instance();
    if (game && game->DynamicallyScalePlayerSize)
    {
        if (PlayerController* player = game->CurrentPlayerController.Get())
        {
            player->ScalePlayerSize(OldScaleFactor);
        }
        if (auto* vibration = SDK::VibrationController::Instance())
        {
            vibration->VibrateGrow();
        }
        if (particles)
        {
            particles->PlayPlayerGrow(false);
        }
    }
    else if (game && game->PlayEffectWithoutScale && particles)
    {
        particles->PlayPlayerGrow(false);
    }
    // Reached on every player entry, even with no game manager or with both settings off, so a pad
    // is spent on first contact.
    GetRuntime().Destroy(&GetGameObject());
}

} // namespace Brindlemoss::Casual::Ball
