/*
 * Turns the ball's entry into a checkpoint: it reads the level animator's time, hands it to the
 * player, starts the linked formations and enable lists, then disables its own collider. Start
 * launches a timer that does nothing but set needTimeshift, which the trigger handler reads to
 * choose between the exact and the shifted time.
 */
#include "game/mechanics/ReviveCheckpointTrigger.h"

#include "engine/physics/Collider.h"

#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/mechanics/AnimatedColletiblesTrigger.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/ObjectsEnableHelper.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::Ball
{

void ReviveCheckpointTrigger::Reflect(Engine::TypeBuilder<ReviveCheckpointTrigger>& t)
{
    t.Field("StartSectionCheckpoint", &ReviveCheckpointTrigger::StartSectionCheckpoint)
        .Field("AnimationTriggersToActivate", &ReviveCheckpointTrigger::AnimationTriggersToActivate)
        .Field("ObjectsEnableTriggersToActivate", &ReviveCheckpointTrigger::ObjectsEnableTriggersToActivate);
}

void ReviveCheckpointTrigger::Start()
{
    StartCoroutine(DelayForTimeShift());
}

Engine::Routine ReviveCheckpointTrigger::DelayForTimeShift()
{
    co_await Engine::WaitSeconds{TIME_SHIFT_DELAY_SECONDS};
    needTimeshift = true;
}

void ReviveCheckpointTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (!TagContainsPlayer(other.GetGameObject()))
    {
        return;
    }
    const SDK::GameManager* game = SDK::GameManager::Instance();
    SDK::LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr;
    // Returns before the collider is disabled, so an entry without a level or player does not use
    // up the checkpoint.
    if (!level || !player)
    {
        return;
    }
    float t = level->GetAnimatorNormalizedTime();
    if (needTimeshift)
    {
        // The shift is in the animator's normalized time, not in seconds: 0.400 is recorded as
        // 0.403.
        t += TIME_SHIFT;
    }
    player->ActivateCheckpoint(t, StartSectionCheckpoint);
    for (const auto& trigger : AnimationTriggersToActivate)
    {
        // Entries whose object is unset or gone are skipped without stopping the rest.
        if (AnimatedColletiblesTrigger* formation = trigger.Get())
        {
            formation->Activate();
        }
    }
    for (const auto& helper : ObjectsEnableTriggersToActivate)
    {
        if (ObjectsEnableHelper* enable = helper.Get())
        {
            enable->ActivateEnable();
        }
    }
    if (auto* collider = GetGameObject().GetComponent<Engine::Collider>())
    {
        collider->SetEnabled(false);
    }
}

} // namespace Brindlemoss::Casual::Ball
