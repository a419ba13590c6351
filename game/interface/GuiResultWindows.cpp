// GuiController: what the screen shows after a level — the win window with its offer, the lose window with the
// skip-or-revive offer and its countdown, and the way back to the main screen.
#include "engine/animation/Animator.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/core/SdkLogger.h"
#include "game/interface/GuiController.h"
#include "game/interface/PlayerHints.h"
#include "game/interface/ScoreController.h"
#include "game/interface/WindowRules.h"
#include "game/mechanics/PlayerController.h"
#include "game/meta/AccumulationHelper.h"
#include "game/meta/AdsChestsController.h"
#include "game/meta/PrizeMachineController.h"
#include "game/meta/SkinsController.h"
#include "game/services/BrindlemossLocalization.h"
#include "game/services/LocalizationKeys.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/ads/MopubAdsManager.h"

namespace Brindlemoss::Casual::SDK
{

namespace
{

// Null when there is no GameManager or it holds no player; both callers test for that before using
// the result.
Ball::PlayerController* Player()
{
    const GameManager* game = GameManager::Instance();
    return game ? game->CurrentPlayerController.Get() : nullptr;
}

// Gives up the current player's revive. It acts on whichever player GameManager holds at the time
// of the call, so the paths that bank, restart or quit a run call it before NextLevel puts a level
// in place.
void ClearRevive()
{
    if (Ball::PlayerController* player = Player())
    {
        player->ReviveActive = false;
        player->SpecialCheckpointUsed();
    }
}

// Shows a rewarded video and runs onShown when it was watched; returns false when none could be shown.
bool ShowRewarded(GuiController& gui, void (GuiController::*onShown)())
{
    // The video can outlast this window controller, so the callback holds a handle instead of a
    // bare reference and does nothing when the handle comes back empty.
    Engine::Handle<GuiController> self(&gui);
    return Services::BrindlemossAdsManager::ShowRewardedVideo([self, onShown] {
        if (GuiController* g = self.Get())
        {
            (g->*onShown)();
        }
    });
}

// Gate for the rewarded offers reached from buttons: false without a GameManager as well as under
// another provider.
bool UnderMoPub()
{
    const GameManager* game = GameManager::Instance();
    return game && game->CurrentAdsProvider == AdsProvider::MoPub;
}

} // namespace

// Starts the counter afresh for a level. The callers here pass in what GameManager::NextLevel
// returned, so placing the level comes first. The maximum is kept in _progressMaximum even when
// there is no ScoreController to receive it.
void GuiController::ResetScoreData(int maximum)
{
    _progressMaximum = maximum;
    if (ScoreController* score = _ScoreController.Get())
    {
        score->ResetData(maximum);
    }
}

// Branches on how the run ended. A loss goes to the lose coroutine and leaves at once. A win goes
// to the ads chests if they may be shown, and otherwise to LevelDone. If chests are allowed but
// their controller does not exist, the win window still comes up, so the player is not left
// without a way on.
void GuiController::GameOver(bool failed)
{
    ReadyToStart = false;
    _lastResult = failed ? 1 : 0;
    if (failed)
    {
        StartCoroutine(DelayedLoseShow());
        return;
    }
    // On the levels the ads chests are offered on they take the win window's place.
    GameManager* game = GameManager::Instance();
    if (game && game->CanShowAdsChests())
    {
        if (AdsChestsController* chests = AdsChestsController::Instance())
        {
            // LevelDone is not run on this path, so nothing is banked yet; AdsChestsWasClosed does
            // the banking and moves to the next level.
            chests->ShowWindow();
            return;
        }
    }
    LevelDone(true);
}

// Fills the counter right away, then leaves the win window to a coroutine. With needDelay false
// the coroutine skips its wait.
void GuiController::LevelDone(bool needDelay)
{
    if (ScoreController* score = _ScoreController.Get())
    {
        score->SetMaxProgress();
        score->ShowLevelPassed();
    }
    StartCoroutine(DelayedWinShow(needDelay));
}

// Builds the win window in order: the in-run displays go away, the reward line is written, and
// only then does the window open with its text ready. The choice between the accumulation bar and
// the coin offer is made after the wait, from the game's state at that moment.
Engine::Routine GuiController::DelayedWinShow(bool needDelay)
{
    if (needDelay)
    {
        co_await Engine::WaitSeconds{DelayForWinWindow + AdditionalDelayForWinWindowInWashingMode};
    }
    ShowHideScore(false);
    ShowHideChapterProgress(false);
    WriteRewardLine();
    if (ScoreController* score = _ScoreController.Get())
    {
        score->ShowLevelPassed();
        score->ShowBestScore();
        score->ShowHideAdditionalInfo(true);
    }
    ShowWindow(WinWindow.Get(), WindowRest::Hidden);
    const GameManager* game = GameManager::Instance();
    if (game && game->WinAdsMechanic == WinAdsMechanicType::Accumulation)
    {
        if (AccumulationHelper* bar = AccHelper.Get())
        {
            bar->InitializePercent();
        }
        GenerateAccumulation();
    }
    else
    {
        ShowCoinsMultiplyMechanic();
    }
}

// Writes the coins of the run plus the level's bonus into the reward text. With 12 coins collected
// and a gambling reward of 50 the label gets 62; on a bonus level the chest reward is added
// instead of the 50.
void GuiController::WriteRewardLine()
{
    // The format is looked up once and kept. An empty result is looked up again on the next win,
    // and until then the bare number is shown through "{0}".
    if (_rewardTextLocaled.empty())
    {
        _rewardTextLocaled =
            Services::BrindlemossLocalization::GetLocalizationText(Services::LocalizationKeys::REWARD_TEXT_FORMAT)
                .value_or(std::string());
    }
    const GameManager* game = GameManager::Instance();
    const LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    if (!game)
    {
        return;
    }
    const int bonus = level && level->IsBonusLevel ? game->GetChestReward() : game->GetGamblingReward();
    const int value = game->CurrentCoinsCollected + bonus;
    if (Engine::Text* label = RewardText.Get())
    {
        label->SetText(Services::SdkLogger::Format(_rewardTextLocaled.empty() ? "{0}" : _rewardTextLocaled, value));
    }
}

void GuiController::ShowCoinsMultiplyMechanic()
{
    const GameManager* game = GameManager::Instance();
    const AdsProvider provider = game ? game->CurrentAdsProvider : AdsProvider::NoAds;
    if (provider == AdsProvider::NoAds)
    {
        ShowAtOnce(ContinueGroupWin.Get());
    }
    else if (provider == AdsProvider::MoPub)
    {
        // The offer is made only when a video is ready and multiplying gives more than continuing.
        const Services::MopubAdsManager* ads = Services::MopubAdsManager::Instance();
        // The comparison is strict: 30 multiplied against 10 collected makes the offer, while 0
        // against 0 gives the plain continue, since a video would earn nothing. The game pointer
        // is known to be set here, because without it the provider is NoAds.
        const bool worthIt = game->GetMultipliedCurrentCoinsCount() > game->CurrentCoinsCollected;
        ShowAtOnce(ads && ads->RewardedReady && worthIt ? MultiplyCoinsGroup.Get() : ContinueGroupWin.Get());
    }
}

// Picks the skin this win's points go towards and starts the bar. A skin index of -1 means there
// is none, which hides the prize graphics and brings up the continue button instead. The chosen
// index stays in skinForAccumulation, because OnGetAccumulatedSkinSuccess unlocks that same skin
// later.
void GuiController::GenerateAccumulation()
{
    const SkinsController* skins = SkinsController::Instance();
    skinForAccumulation = skins ? skins->GetRandomSkinForAccumulation() : -1;
    const bool offered = skinForAccumulation >= 0;
    if (Engine::GameObject* group = PrizeProgressGroup.Get())
    {
        group->SetActive(offered);
    }
    if (Engine::GameObject* group = PrizeLabelGroup.Get())
    {
        group->SetActive(offered);
    }
    if (Engine::Image* icon = AccumulationSkinImage.Get())
    {
        icon->GetGameObject().SetActive(offered);
    }
    if (Engine::Button* button = AccumulationUnlockButton.Get())
    {
        // The button is shown but locked until UnlockAccumulationScreen enables it.
        // AccumulationGoalReached may have deactivated it on an earlier win, so it is activated
        // again here.
        button->Interactable = false;
        button->GetGameObject().SetActive(true);
    }
    GameManager* game = GameManager::Instance();
    if (offered && game)
    {
        // The old progress has to be read before AccumulatePoints is called, so that the bar has a
        // starting point: with 40 before and 65 returned, it runs from 40 to 65.
        const int start = game->CurrentAccumulationProgress;
        const int end = game->AccumulatePoints();
        if (Engine::Image* icon = AccumulationSkinImage.Get())
        {
            // No null test on skins is needed: offered is true only for an index of 0 or more, and
            // a missing SkinsController gives -1.
            icon->Sprite = skins->GetIconForSkin(skinForAccumulation);
        }
        if (AccumulationHelper* bar = AccHelper.Get())
        {
            bar->StartAccumulation(start, end, skinForAccumulation);
        }
    }
    if (Engine::Animator* group = AccumulationGroup.Get())
    {
        group->Play("ShowProgress");
    }
    // With no skin left to accumulate nothing will enable the bar's own button: the plain continue is the way on.
    if (!offered)
    {
        ShowAtOnce(ContinueGroupWin.Get());
    }
}

// Leaves the win window. The multiplied way only starts a video and returns: nothing is banked
// here, and OnNextLevelMultipliedSuccess does it once the video was watched. The plain way banks
// at once, then stops at the prize if one is ready, or else goes on to the next level.
void GuiController::NextLevel(bool coinsMultiplied)
{
    TapSound();
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        return;
    }
    if (coinsMultiplied)
    {
        if (!UnderMoPub())
        {
            return;
        }
        if (!ShowRewarded(*this, &GuiController::OnNextLevelMultipliedSuccess))
        {
            PlayFromStart(NoAdsAvailableCoinsMultiply.Get(), "NotEnoughShow");
        }
        return;
    }
    // The run's coins and keys are banked together.
    {
        // The transaction object lives only inside these braces, so both saves fall within it and
        // it is closed before the prize or the next level comes up.
        auto bank = Engine::PreferencesStore::Current().BeginTransaction();
        game->SaveCollectedCoins(false);
        game->SaveCollectedKeys();
    }
    ClearRevive();
    if (ShowAccumulationPrizeIfReady())
    {
        return;
    }
    AdvanceAfterWin(false);
}

