/*
 * Turns the first contact into a timed pull on the current player, with an effect and a vibration,
 * then removes the pickup. The effect, the vibration and the removal do not depend on a player
 * being found.
 */
#include "game/mechanics/CollectibleMagneticsComponent.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Runtime.h"

#include "game/core/GameManager.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/VibrationController.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::Ball
{

void CollectibleMagneticsComponent::Reflect(Engine::TypeBuilder<CollectibleMagneticsComponent>& t)
{
    t.Field("magneticsSpeed", &CollectibleMagneticsComponent::magneticsSpeed)
        .Field("magneticsRadius", &CollectibleMagneticsComponent::magneticsRadius)
        .Field("magneticsTime", &CollectibleMagneticsComponent::magneticsTime);
}

void CollectibleMagneticsComponent::OnTriggerEnter(Engine::Collider& other)
{
    if (alreadyUsed || !TagContainsPlayer(other.GetGameObject()))
    {
        return;
    }
    alreadyUsed = true;
    SDK::GameManager* game = SDK::GameManager::Instance();
    if (PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr)
    {
        // A non-null player implies a non-null game, so the multiplier can be read without another
        // check. Dividing by it keeps the pull in step with the track: 5 s at multiplier 1.25
        // lasts 4 s.
        player->MagneticsActivate(magneticsSpeed, magneticsRadius, magneticsTime / game->GetSpeedMultiplier());
    }
    if (auto* particles = SDK::ParticleController::Instance())
    {
        particles->PlayMagnetCollectedOnPlayer();
    }
    if (auto* vibration = SDK::VibrationController::Instance())
    {
        vibration->VibrateCollect();
    }
    GetRuntime().Destroy(&GetGameObject());
}

} // namespace Brindlemoss::Casual::Ball
