/*
 * Forwards the ball's entry to the current player as a start or stop of jumping, depending on the
 * pad's flag. The pad keeps no record of use, so it works on every crossing.
 */
#include "game/mechanics/JumpingTrigger.h"

#include "engine/physics/Collider.h"

#include "game/core/GameManager.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::Ball
{

void JumpingTrigger::Reflect(Engine::TypeBuilder<JumpingTrigger>& t)
{
    t.Field("StartStopJumping", &JumpingTrigger::StartStopJumping);
}

void JumpingTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (!IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    SDK::GameManager* game = SDK::GameManager::Instance();
    PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr;
    // Between levels or without a game there may be no player, and the crossing is then ignored.
    if (!player)
    {
        return;
    }
    if (StartStopJumping)
    {
        player->StartJumping();
    }
    else
    {
        player->StopJumping();
    }
}

} // namespace Brindlemoss::Casual::Ball