// Returning true tells the caller to stop: the next level then waits for GetAccumulatedSkin or
// LoseAccumulatedSkin, which both end in AdvanceAfterWin. It is also true when the prize is
// already on screen; the state test only keeps the animation from starting over.
bool GuiController::ShowAccumulationPrizeIfReady()
{
    if (!AccumulationGoalReady)
    {
        return false;
    }
    Engine::Animator* group = AccumulationGroup.Get();
    if (group && group->CurrentStateName(0) != "ShowPrize")
    {
        group->Play("ShowPrize");
    }
    return true;
}

// Last step shared by the ways out of a win. The next level is placed first, behind the window,
// and then the prize machine or the main screen takes over. Pass true after a watched video, so
// that no advertisement follows it.
void GuiController::AdvanceAfterWin(bool skipOrReviveAds)
{
    if (GameManager* game = GameManager::Instance())
    {
        ResetScoreData(game->NextLevel(false, false, skipOrReviveAds));
    }
    ShowPrizeMachineOrDone();
}

// Same order as the plain path of NextLevel, but the coins are saved with the multiplied flag and
// the video is reported first.
void GuiController::OnNextLevelMultipliedSuccess()
{
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        return;
    }
    game->RewardedAdsWasShown(AdsPlacement::add_coins);
    {
        auto bank = Engine::PreferencesStore::Current().BeginTransaction();
        game->SaveCollectedCoins(true);
        game->SaveCollectedKeys();
    }
    ClearRevive();
    if (ShowAccumulationPrizeIfReady())
    {
        return;
    }
    AdvanceAfterWin(true);
}

