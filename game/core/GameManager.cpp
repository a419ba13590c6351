// GameManager: start-up and the session flow from level to level.
#include "game/core/GameManager.h"

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include "game/core/CameraController.h"
#include "game/core/LevelController.h"
#include "game/core/LevelsManager.h"
#include "game/core/SdkLogger.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/VibrationController.h"
#include "game/interface/GuiController.h"
#include "game/mechanics/PlayerController.h"
#include "game/meta/SkinsController.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/BrindlemossAnalytics.h"
#include "game/services/CohortNames.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/ads/MopubAdsManager.h"

namespace Brindlemoss::Casual::SDK
{

using Ball::PlayerController;
using Services::BrindlemossAdsManager;
using Services::BrindlemossAnalytics;
using Services::SdkLogger;

// Carries a session from start-up through one level after another. The saved values are read
// first, because the saved skin depends on them. The skin comes before the level, because placing
// a level resets the ball through CurrentPlayerController, and the level comes before the
// interface, which needs the points NextLevel returns. StartGame then sets a level running,
// LevelCompleted, SkipLevel or LeaveLevel ends it, and NextLevel puts the following one in place.
// GameOver is the state they share: it is true while nothing is being played, and it keeps one end
// from being handled twice.
void GameManager::Start()
{
    // 1-3: flags, the interface, the saved values.
    GameOver = true;
    LevelStarted = false;
    Gui = GetRuntime().FindObjectOfType<GuiController>();
    InitializeGameSettings();
    InitializePlayerSettings();

    // 4: the saved skin builds the ball and sets CurrentPlayerController.
    BringSavedSkinInRange();
    if (SkinsController* skins = SkinsController::Instance())
    {
        skins->ChangeSkin(CurrentSkin, false);
    }
    else
    {
        Engine::Log::Error("GameManager: the scene has no SkinsController; there is no ball");
    }

    // 5-12: the saved level, the interface, the camera, audio, the ads clock, the cohort.
    const int points = NextLevel(true, true, false);
    if (Gui)
    {
        Gui->InitializeGui(points);
        if (DailyRewardActive)
        {
            Gui->InitializeDailies(DailyRewards);
        }
    }
    if (CameraController* camera = Camera.Get())
    {
        camera->InitializeCamera();
    }
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->InitializeAudio();
    }
    if (DailyRewardActive && Gui && IsDailyRewardAvailable() && Gui->DailiesUsable())
    {
        Gui->ShowHideDailies(true);
    }
    BrindlemossAdsManager::GameStart();
    BrindlemossAnalytics::SendPlayerCohortToAnalytics();
}

int GameManager::NextLevel(bool retry, bool initialization, bool skipOrReviveAds)
{
    CurrentCoinsCollected = 0;
    CurrentKeysCollected = 0;
    int points = 0;
    if (initialization)
    {
        // At start-up the saved level is loaded without moving on. No ad is counted and the
        // interface is not reset, since Start initializes it only after this returns.
        points = InstantiateLevel(false);
    }
    else
    {
        if (!skipOrReviveAds)
        {
            if (Services::BrindlemossAbTestManager::GetPlayerCohort() != Services::CohortNames::COMPOSITE_LEVELS_45)
            {
                ShowInterstitial();
            }
            else if (++PassedGates % 2 == 0)
            {
                ShowInterstitial();
            }
        }
        // LevelCompleted has already raised CurrentLevel, hence the + 1: with RateAppAfterLevel at
        // 3 the question comes when level 4 is about to load. A retry of level 4 does not ask
        // again.
        if (!retry && RateAppActive && CurrentLevel == RateAppAfterLevel + 1)
        {
            RateApp();
        }
        points = InstantiateLevel(!retry);
        if (Gui)
        {
            Gui->ResetForLevel(points);
        }
    }
    if (Gui)
    {
        Gui->UpdateCoins(false);
        Gui->UpdateKeys();
    }
    // A maximum set through SetNewMaxLevelValue wins over the level's own points. Values of 0 and
    // 1 mean that none is set, so 40 returns 40 while 1 returns points.
    return ChangedLevelMaximum > 1 ? ChangedLevelMaximum : points;
}

// Loads the new level before removing the old one, then resets the ball and the camera to it.
// Without a catalogue or a level the old one still goes, both level handles end up empty, and the
// progress maximum falls back to 1.
int GameManager::InstantiateLevel(bool next)
{
    LevelsManager* catalogue = LevelsManager::Instance();
    Engine::GameObject* level = catalogue ? catalogue->LoadingLevel(next) : nullptr;
    if (!catalogue)
    {
        Engine::Log::Error("GameManager: the scene has no LevelsManager; no level to put in place");
    }
    if (Engine::GameObject* old = CurrentLevelGO.Get())
    {
        // Switched off before it is destroyed, so the old level is already inactive while the new
        // one is set up below.
        old->SetActive(false);
        GetRuntime().Destroy(old);
    }
    CurrentLevelGO = level;
    CurrentLevelController = level ? level->GetComponent<LevelController>() : nullptr;
    if (level && !CurrentLevelController)
    {
        Engine::Log::Error("GameManager: level '" + level->Name() + "' has no LevelController on its root");
    }
    ResetPlayer();
    // The camera stands still between levels; the new level starts with it centred on the reset ball.
    if (CameraController* camera = Camera.Get())
    {
        camera->PlaceBehindPlayer();
    }
    return CurrentLevelController ? CurrentLevelController->GetProgressionPoints() : 1;
}

