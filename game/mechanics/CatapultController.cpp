/*
 * Runs the catapult flight as a chain of triggers, coroutines and animation events. The ball's
 * contact starts Run, which halts the level, freezes the player and spawns the sky track that
 * FixedUpdate then moves. The finish trigger on that track and the scene root's animation event
 * both reach the controller through the Catapult handle it registers with the mechanics manager in
 * Start. The descent's end starts ResumeLevelRoutine, which undoes the halt and the freeze and
 * removes the sky track. One-shot flags keep a repeated contact from restarting a stage.
 */
#include "game/mechanics/CatapultController.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Time.h"

#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/feedback/ShakeCameraController.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::Ball
{

using SDK::AdditionalGameMechanicsManager;
using SDK::GameManager;

namespace
{

// Does nothing when there is no game or no current level, so callers need no checks of their own.
void LevelSpeed(float speed)
{
    const GameManager* game = GameManager::Instance();
    if (SDK::LevelController* level = game ? game->CurrentLevelController.Get() : nullptr)
    {
        level->SetupLevelAnimationSpeed(speed);
    }
}

void FreezePlayer(bool freeze)
{
    const GameManager* game = GameManager::Instance();
    if (PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr)
    {
        player->FreazePlayer(freeze);
    }
}

void PlaySceneRoot(const char* state)
{
    const auto* mechanics = AdditionalGameMechanicsManager::Instance();
    if (Engine::Animator* root = mechanics ? mechanics->SceneRootAnimator.Get() : nullptr)
    {
        root->Play(state, 0, 0.0f);
    }
}

} // namespace

void CatapultController::Reflect(Engine::TypeBuilder<CatapultController>& t)
{
    t.Field("meshRenderer", &CatapultController::meshRenderer)
        .Field("fxObject", &CatapultController::fxObject)
        .Field("catapultLevelPrefab", &CatapultController::catapultLevelPrefab)
        .Field("catapultLevelMoveSpeed", &CatapultController::catapultLevelMoveSpeed)
        .Field("animator", &CatapultController::animator)
        .Field("delayForLaunchToSky", &CatapultController::delayForLaunchToSky)
        .Event("Push_AnimationEvent", &CatapultController::Push_AnimationEvent);
}

// With the mechanic off, the whole assembly goes: the parent if there is one, otherwise this
// object alone.
void CatapultController::Start()
{
    auto* mechanics = AdditionalGameMechanicsManager::Instance();
    if (!mechanics || !mechanics->CatapultMechanicEnabled)
    {
        GetRuntime().Destroy(GetGameObject().Parent() ? GetGameObject().Parent() : &GetGameObject());
        return;
    }
    // The finish trigger and the scene root look the catapult up here; without this registration
    // the flight could neither end nor hand control back.
    mechanics->Catapult = this;
}

void CatapultController::OnTriggerEnter(Engine::Collider& other)
{
    const auto* mechanics = AdditionalGameMechanicsManager::Instance();
    if (!mechanics || !mechanics->CatapultMechanicEnabled || alreadyUsed || !TagContainsPlayer(other.GetGameObject()))
    {
        return;
    }
    // Set before the coroutine starts, so another contact during the flight cannot launch a second
    // Run and a second sky track.
    alreadyUsed = true;
    StartCoroutine(Run());
}

Engine::Routine CatapultController::Run()
{
    // The level and the ball stop before the delay, so the ball cannot roll off the catapult while
    // the throw is pending.
    LevelSpeed(0.0f);
    FreezePlayer(true);
    co_await Engine::WaitSeconds{delayForLaunchToSky};
    // Playing the state from time 0 would rewind a push that is already under way, so it is
    // started only from another state.
    if (Engine::Animator* own = animator.Get(); own && own->CurrentStateName(0) != PUSH_STATE)
    {
        own->Play(PUSH_STATE, 0, 0.0f);
    }
    PlaySceneRoot(SCENE_UP_STATE);
    if (auto* mechanics = AdditionalGameMechanicsManager::Instance())
    {
        mechanics->PlayPlayerTrail(false);
    }
    SpawnCatapultLevel();
}

// Called by name from an animation clip, through the event registered in Reflect.
void CatapultController::Push_AnimationEvent()
{
    StopLevelRotation();
}

// Leaves the level creeping at 0.03 instead of at a standstill; the speed returns to 0 when the
// sky track ends.
void CatapultController::StopLevelRotation()
{
    LevelSpeed(CREEP_SPEED);
}

void CatapultController::SpawnCatapultLevel()
{
    // The catapult's own template name wins; the manager's shared one is the fallback. If both are
    // empty, nothing is instantiated and the sky handle stays null.
    std::string templateName = catapultLevelPrefab;
    if (templateName.empty())
    {
        const auto* mechanics = AdditionalGameMechanicsManager::Instance();
        templateName = mechanics ? mechanics->CatapultBaseLevel : std::string();
    }
    Engine::GameObject* sky = templateName.empty() ? nullptr : Engine::Instantiate(templateName);
    catapultLevel = sky;
    levelMovementActive = true;
    if (auto* mechanics = AdditionalGameMechanicsManager::Instance())
    {
        mechanics->CatapultLevel = sky;
    }
}

void CatapultController::FixedUpdate()
{
    if (!levelMovementActive)
    {
        return;
    }
    if (Engine::GameObject* sky = catapultLevel.Get())
    {
        Engine::Vec3 at = sky->GetTransform().Position();
        // Scaled by the fixed step, so speed does not depend on the frame rate: at the default 20
        // and a step of 0.02 s, the track moves 0.4 units along negative z per step.
        at.z -= catapultLevelMoveSpeed * Engine::Time::FixedDeltaTime();
        sky->GetTransform().SetPosition(at);
    }
}

// Ends the flight but not the freeze: the sky track stops moving yet stays in the scene, and the
// ball remains frozen until ResumeLevelRoutine.
void CatapultController::CatapultLevelFinishEnterTrigger()
{
    if (Engine::MeshRenderer* mesh = meshRenderer.Get())
    {
        mesh->SetEnabled(false);
    }
    if (Engine::GameObject* fx = fxObject.Get())
    {
        fx->SetActive(false);
    }
    levelMovementActive = false;
    LevelSpeed(0.0f);
    PlaySceneRoot(SCENE_DOWN_STATE);
}

// Reached from the scene root once the descent has played. The landing effects need the manager,
// but the resume routine starts regardless, so the level is not left halted without one.
void CatapultController::DownAnimationFinished()
{
    auto* mechanics = AdditionalGameMechanicsManager::Instance();
    if (mechanics)
    {
        mechanics->PlayPlayerTrail(true);
        mechanics->PlayPlayerGroundedAfterCatapult();
        if (mechanics->CatapultDownShake)
        {
            if (auto* shake = SDK::ShakeCameraController::Instance())
            {
                shake->AddShakeEvent(mechanics->CatapultDownShake.Shared());
            }
        }
    }
    StartCoroutine(ResumeLevelRoutine());
}

// Reverses what Run did, after a pause of CatapultResumeLevelDelay seconds, or 1.5 without a
// manager. The sky track is destroyed last, and only if its handle still resolves.
Engine::Routine CatapultController::ResumeLevelRoutine()
{
    const auto* mechanics = AdditionalGameMechanicsManager::Instance();
    co_await Engine::WaitSeconds{mechanics ? mechanics->CatapultResumeLevelDelay : 1.5f};
    LevelSpeed(1.0f);
    FreezePlayer(false);
    if (Engine::GameObject* sky = catapultLevel.Get())
    {
        GetRuntime().Destroy(sky);
    }
}

void CatapultRingTrigger::Reflect(Engine::TypeBuilder<CatapultRingTrigger>& t)
{
    t.Field("animator", &CatapultRingTrigger::animator)
        .Field("currentCollectibleItemTrigger", &CatapultRingTrigger::currentCollectibleItemTrigger);
}

void CatapultRingTrigger::WasUsed(bool wasUsed)
{
    if (Engine::Animator* ring = animator.Get())
    {
        ring->Play(wasUsed ? ACTIVE_STATE : DEACTIVE_STATE, 0, 0.0f);
    }
}

// Judges the ring once, from the coin's state at the moment of contact. A coin taken after that
// does not light it, and a missing coin counts as not taken.
void CatapultRingTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (alreadyUsed || !TagContainsPlayer(other.GetGameObject()))
    {
        return;
    }
    alreadyUsed = true;
    const CollectibleItemTrigger* coin = currentCollectibleItemTrigger.Get();
    WasUsed(coin && coin->WasUsed);
}

void CatapultLevelFinishTrigger::Reflect(Engine::TypeBuilder<CatapultLevelFinishTrigger>&)
{}

void CatapultLevelFinishTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (alreadyUsed || !TagContainsPlayer(other.GetGameObject()))
    {
        return;
    }
    alreadyUsed = true;
    const auto* mechanics = AdditionalGameMechanicsManager::Instance();
    if (CatapultController* catapult = mechanics ? mechanics->Catapult.Get() : nullptr)
    {
        catapult->CatapultLevelFinishEnterTrigger();
    }
}

void SceneRootController::Reflect(Engine::TypeBuilder<SceneRootController>& t)
{
    t.Event("DownFinished_AnimationEvent", &SceneRootController::DownFinished_AnimationEvent);
}

// The scene root holds no reference to the catapult, so the event goes through the manager and is
// dropped when no catapult is registered.
void SceneRootController::DownFinished_AnimationEvent()
{
    const auto* mechanics = AdditionalGameMechanicsManager::Instance();
    if (CatapultController* catapult = mechanics ? mechanics->Catapult.Get() : nullptr)
    {
        catapult->DownAnimationFinished();
    }
}

} // namespace Brindlemoss::Casual::Ball