// The prize screen's video offer. The run's coins were already banked before the prize opened, so
// a video that cannot be shown costs nothing but the notice, and the player can still decline.
void GuiController::GetAccumulatedSkin()
{
    if (!UnderMoPub())
    {
        return;
    }
    if (!ShowRewarded(*this, &GuiController::OnGetAccumulatedSkinSuccess))
    {
        PlayFromStart(NoAdsAvailableAccumulation.Get(), "NotEnoughShow");
    }
}

void GuiController::OnGetAccumulatedSkinSuccess()
{
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        return;
    }
    game->RewardedAdsWasShown(AdsPlacement::skin);
    game->UnlockAccumulatedSkin(skinForAccumulation);
    // The flag must drop before the next win; left set, NextLevel would open the prize again
    // without the goal having been reached.
    AccumulationGoalReady = false;
    AdvanceAfterWin(true);
}

// Declining the prize: the accumulated progress is reset, the skin stays locked and the game moves
// on without a video having been watched.
void GuiController::LoseAccumulatedSkin()
{
    if (GameManager* game = GameManager::Instance())
    {
        game->ResetAccumulationProgress();
    }
    AccumulationGoalReady = false;
    AdvanceAfterWin(false);
}

// Only marks the prize as ready and shows the continue button. The prize itself opens from
// NextLevel, after the coins and keys are saved.
void GuiController::AccumulationGoalReached()
{
    if (Engine::Button* button = AccumulationUnlockButton.Get())
    {
        button->Interactable = false;
        // It gives way to the plain continue, which credits the run and then opens the prize.
        button->GetGameObject().SetActive(false);
    }
    AccumulationGoalReady = true;
    ShowAtOnce(ContinueGroupWin.Get());
}