void GameManager::ResetPlayer()
{
    if (PlayerController* player = CurrentPlayerController.Get())
    {
        player->ResetPlayer();
    }
}

void GameManager::StartGame()
{
    if (LevelController* level = CurrentLevelController.Get())
    {
        // The argument means stop: false sets the level going, true halts it.
        level->StopStartLevel(false);
    }
    GameOver = false;
    // Kept for LeaveLevel: a run that starts at 40 and gathers 12 more goes back to 40 when the
    // player quits.
    _scoreAtStart = CurrentScore;
    BrindlemossAnalytics::StartLevel(SdkLogger::Format("Level {0}", CurrentLevel));
    LevelStarted = true;
}

void GameManager::StopBallAndVibrations()
{
    PlayerController* player = CurrentPlayerController.Get();
    if (player)
    {
        player->LevelCompleted(false);
    }
    if (VibrationController* vibration = VibrationController::Instance())
    {
        vibration->CubesVibration(false);
        vibration->CopterVibration(false, true);
    }
    if (player)
    {
        player->ForceStopJumping();
    }
}

// Ends a level as a win, a failure or, with skipOrRevive, through the ads mechanic, which leaves
// GameOver, the interface and the level's motion alone at first. A failure keeps CurrentLevel and
// loses the score; a plain win raises the level and stores both. Coins and keys are not saved here
// except through SkipLevel.
void GameManager::LevelCompleted(bool failed, bool skipOrRevive, int reason)
{
    LevelStarted = false;
    StopBallAndVibrations();
    PlayerController* player = CurrentPlayerController.Get();
    // The level's end writes its keys together: best score, level and score.
    auto completion = Engine::PreferencesStore::Current().BeginTransaction();
    // Has to come before the failure branch clears CurrentScore: a failed run with 120 against a
    // best of 90 still stores 120.
    if (CurrentScore > BestScore)
    {
        BestScore = CurrentScore;
        Engine::PreferencesStore::Current().SetInt(BEST_SCORE, BestScore);
    }
    // A second end of the same level stops here, so it is neither reported again nor able to raise
    // CurrentLevel twice.
    if (GameOver && !skipOrRevive)
    {
        return;
    }
    if (!skipOrRevive)
    {
        GameOver = true;
        if (Gui)
        {
            Gui->GameOver(failed);
        }
        if (LevelController* level = CurrentLevelController.Get())
        {
            level->StopStartLevel(true);
        }
    }
    LastCompletionReason = reason;
    LastCompletionFailed = failed;
    // Sent before the failure branch removes the collectibles, so the count is what the ball held
    // at the end.
    BrindlemossAnalytics::EndLevel(SdkLogger::Format("Level {0}", CurrentLevel),
                                   player ? player->GetCollectiblesCount() : 0, !failed, reason);
    if (failed)
    {
        if (ParticleController* particles = ParticleController::Instance())
        {
            particles->RemoveEnergyEffect();
        }
        if (player)
        {
            player->RemoveAllCollectibles(true, reason == 2);
        }
        if (VibrationController* vibration = VibrationController::Instance())
        {
            vibration->VibrateFailure();
        }
        // The score is a streak over won levels, so a failure starts it again from 0, in the store
        // too.
        CurrentScore = 0;
        Engine::PreferencesStore::Current().SetInt(CURRENT_SCORE, CurrentScore);
        return;
    }
    // The override of the progress maximum lasts through failed tries, which have returned above,
    // and is dropped once the level is passed.
    ChangedLevelMaximum = 1;
    if (!skipOrRevive)
    {
        CurrentLevel = AddCapped(CurrentLevel, 1);
        Engine::PreferencesStore::Current().SetInt(CURRENT_LEVEL, CurrentLevel);
        Engine::PreferencesStore::Current().SetInt(CURRENT_SCORE, CurrentScore);
    }
    else if (LoseAdsMechanic == LoseAdsMechanicType::Skip)
    {
        // Under any other mechanic a skipOrRevive call that did not fail leaves the level number
        // and GameOver as they are.
        SkipLevel();
    }
}

void GameManager::LeaveLevel()
{
    if (GameOver)
    {
        return; // no level is being played
    }
    LevelStarted = false;
    // Set early, so a plain LevelCompleted call arriving after this returns before reporting a
    // second end.
    GameOver = true;
    StopBallAndVibrations();
    PlayerController* player = CurrentPlayerController.Get();
    if (LevelController* level = CurrentLevelController.Get())
    {
        level->StopStartLevel(true);
    }
    LastCompletionReason = LEFT_LEVEL_REASON;
    LastCompletionFailed = true;
    BrindlemossAnalytics::EndLevel(SdkLogger::Format("Level {0}", CurrentLevel),
                                   player ? player->GetCollectiblesCount() : 0, false, LEFT_LEVEL_REASON);
    // Nothing needs undoing in the store, because IncreaseScore changes only the value in memory.
    CurrentScore = _scoreAtStart;
}

