/*
 * Runs a level while it is played: its set-up, the pace of the track animation that carries it
 * past the ball, and its win check. Start applies the graphics preset and has InitializeLevel
 * place the level, either fresh or paused at a checkpoint; StopStartLevel then holds or releases
 * the track. StartSlowingLevel raises a flag that makes Update brake the track frame by frame
 * until the player is told the gambling run is over. Update also ends a level whose track ran out.
 * The player and the speed multiplier are reached through GameManager.
 */
#include "game/core/LevelController.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Time.h"
#include "game/core/GameManager.h"
#include "game/feedback/GraphicsManager.h"
#include "game/interface/GuiController.h"
#include "game/mechanics/ChestComponent.h"
#include "game/mechanics/FinishZoneController.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::SDK
{

void LevelController::Reflect(Engine::TypeBuilder<LevelController>& t)
{
    // Only set-up values are registered; run state such as LevelPassed, Initialized and
    // SlowingStarted stays out. ResetPlayerBetweenChapters is registered as an event because the
    // track animation calls it.
    t.Field("GraphicsPreset", &LevelController::GraphicsPreset)
        .Field("NeededProgression", &LevelController::NeededProgression)
        .Field("ThirdStarValue", &LevelController::ThirdStarValue)
        .Field("FinishZones", &LevelController::FinishZones)
        .Field("CubesMax", &LevelController::CubesMax)
        .Field("cpsSkilledGambling", &LevelController::cpsSkilledGambling)
        .Field("cpsRandomGambling", &LevelController::cpsRandomGambling)
        .Field("LevelSlowingSpeed", &LevelController::LevelSlowingSpeed)
        .Field("Chest", &LevelController::Chest)
        .Field("IsBonusLevel", &LevelController::IsBonusLevel)
        .Event("ResetPlayerBetweenChapters", &LevelController::ResetPlayerBetweenChapters);
}

void LevelController::ResetPlayerBetweenChapters()
{
    const GameManager* game = GameManager::Instance();
    if (Ball::PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr)
    {
        player->ResetPlayerBetweenChapters();
    }
}

Engine::Animator* LevelController::Track()
{
    // Looked up on first use and then kept in the handle. The result can still be null, so callers
    // check it.
    if (!LevelAnimator)
    {
        LevelAnimator = GetGameObject().GetComponent<Engine::Animator>();
    }
    return LevelAnimator.Get();
}

void LevelController::Start()
{
    if (GraphicsManager* graphics = GraphicsManager::Instance())
    {
        graphics->ChangePreset(GraphicsPreset);
    }
    // InitializeLevel is public and may have run before Start; a second run would instantiate
    // another gambling run under the level.
    if (!Initialized)
    {
        InitializeLevel();
    }
}

void LevelController::InitializeLevel()
{
    CurrentChapter = 0;
    LevelPassed = false;
    ChapterPassed = false;
    GameManager* game = GameManager::Instance();
    if (game && game->FinishMovementToChestMechanicEnabled && Chest)
    {
        Chest->Initialize(NeededProgression);
    }
    oldLevel = game ? game->isSingleLevelCohort() : true;

    Ball::PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr;
    if (player && (player->ReviveActive || player->SpecialReviveActive))
    {
        // Rebuilt at a checkpoint: the level stands there, paused, until the tap to continue.
        Engine::Animator* track = Track();
        // The ordinary revive wins when both flags are set. Each kind puts the track at its own
        // recorded time.
        if (player->ReviveActive)
        {
            if (track)
            {
                track->Play(MOTION_STATE, 0, player->RevivePointTime);
            }
            player->CheckpointUsed(true, false);
        }
        else
        {
            player->CheckpointUsed(true, false);
            player->SpecialCheckpointUsed();
            if (track)
            {
                track->Play(MOTION_STATE, 0, player->SpecialRevivePointTime);
            }
            if (game->Gui)
            {
                game->Gui->UpdateChapterProgress();
            }
        }
        if (track)
        {
            // Holds the level at the checkpoint. The track is in MOTION_STATE rather than idle, so
            // StopStartLevel(false) resumes it from here instead of replaying it from the start.
            track->SetSpeed(0.0f);
        }
        if (game->Gui)
        {
            game->Gui->LevelPaused = true;
            game->Gui->ShowHideUnpauseHelper(true);
            game->Gui->UpdateProgress();
        }
        // LevelPassed was cleared above, so cubes the ball still holds after the revive must be
        // counted again.
        CheckWin(player->GetCollectiblesCount());
    }

    if (!IsBonusLevel)
    {
        // Normal levels end in the gambling run instead of the chest section.
        Engine::GameObject* chestSection = nullptr;
        if (Ball::ChestComponent* chest = Chest.Get())
        {
            // The chest section is the chest's third ancestor. If a link is missing, nothing is
            // hidden and the gambling run keeps its own rotation.
            Engine::GameObject* p = chest->GetGameObject().Parent();
            p = p ? p->Parent() : nullptr;
            chestSection = p ? p->Parent() : nullptr;
        }
        if (chestSection)
        {
            chestSection->SetActive(false);
        }
        const GraphicsManager* graphics = GraphicsManager::Instance();
        const std::string chunk = graphics ? graphics->GetGamblingChunk(GraphicsPreset) : std::string();
        if (!chunk.empty())
        {
            // Parented to the level's root, so the run moves with the track.
            if (Engine::GameObject* copy = Engine::Instantiate(chunk, &GetGameObject()))
            {
                if (chestSection)
                {
                    copy->GetTransform().SetRotation(chestSection->GetTransform().Rotation());
                }
            }
        }
    }
    Initialized = true;
}

void LevelController::StopStartLevel(bool stop)
{
    Engine::Animator* track = Track();
    if (!track)
    {
        return;
    }
    const bool idle = track->CurrentStateName(0) == IDLE_STATE;
    const GameManager* game = GameManager::Instance();
    const float multiplier = game ? game->GetSpeedMultiplier() : 1.0f;
    if (stop)
    {
        // In the idle state the speed is left alone: the first start multiplies the current speed,
        // and a zero set here would keep the track still.
        if (!idle)
        {
            track->SetSpeed(0.0f);
        }
        return;
    }
    if (idle)
    {
        track->Play(MOTION_STATE);
        track->SetSpeed(track->Speed() * multiplier);
    }
    else
    {
        // Assigned, not multiplied: after a stop the speed is 0, and repeated starts must not
        // compound the multiplier.
        track->SetSpeed(multiplier);
    }
}

void LevelController::SetupLevelAnimationSpeed(float speed)
{
    if (Engine::Animator* track = Track())
    {
        const GameManager* game = GameManager::Instance();
        // Replaces the current speed: a multiplier of 1.2 and a speed of 0.5 give 0.6.
        track->SetSpeed((game ? game->GetSpeedMultiplier() : 1.0f) * speed);
    }
}

void LevelController::StartSlowingLevel()
{
    SlowingStarted = true;
}

void LevelController::Update()
{
    EndIfStuckPastTrackEnd();
    if (!SlowingStarted)
    {
        return;
    }
    Engine::Animator* track = Track();
    if (!track)
    {
        SlowingStarted = false;
        return;
    }
    // Takes off a share of the remaining speed each frame: at 60 frames a second and a slowing of
    // 3.5 about 5.8 %, so 1.2 becomes 1.13.
    const float speed = Engine::Lerp(track->Speed(), 0.0f, Engine::Time::DeltaTime() * LevelSlowingSpeed);
    track->SetSpeed(speed);
    // Shrinking by shares only creeps towards zero, so a small threshold counts as halted. The
    // flag drops first, so the end is reported once.
    if (speed <= 0.05f)
    {
        SlowingStarted = false;
        const GameManager* game = GameManager::Instance();
        if (Ball::PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr)
        {
            player->GamblingFinished(true);
        }
    }
}

// A level whose track has run out without the level ending (no gate reached, a ball that never arrived) would
// leave the player waiting for ever; after a grace period it ends as lost, and says so.
void LevelController::EndIfStuckPastTrackEnd()
{
    GameManager* game = GameManager::Instance();
    // The comparison with this keeps a level copy that is not the current one from ending the
    // game.
    const bool running = game && game->LevelStarted && !game->GameOver && !SlowingStarted &&
                         game->CurrentLevelController.Get() == this;
    // The track is looked at only while the level runs: before the tap and after the end it cannot run out.
    Engine::Animator* track = running ? Track() : nullptr;
    if (!track || track->CurrentStateName(0) != MOTION_STATE || track->NormalizedTime(0) < 1.0f)
    {
        // The grace period must pass without a break; one frame that fails the test starts it
        // again.
        _secondsPastTrackEnd = 0.0f;
        return;
    }
    _secondsPastTrackEnd += Engine::Time::DeltaTime();
    if (_secondsPastTrackEnd < TRACK_END_GRACE_SECONDS)
    {
        return;
    }
    _secondsPastTrackEnd = 0.0f;
    Engine::Log::Error("level '" + GetGameObject().Name() + "' did not end when its track did; it counts as lost");
    game->LevelCompleted(true, false, 1);
}

void LevelController::CheckWin(int CurrentCount)
{
    const GameManager* game = GameManager::Instance();
    // An override counts only above 1: with NeededProgression 40, a ChangedLevelMaximum of 1
    // leaves 40, while 30 makes the target 30.
    const int target = game && game->ChangedLevelMaximum > 1 ? game->ChangedLevelMaximum : NeededProgression;
    if (CurrentCount >= target)
    {
        // Only ever raised here; a later, lower count does not take the pass back. InitializeLevel
        // clears it.
        LevelPassed = true;
    }
}

int LevelController::GetTotalAccumulatedLevel() const
{
    const GameManager* game = GameManager::Instance();
    const Ball::PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr;
    return player ? player->GetCollectiblesCount() : 0;
}

float LevelController::GetAnimatorNormalizedTime()
{
    Engine::Animator* track = Track();
    return track ? track->NormalizedTime(0) : 0.0f;
}

// Gives the first zone in list order whose grandparent is active. 0 also means that none is.
int LevelController::GetCurrentActivePartIndex() const
{
    for (size_t i = 0; i < FinishZones.size(); ++i)
    {
        const Ball::FinishZoneController* zone = FinishZones[i].Get();
        const Engine::GameObject* parent = zone ? zone->GetGameObject().Parent() : nullptr;
        const Engine::GameObject* grandparent = parent ? parent->Parent() : nullptr;
        if (grandparent && grandparent->ActiveInHierarchy())
        {
            return static_cast<int>(i);
        }
    }
    return 0;
}

float LevelController::GetGamblingCubesRemoveFrequency()
{
    // Each call lowers the stored rate by 5 for good, so call it once per run; ValidateLevel
    // reckons with one such step.
    cpsSkilledGambling -= 5;
    const GameManager* game = GameManager::Instance();
    const Ball::PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr;
    const float real = player ? static_cast<float>(player->GetRealCollectiblesCount()) : 0.0f;
    // Fill below 80 % counts as 80 %, as does a CubesMax of 0. With 406, a ball of 324 cubes or
    // fewer sheds at cpsRandomGambling.
    const float x = std::clamp(CubesMax > 0 ? real / static_cast<float>(CubesMax) : 0.0f, 0.8f, 1.0f);
    const float rate = std::nearbyint((x - 0.8f) * static_cast<float>(cpsSkilledGambling - cpsRandomGambling) / 0.2f +
                                      static_cast<float>(cpsRandomGambling));
    // The result is seconds between removals, not a rate. With both rates at 150, the first call
    // gives 1/145 for a full ball and 1/150 at 80 %. A rate of zero or less gives one second.
    return rate > 0.0f ? 1.0f / rate : 1.0f;
}

} // namespace Brindlemoss::Casual::SDK