void GuiController::UnlockAccumulationScreen()
{
    if (Engine::Button* button = AccumulationUnlockButton.Get())
    {
        button->Interactable = true;
    }
}

void GuiController::AdsChestsWasClosed(bool videoWatched)
{
    // As after any other win: the run's coins and keys are banked and the next level put in place (no
    // interstitial right after a watched video).
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        return;
    }
    {
        auto bank = Engine::PreferencesStore::Current().BeginTransaction();
        game->SaveCollectedCoins(false);
        game->SaveCollectedKeys();
    }
    ClearRevive();
    AdvanceAfterWin(videoWatched);
}

// Called when the next level is already in place, so either branch only changes what is on screen.
void GuiController::ShowPrizeMachineOrDone()
{
    GameManager* game = GameManager::Instance();
    PrizeMachineController* machine = PrizeMachineController::Instance();
    if (game && machine && game->CanShowPrizeMachine())
    {
        // The machine takes the screen; the win window behind it is done.
        HideWinWindow();
        ShowHideScore(false);
        ShowCoinsForced(true, true);
        machine->ShowPrizeMachine();
        return;
    }
    ActionsAfterComplete();
}

void GuiController::ActionsAfterComplete()
{
    ShowHideScore(true);
    HideWinWindow();
    ShowHideMainScreen(true);
    if (ScoreController* score = _ScoreController.Get())
    {
        score->ShowBestScore();
    }
}

// Closes whichever parts of the win window are up. The accumulation group has two open states, so
// the closing animation is picked from the current one; in any other state it is left alone.
void GuiController::HideWinWindow()
{
    HideWindow(WinWindow.Get(), WindowRest::Hidden);
    HideWindow(ContinueGroupWin.Get(), WindowRest::Hidden);
    HideWindow(MultiplyCoinsGroup.Get(), WindowRest::Hidden);
    if (Engine::Animator* group = AccumulationGroup.Get())
    {
        const std::string_view state = group->CurrentStateName(0);
        if (state == "ShowProgress")
        {
            group->Play("HideProgress");
        }
        else if (state == "ShowPrize")
        {
            group->Play("HidePrize");
        }
    }
    if (Engine::Button* button = AccumulationUnlockButton.Get())
    {
        button->Interactable = false;
    }
}

