/*
 * Ends a running level when an object tagged Player enters the trigger, passing the trigger's
 * isFailed on to the game manager and then shaking the camera.
 */
#include "game/core/GameStartHelper.h"

#include "engine/physics/Collider.h"
#include "game/core/GameManager.h"
#include "game/feedback/ShakeCameraController.h"

namespace Brindlemoss::Casual::SDK
{

void GameEndHelper::OnTriggerEnter(Engine::Collider& other)
{
    GameManager* game = GameManager::Instance();
    if (!game || !game->LevelStarted || !other.GetGameObject().CompareTag("Player"))
    {
        return;
    }
    EndLevel(isFailed);
}

// Callers without a trigger can use this directly, but the check that a level is running is made
// only in OnTriggerEnter.
void GameEndHelper::EndLevel(bool failed)
{
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        return;
    }
    game->LevelCompleted(failed, false, 2);
    if (ShakeCameraController* shake = ShakeCameraController::Instance())
    {
        shake->FailureShake();
    }
}

} // namespace Brindlemoss::Casual::SDK