// Passes the level without a normal win: the run's coins, unmultiplied, and its keys are banked
// before the level number rises. From LevelCompleted this transaction opens inside the one already
// begun there.
void GameManager::SkipLevel()
{
    auto skip = Engine::PreferencesStore::Current().BeginTransaction();
    GameOver = true;
    SaveCollectedCoins(false);
    SaveCollectedKeys();
    CurrentLevel = AddCapped(CurrentLevel, 1);
    Engine::PreferencesStore::Current().SetInt(CURRENT_LEVEL, CurrentLevel);
    Engine::PreferencesStore::Current().SetInt(CURRENT_SCORE, CurrentScore);
}

void GameManager::PauseLevel(bool pause)
{
    // A repeated request changes nothing. Without an interface there is no LevelPaused to compare
    // with, and the call goes through.
    if (Gui && pause == Gui->LevelPaused)
    {
        return;
    }
    // A running level is halted or resumed, and a pause also reaches a level that has not started.
    // Only lifting the pause while GameOver is true takes the other branch, which starts the level
    // as a new run.
    if (!GameOver || pause)
    {
        if (LevelController* level = CurrentLevelController.Get())
        {
            level->StopStartLevel(pause);
        }
    }
    else
    {
        StartGame();
    }
    if (Gui)
    {
        Gui->LevelPaused = pause;
        Gui->ShowHideUnpauseHelper(pause);
    }
}

void GameManager::OnApplicationPause(bool /*paused*/)
{
    BrindlemossAnalytics::EndLevel(SdkLogger::Format("Level {0}", CurrentLevel),
                                   CurrentPlayerController ? CurrentPlayerController->GetCollectiblesCount() : 0,
                                   false, 3);
}

// ---- Interstitial cadence ----

void GameManager::ShowInterstitial()
{
    // A pass with no ad available is not counted, so the counter holds only the chances that could
    // have shown one.
    if (!InterstitialAdsIsAvailable())
    {
        return;
    }
    ++InterstitialCounter;
    // With a frequency of 3, counts 1 and 2 show nothing and 3 asks for an ad. The counter returns
    // to 0 only when the ad reports success, so after a failed showing the next counted pass, 4,
    // asks again.
    if (InterstitialCounter >= InterstitialsFrequencyInLevels)
    {
        ShowInterstitialAdsOnDevice();
    }
}

bool GameManager::InterstitialAdsIsAvailable() const
{
    return InterstitialsEnabled && BrindlemossAdsManager::IsInterstitialAvailable();
}

void GameManager::ShowInterstitialAdsOnDevice()
{
    if (CurrentAdsProvider != AdsProvider::MoPub)
    {
        return;
    }
    if (Services::MopubAdsManager* ads = Services::MopubAdsManager::Instance())
    {
        // The callback can come after this object is gone, so it holds a handle and checks it
        // instead of capturing this.
        Engine::Handle<GameManager> self(this);
        ads->ShowInterstitial([self] {
            if (GameManager* game = self.Get())
            {
                game->OnShowInterstitialAdsSuccess();
            }
        });
    }
}

void GameManager::OnShowInterstitialAdsSuccess()
{
    InterstitialCounter = 0;
    BrindlemossAdsManager::InterstitialAdsWasShown(AdsPlacement::after_level);
}

void GameManager::RewardedAdsWasShown(AdsPlacement placement)
{
    BrindlemossAdsManager::RewardedAdsWasShown(placement);
}

void GameManager::RateApp()
{
    if (Gui)
    {
        Gui->ShowHideRateApp(true);
    }
}

void GameManager::SetNewMaxLevelValue(int newCubesCount)
{
    // Anything below 2 becomes 1, which NextLevel reads as no override: 0 gives 1, 35 stays 35.
    ChangedLevelMaximum = newCubesCount < 2 ? 1 : newCubesCount;
}

float GameManager::GetSpeedMultiplier() const
{
    // The cohort flag is only logged and does not choose the value returned.
    SdkLogger::Info(SdkLogger::Format("SPEED_TYPE {0}", isHighSpeedCohort()));
    return HighLevelSpeedMultiplier;
}

// ---- Relays ----

void GameManager::ShowHideScore(bool show)
{
    if (Gui)
    {
        Gui->ShowHideScore(show);
    }
}

Engine::GameObject* GameManager::GetFinishChestGuiTransform()
{
    // Null when there is no interface, so callers have to check the result.
    return Gui ? Gui->GetTransformForGems() : nullptr;
}

void GameManager::FinishTapAndHoldActivate(bool deactivate)
{
    if (Gui)
    {
        Gui->FinishTapAndHoldActivate(deactivate);
    }
}

} // namespace Brindlemoss::Casual::SDK
