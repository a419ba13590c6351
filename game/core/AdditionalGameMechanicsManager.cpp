/*
 * Plays the presentation moves around a level's finish and a catapult flight: the ball's trail,
 * the landing effect and vibration, the finish shake and the camera's finish moves. The camera
 * methods keep no flag of their own; each reads the animator's current state name and decides from
 * it what to play. The trail and the sky track are held in handles, which ResetCatapultFlight
 * clears together with the scene root's climb. Missing animators, prefabs and controllers turn the
 * matching step into a no-op.
 */
#include "game/core/AdditionalGameMechanicsManager.h"

#include "engine/animation/Animator.h"
#include "engine/scene/SceneFile.h"
#include "game/core/GameManager.h"
#include "game/feedback/VibrationController.h"
#include "game/mechanics/CatapultController.h"

namespace Brindlemoss::Casual::SDK
{

// The strings are the names data uses for these settings, so renaming a member does not rename its
// field. Catapult, trailFx and CatapultLevel are not listed.
void AdditionalGameMechanicsManager::Reflect(Engine::TypeBuilder<AdditionalGameMechanicsManager>& t)
{
    t.Field("SceneRootAnimator", &AdditionalGameMechanicsManager::SceneRootAnimator)
        .Field("MainCameraAnimator", &AdditionalGameMechanicsManager::MainCameraAnimator)
        .Field("CatapultMechanicEnabled", &AdditionalGameMechanicsManager::CatapultMechanicEnabled)
        .Field("CatapultBaseLevel", &AdditionalGameMechanicsManager::CatapultBaseLevel)
        .Field("CatapultResumeLevelDelay", &AdditionalGameMechanicsManager::CatapultResumeLevelDelay)
        .Field("PlayerGroundedAfterCatapult", &AdditionalGameMechanicsManager::PlayerGroundedAfterCatapult)
        .Field("TrailPrefab", &AdditionalGameMechanicsManager::TrailPrefab)
        .Field("PlayerGroundedAfterCatapultVibration", &AdditionalGameMechanicsManager::PlayerGroundedAfterCatapultVibration)
        .Field("CatapultDownShake", &AdditionalGameMechanicsManager::CatapultDownShake)
        .Field("FinishExplosionShake", &AdditionalGameMechanicsManager::FinishExplosionShake)
        .Field("FinishType", &AdditionalGameMechanicsManager::FinishType)
        .Field("AlwaysMagnetEnabled", &AdditionalGameMechanicsManager::AlwaysMagnetEnabled)
        .Field("AlwaysMagnetRadius", &AdditionalGameMechanicsManager::AlwaysMagnetRadius)
        .Field("AlwaysMagnetSpeed", &AdditionalGameMechanicsManager::AlwaysMagnetSpeed);
}

void AdditionalGameMechanicsManager::PlayPlayerTrail(bool stop)
{
    if (TrailPrefab.empty())
    {
        return;
    }
    if (stop)
    {
        if (Engine::GameObject* trail = trailFx.Get())
        {
            GetRuntime().Destroy(trail);
            trailFx = {};
            return;
        }
    }
    // A stop with no trail running starts one, like a start: callers pair their requests, and a stray stop
    // shows as a trail rather than silently doing nothing.
    const GameManager* game = GameManager::Instance();
    // Without a game manager the trail is created with no parent.
    Engine::GameObject* root = game ? game->PlayerRoot.Get() : nullptr;
    trailFx = Engine::Instantiate(TrailPrefab, root);
}

void AdditionalGameMechanicsManager::PlayPlayerGroundedAfterCatapult()
{
    if (!PlayerGroundedAfterCatapult.empty())
    {
        const GameManager* game = GameManager::Instance();
        Engine::Instantiate(PlayerGroundedAfterCatapult, game ? game->PlayerRoot.Get() : nullptr);
    }
    // Outside the prefab check, so the landing vibrates even when no effect is configured.
    if (VibrationController* vibration = VibrationController::Instance())
    {
        vibration->Vibrate(PlayerGroundedAfterCatapultVibration);
    }
}

void AdditionalGameMechanicsManager::ShakeFinishExplosion()
{
    if (FinishExplosionShake)
    {
        if (ShakeCameraController* shake = ShakeCameraController::Instance())
        {
            shake->AddShakeEvent(FinishExplosionShake.Shared());
        }
    }
}

void AdditionalGameMechanicsManager::MainCamPlayFinish(bool stop)
{
    Engine::Animator* camera = MainCameraAnimator.Get();
    if (!camera)
    {
        return;
    }
    const std::string_view state = camera->CurrentStateName(0);
    if (stop)
    {
        if (state == "CameraFinishPlay")
        {
            // Speed 0 freezes the move but keeps its state current, which is how a later start
            // knows to resume it.
            camera->SetSpeed(0.0f);
        }
        return;
    }
    // From idle the move begins; in any other state only the speed is restored. A start, a stop
    // and a second start thus give Play, speed 0, speed 1, and the camera goes on from where it
    // froze.
    if (state == "CameraFinishIdle")
    {
        camera->Play("CameraFinishPlay");
    }
    else
    {
        camera->SetSpeed(1.0f);
    }
}

void AdditionalGameMechanicsManager::MainCamPlayGambling()
{
    Engine::Animator* camera = MainCameraAnimator.Get();
    // A repeated call while the zoom-out is current leaves it alone.
    if (camera && camera->CurrentStateName(0) != "CameraFinishZoomOut")
    {
        camera->Play("CameraFinishZoomOut");
    }
}

void AdditionalGameMechanicsManager::MainCamResetAnimation()
{
    Engine::Animator* camera = MainCameraAnimator.Get();
    if (!camera)
    {
        return;
    }
    // Each finish move has its own way back: CameraFinishPlay leads to CameraBack,
    // CameraFinishZoomOut to CameraFinishZoomIn. In other states the camera is left as it is.
    const std::string_view state = camera->CurrentStateName(0);
    if (state == "CameraFinishPlay")
    {
        camera->Play("CameraBack");
    }
    else if (state == "CameraFinishZoomOut")
    {
        camera->Play("CameraFinishZoomIn");
    }
}

void AdditionalGameMechanicsManager::ResetCatapultFlight()
{
    Engine::GameObject* sky = CatapultLevel.Get();
    Engine::Animator* root = SceneRootAnimator.Get();
    // A missing scene root animator counts as not climbed.
    const bool climbed = root && root->CurrentStateName(0) != SCENE_ROOT_IDLE_STATE;
    // With no sky track and the root idle there was no flight to clean up, and a trail that is
    // running stays.
    if (!sky && !climbed)
    {
        return;
    }
    if (sky)
    {
        GetRuntime().Destroy(sky);
    }
    CatapultLevel = {};
    if (root)
    {
        root->Play(SCENE_ROOT_IDLE_STATE, 0, 0.0f);
    }
    // Destroyed directly because PlayPlayerTrail(true) would start a trail if none were running.
    if (Engine::GameObject* trail = trailFx.Get())
    {
        GetRuntime().Destroy(trail);
        trailFx = {};
    }
}

} // namespace Brindlemoss::Casual::SDK
