/*
 * Handles the ball breaking an obstacle: the first accepted contact sets alreadyUsed, and the
 * clip, score and vibration follow from that one contact. Each of the three is skipped on its own
 * when its object is absent.
 */
#include "game/mechanics/DestructObstacleTrigger.h"

#include "engine/animation/SimpleAnimation.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Runtime.h"

#include "game/core/GameManager.h"
#include "game/feedback/VibrationController.h"
#include "game/mechanics/CollectibleController.h"

namespace Brindlemoss::Casual::Ball
{

void DestructObstacleTrigger::Reflect(Engine::TypeBuilder<DestructObstacleTrigger>& t)
{
    t.Field("animation", &DestructObstacleTrigger::animation)
        .Field("needAutoDestroy", &DestructObstacleTrigger::needAutoDestroy)
        .Field("autoDestroyDelay", &DestructObstacleTrigger::autoDestroyDelay);
}

void DestructObstacleTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (alreadyUsed || !TagContainsPlayer(other.GetGameObject()))
    {
        return;
    }
    // Set before any effect, so further colliders of the ball entering can neither score twice nor
    // multiply the clip's speed again.
    alreadyUsed = true;
    if (Engine::SimpleAnimation* clip = animation.Get())
    {
        clip->SetSpeed(clip->Speed() * TrackSpeedMultiplier());
        clip->Play();
        if (needAutoDestroy)
        {
            // The delay leaves the clip time to play, but it is not scaled by the track speed as
            // the clip is.
            GetRuntime().Destroy(&GetGameObject(), autoDestroyDelay);
        }
    }
    if (SDK::GameManager* game = SDK::GameManager::Instance())
    {
        game->IncreaseScore(true);
    }
    if (auto* vibration = SDK::VibrationController::Instance())
    {
        vibration->VibrateDestructibleHit();
    }
}

} // namespace Brindlemoss::Casual::Ball
