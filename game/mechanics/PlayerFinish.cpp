// PlayerController: the gate, the chest finish of bonus levels and the gambling run of ordinary ones.
#include "engine/animation/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Runtime.h"

#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/ShakeCameraController.h"
#include "game/interface/GuiController.h"
#include "game/mechanics/AttractionController.h"
#include "game/mechanics/ChestComponent.h"
#include "game/mechanics/NewMover.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::Ball
{

using SDK::GameManager;

namespace
{

// Takes the ball from the gate to the end of the level. The gate completes an ordinary level at
// once, while a bonus level goes through a chain of chest steps: the body is frozen, the move
// animation starts, the chest opens, and the level is completed after a wait. The gambling run is
// separate: the first reward reported starts it, and GamblingFinished either clears the cubes and
// slows the level or pays out and completes it. The steps look up the game, level and chest as
// they need them and skip what is absent.
void StopLongShake()
{
    if (auto* shake = SDK::ShakeCameraController::Instance())
    {
        shake->DeactivateLongShake();
    }
}

ChestComponent* LevelChest(const GameManager* game)
{
    const SDK::LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    return level ? level->Chest.Get() : nullptr;
}

} // namespace

// ---- The gate ----

void PlayerController::GateWasReached()
{
    // Runs ahead of the checks below, so the mover gets this call on every route, even when there
    // is no current level.
    if (NewMover* mover = NewMover::Instance())
    {
        mover->UnlockMovement(false);
    }
    GameManager* game = GameManager::Instance();
    SDK::LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    if (!game || !level)
    {
        return;
    }
    // Tested before LevelPassed, so a bonus level starts its chest finish even if it already
    // counts as passed.
    if (level->IsBonusLevel)
    {
        StartCoroutine(GateWasReachedRoutine());
        return;
    }
    if (level->LevelPassed)
    {
        // The ball rolls on through the open gate into the gambling run.
        return;
    }
    // The stored maximum is at least 1: no Attraction, 0 cubes or 1 cube all give 1, while 7 cubes
    // give 7. It is written before LevelCompleted, so the new value is in place when completion
    // runs.
    const int cubes = Attraction ? Attraction->CurrentCollectible : 0;
    game->ChangedLevelMaximum = cubes >= 2 ? cubes : 1;
    game->LevelCompleted(true, false, 1);
}

// ---- The chest finish ----

// Runs to its end in the frame the gate starts it; only the win routine it leads to waits.
Engine::Routine PlayerController::GateWasReachedRoutine()
{
    GameManager* game = GameManager::Instance();
    const auto* mechanics = SDK::AdditionalGameMechanicsManager::Instance();
    if (game && mechanics &&
        (mechanics->FinishType == SDK::FinishType::TapAndHold || mechanics->FinishType == SDK::FinishType::Tap))
    {
        game->FinishTapAndHoldActivate(false);
    }
    // Stays set after the win; ResetMoveToChest is what clears it.
    finishChestRunning = true;
    if (game)
    {
        game->ShowHideScore(false);
    }
    if (ChestComponent* chest = LevelChest(game))
    {
        chest->Initialize(Attraction ? Attraction->CurrentCollectible : 0);
    }
    if (SDK::LevelController* level = game ? game->CurrentLevelController.Get() : nullptr)
    {
        level->StopStartLevel(true);
    }
    // A kinematic body is not moved by gravity or forces, so physics does not fight the animation
    // started below for the ball's position.
    if (Engine::Rigidbody* rb = Body())
    {
        rb->SetUseGravity(false);
        rb->SetIsKinematic(true);
    }
    // Has to come before Play, so that the root is back at scale 1 when the animation begins to
    // move the ball.
    CarryRootPulseOnBall();
    if (Engine::Animator* animator = BallAnimator())
    {
        animator->SetEnabled(true);
        animator->Play(MOVE_TO_CHEST_STATE);
    }
    // Does not wait for the move animation to end. The only time the move gets before the level is
    // completed is the delay inside ChestWinRoutine.
    ChestFillingDone();
    co_return;
}

void PlayerController::CarryRootPulseOnBall()
{
    Engine::GameObject* root = Root();
    if (!root)
    {
        return;
    }
    // "BallMoveToChest" moves the ball in the player root's units for a root at its normal size. A size pulse
    // the root still holds (its decay stops for the finish) would stretch the move by as much, past the chest.
    // The ball takes the pulse over instead: the clump keeps the size it shows and the move lands in the chest.
    const Engine::Vec3 pulse = root->GetTransform().LocalScale();
    if (pulse == Engine::Vec3(1.0f))
    {
        return;
    }
    Engine::Transform& ball = GetTransform();
    // Local values are in the parent's units, so multiplying them by the pulse cancels the root's
    // reset. With a pulse of 1.2, a ball at local z 5 and scale 1 goes to 6 and 1.2; under a root
    // of scale 1 that is the same place and size as before.
    ball.SetLocalPosition(ball.LocalPosition() * pulse);
    ball.SetLocalScale(ball.LocalScale() * pulse);
    root->GetTransform().SetLocalScale(Engine::Vec3(1.0f));
}

void PlayerController::ChestFillingDone()
{
    if (auto* mechanics = SDK::AdditionalGameMechanicsManager::Instance())
    {
        mechanics->MainCamPlayFinish(false);
    }
    StopLongShake();
    StartCoroutine(ChestWinRoutine(CHEST_WIN_DELAY_SECONDS));
}

Engine::Routine PlayerController::ChestWinRoutine(float delay)
{
    if (GameManager* game = GameManager::Instance())
    {
        game->FinishTapAndHoldActivate(true);
    }
    StopLongShake();
    if (ChestComponent* chest = LevelChest(GameManager::Instance()))
    {
        chest->OpenChest();
    }
    co_await Engine::WaitSeconds{delay};
    // Looked up again instead of being kept across the wait, because the manager may be gone by
    // the time the routine resumes.
    if (GameManager* game = GameManager::Instance())
    {
        game->LevelCompleted(false, false, 0);
    }
}

void PlayerController::ResetMoveToChest()
{
    const GameManager* game = GameManager::Instance();
    // The chest goes only when the mechanic is off and the game also asks for its removal. The
    // running flag below is cleared in every case, even without a game.
    if (game && !game->FinishMovementToChestMechanicEnabled && game->DestroyChestIfMechanicDisabled)
    {
        if (ChestComponent* chest = LevelChest(game))
        {
            GetRuntime().Destroy(&chest->GetGameObject());
        }
    }
    finishChestRunning = false;
}

// ---- The gambling run ----

void PlayerController::NewGamblingReward(SDK::GamblingRewardsEnum reward, Engine::GameObject* gamblingWinEffect)
{
    // Stored on every call, so the last reward and effect passed in are the ones that count. The
    // setup below the guard runs only for the first call of a run.
    GamblingWinEffect = gamblingWinEffect;
    CurrentGamblingReward = reward;
    if (GamblingStarted)
    {
        return;
    }
    GamblingStarted = true;
    auto* mechanics = SDK::AdditionalGameMechanicsManager::Instance();
    if (mechanics)
    {
        mechanics->PlayPlayerTrail(false);
    }
    GameManager* game = GameManager::Instance();
    if (game && game->Gui)
    {
        game->Gui->ShowHideScore(false);
    }
    GetGameObject().SetLayer(GAMBLING_LAYER);
    if (mechanics)
    {
        mechanics->MainCamPlayGambling();
    }
    SDK::LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    if (AttractionController* holder = Attraction.Get(); holder && level)
    {
        holder->StartGambling(level->GetGamblingCubesRemoveFrequency());
    }
}

// An earlier phase only clears the cubes, brings the trail back and starts the slowing, with no
// payout and no completion. The last phase shows the effects even without a game, then pays the
// reward and completes the level.
void PlayerController::GamblingFinished(bool lastPhase)
{
    GameManager* game = GameManager::Instance();
    auto* particles = SDK::ParticleController::Instance();
    if (!lastPhase)
    {
        RemoveAllCollectibles(false, false);
        if (auto* mechanics = SDK::AdditionalGameMechanicsManager::Instance())
        {
            mechanics->PlayPlayerTrail(true);
        }
        if (SDK::LevelController* level = game ? game->CurrentLevelController.Get() : nullptr)
        {
            level->SlowingStarted = true;
        }
        return;
    }
    if (Engine::GameObject* effect = GamblingWinEffect.Get())
    {
        effect->SetActive(true);
    }
    if (particles)
    {
        particles->PlayFirework(true);
    }
    if (!game)
    {
        return;
    }
    Engine::GameObject* from = game->Gui ? game->Gui->GetGamblingCoinsStartPos() : nullptr;
    game->IncreaseCoinsAndSaveDelayed(game->GetGamblingReward(), from, GAMBLING_COINS_DELAY_SECONDS,
                                      GAMBLING_COINS_STEP_SECONDS);
    game->LevelCompleted(false, false, 0);
}

} // namespace Brindlemoss::Casual::Ball