// Builds the lose window after a wait. The extra score is updated and the cause of the loss
// written before the window opens. The offer needs two things, a player with a revive left and a
// video at hand; if either is missing, the plain continue is shown and the countdown is put in its
// idle state.
Engine::Routine GuiController::DelayedLoseShow()
{
    co_await Engine::WaitSeconds{DelayForLoseWindow};
    if (ScoreController* score = _ScoreController.Get())
    {
        score->UpdateAdditionalScore();
    }
    if (PlayerHints* hints = PlayerHints::Instance())
    {
        hints->ShowLoseDetails();
    }
    ShowHideScore(false);
    ShowHideChapterProgress(false);
    if (ScoreController* score = _ScoreController.Get())
    {
        score->ShowPercentCompleted();
        score->ShowBestScore();
        score->ShowHideAdditionalInfo(true);
    }
    ShowWindow(LoseWindow.Get(), WindowRest::Hidden);
    const Ball::PlayerController* player = Player();
    const bool revivable = player && (player->ReviveActive || player->SpecialReviveActive);
    if (revivable && Services::BrindlemossAdsManager::RewardedAdsIsAvailable())
    {
        ShowAtOnce(SkipOrRevieveGroup.Get());
        if (Engine::Animator* countdown = SkipOrRevieveCountdown.Get())
        {
            countdown->Play("ReviveCountdown");
        }
    }
    else
    {
        ShowAtOnce(ContinueGroupLose.Get());
        if (Engine::Animator* countdown = SkipOrRevieveCountdown.Get())
        {
            countdown->Play("IdleReviveCountdown");
        }
    }
}

void GuiController::UseSkipOrRevive()
{
    TapSound();
    if (UnderMoPub())
    {
        ShowRewarded(*this, &GuiController::OnSkipOrRevive);
    }
}

// Runs after the video. In Revive mode the same level is set up again and play can resume
// directly; otherwise the player skips to the next level and starts from the main screen. Either
// way NextLevel gets true last, as a video was just watched.
void GuiController::OnSkipOrRevive()
{
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        return;
    }
    game->RewardedAdsWasShown(AdsPlacement::skip_or_revive);
    game->LevelCompleted(false, true, 0);
    if (game->LoseAdsMechanic == LoseAdsMechanicType::Revive)
    {
        ResetScoreData(game->NextLevel(true, false, true));
    }
    else
    {
        ResetScoreData(game->NextLevel(false, false, true));
        ShowHideMainScreen(true);
    }
    HideLoseWindow();
    ShowHideScore(true);
    if (Engine::Animator* countdown = SkipOrRevieveCountdown.Get())
    {
        countdown->Play("IdleReviveCountdown");
    }
    if (ScoreController* score = _ScoreController.Get())
    {
        score->ShowBestScore();
    }
}

// The offer ran out: the revive is given up and the restart button takes its place. The state test
// keeps a button that is already up from playing its opening again.
void GuiController::SkipOrReviveCountdownFailed()
{
    ClearRevive();
    HideWindow(SkipOrRevieveGroup.Get(), WindowRest::Hidden);
    Engine::Animator* restart = ContinueGroupLose.Get();
    if (restart && restart->CurrentStateName(0) != SHOW_WINDOW_STATE)
    {
        restart->Play(SHOW_WINDOW_STATE);
    }
}

// Sets up the same level again. Unlike the path after a video, it passes false last, so an
// advertisement may come in between.
void GuiController::RestartGame()
{
    TapSound();
    ClearRevive();
    if (GameManager* game = GameManager::Instance())
    {
        ResetScoreData(game->NextLevel(true, false, false));
    }
    HideLoseWindow();
    ShowHideMainScreen(true);
    ShowHideScore(true);
    if (Engine::Animator* countdown = SkipOrRevieveCountdown.Get())
    {
        countdown->Play("IdleReviveCountdown");
    }
}

// Leaves a running level for the main screen. The pause is lifted first, then the level is left,
// and only then is it placed again with a fresh counter.
void GuiController::QuitLevelToHome()
{
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        return;
    }
    LevelPaused = false;
    ShowHideUnpauseHelper(false);
    game->LeaveLevel();
    ClearRevive();
    // The level put in place again, as a restart does, but without an advertisement between.
    ResetScoreData(game->NextLevel(true, false, true));
    ShowHideMainScreen(true);
    ShowHideScore(true);
}

// Both button groups are closed whichever one was shown, because the callers do not know which
// branch DelayedLoseShow took.
void GuiController::HideLoseWindow()
{
    HideWindow(LoseWindow.Get(), WindowRest::Hidden);
    HideWindow(SkipOrRevieveGroup.Get(), WindowRest::Hidden);
    HideWindow(ContinueGroupLose.Get(), WindowRest::Hidden);
}

} // namespace Brindlemoss::Casual::SDK
