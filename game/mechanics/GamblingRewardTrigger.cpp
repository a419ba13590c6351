/*
 * Passes the zone's reward and effect to the current player when the ball enters, and keeps no
 * state itself, so every entry reports again; without a game or player nothing happens.
 */
#include "game/mechanics/GamblingRewardTrigger.h"

#include "engine/physics/Collider.h"

#include "game/core/GameManager.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::Ball
{

void GamblingRewardTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (!IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    SDK::GameManager* game = SDK::GameManager::Instance();
    if (PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr)
    {
        player->NewGamblingReward(Reward, Effect.Get());
    }
}

} // namespace Brindlemoss::Casual::Ball
