/*
 * Turns the ball's entry into a scale boost on the current player, then a collect vibration, then
 * the removal of the pad. SizeModifier is handed over as it is, and the player controller does the
 * growing.
 */
#include "game/mechanics/DoubleSizeTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Runtime.h"

#include "game/core/GameManager.h"
#include "game/feedback/VibrationController.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::Ball
{

void DoubleSizeTrigger::Reflect(Engine::TypeBuilder<DoubleSizeTrigger>& t)
{
    t.Field("SizeModifier", &DoubleSizeTrigger::SizeModifier);
}

void DoubleSizeTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (!IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    SDK::GameManager* game = SDK::GameManager::Instance();
    if (PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr)
    {
        player->ActivateScaleBoost(SizeModifier);
    }
    if (auto* vibration = SDK::VibrationController::Instance())
    {
        vibration->VibrateCollect();
    }
    // Runs even when no player was found, so a pad is used up by the first entry.
    GetRuntime().Destroy(&GetGameObject());
}

} // namespace Brindlemoss::Casual::Ball
