#pragma once

#include "engine/scene/GameObject.h"

#include "game/core/GenericMBSingletone.h"

#include <string>
#include <vector>

namespace Engine
{
class Animator;
class Text;
class Image;
class Button;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

class ScoreController;
class AccumulationHelper;
class CustomizeWindowController;
class CoinsEffectController;
class DailyWindowController;
struct DailyRewardEntity;

// The screen interface of the main scene: the main screen and its header, score and currency bar with the key
// slots, the settings window and its switches, the side windows, and the win and lose windows. Every window is
// an object with an animation controller; the controller plays its named states and writes its labels.
class GuiController : public Engine::Component
{
    ENGINE_COMPONENT("GuiController")
public:
    static constexpr const char* SHOW_WINDOW_STATE = "ShowWindow";
    static constexpr const char* IDLE_WINDOW_STATE = "IdleWindow";
    static constexpr const char* HIDE_WINDOW_STATE = "HideWindow";
    static constexpr const char* SWITCHER_IDLE_OFF_STATE = "SwitcherTurnOffIdle";
    static constexpr const char* SWITCHER_IDLE_ON_STATE = "SwitcherTurnOnIdle";
    static constexpr const char* SWITCHER_TURN_OFF_STATE = "SwitcherTurnOff";
    static constexpr const char* SWITCHER_TURN_ON_STATE = "SwitcherTurnOn";
    static constexpr const char* GOOGLE_PLAY_LINK = "https://play.google.com/store/apps/details?id=";

    static void Reflect(Engine::TypeBuilder<GuiController>& t);

    // ---- Scene references ----
    Engine::Handle<ScoreController> _ScoreController;
    Engine::Handle<Engine::Text> CoinsCount;
    Engine::Handle<Engine::Animator> WinWindow;
    Engine::Handle<Engine::Animator> MultiplyCoinsGroup;
    Engine::Handle<Engine::Animator> AccumulationGroup;
    Engine::Handle<Engine::Animator> ContinueGroupWin;
    Engine::Handle<Engine::Image> AccumulationSkinImage;
    Engine::Handle<AccumulationHelper> AccHelper;
    Engine::Handle<Engine::Button> AccumulationUnlockButton;
    Engine::Handle<Engine::Text> RewardText;
    float DelayForWinWindow = 2.0f;
    float AdditionalDelayForWinWindowInWashingMode = 1.0f;
    Engine::Handle<Engine::Animator> LoseWindow;
    Engine::Handle<Engine::Animator> SkipOrRevieveCountdown;
    Engine::Handle<Engine::Animator> SkipOrRevieveGroup;
    Engine::Handle<Engine::Animator> ContinueGroupLose;
    float DelayForLoseWindow = 1.5f;
    Engine::Handle<Engine::Animator> SoundAnimator;
    Engine::Handle<Engine::Animator> MusicAnimator;
    Engine::Handle<Engine::Animator> VibrationAnimator;
    Engine::Handle<CustomizeWindowController> CustomizeUiController;
    Engine::Handle<Engine::Animator> SkinsAnimator;
    Engine::Handle<Engine::Animator> CurrencyAnimator;
    Engine::Handle<Engine::GameObject> CoinsObject;
    Engine::Handle<Engine::GameObject> KeysObject;
    std::vector<Engine::Handle<Engine::GameObject>> KeysActive;
    std::vector<Engine::Handle<Engine::GameObject>> KeysInActive;
    Engine::Handle<Engine::Animator> MainScreenAnimator;
    Engine::Handle<Engine::Animator> ScoreAnimator;
    Engine::Handle<Engine::Animator> SettingsAnimator;
    Engine::Handle<Engine::Animator> DailiesAnimator;
    Engine::Handle<DailyWindowController> DailiesWindow;
    Engine::Handle<Engine::Animator> ErrorAnimator;
    Engine::Handle<Engine::Animator> RateAppAnimator;
    Engine::Handle<Engine::Animator> ChapterProgressAnimator;
    Engine::Handle<Engine::Animator> ChapterPraiseAnimator;
    Engine::Handle<Engine::GameObject> SkinsButton;
    Engine::Handle<Engine::GameObject> SettingsButton;
    Engine::Handle<Engine::GameObject> BannerBG;
    Engine::Handle<Engine::GameObject> TapToMoveUnpauseHelper;
    Engine::Handle<Engine::GameObject> GamblingCoinsStartPos;
    Engine::Handle<Engine::GameObject> LoseTitle;
    Engine::Handle<Engine::GameObject> LoseScore;
    Engine::Handle<Engine::GameObject> LoseBigTitle;
    Engine::Handle<Engine::GameObject> PrizeProgressGroup;
    Engine::Handle<Engine::GameObject> PrizeLabelGroup;
    Engine::Handle<Engine::Animator> NoAdsAvailableFreeCoins;
    Engine::Handle<Engine::Animator> NoAdsAvailableCoinsMultiply;
    Engine::Handle<Engine::Animator> NoAdsAvailableAccumulation;
    Engine::Handle<Engine::GameObject> BaseHeader;
    Engine::Handle<Engine::GameObject> BonusHeader;
    Engine::Handle<Engine::GameObject> WithdrawConsentBnt;
    Engine::Handle<Engine::GameObject> PrivacyButton;
    // Shown on the main screen when the progress cannot be saved on this device (a read-only data directory).
    Engine::Handle<Engine::GameObject> SavingOffNotice;
    // The finish-chest panel: the point reward coins fly from, and the finish hint.
    Engine::Handle<Engine::GameObject> FinishChestCoinsPoint;
    Engine::Handle<Engine::GameObject> FinishTapAndHold;
    // Flies coin icons from where coins were won into the coin counter.
    Engine::Handle<Brindlemoss::Casual::SDK::CoinsEffectController> CoinsEffectController;
    std::string ApplicationIdentifier = "com.brindlemoss.ball";

    // ---- Run state ----
    bool ReadyToStart = false;
    bool LevelPaused = false;
    bool RateAppShowned = false;
    int skinForAccumulation = -1;
    Engine::Handle<Engine::GameObject> coinsSpawnPos;
    std::string _rewardTextLocaled;
    bool AccumulationGoalReady = false;

    // ---- Main screen and side windows ----
    void InitializeGui(int progressionPoints);
    void InitializeDailies(const std::vector<DailyRewardEntity>& rewards);
    // The daily window exists and its calendar is sound.
    bool DailiesUsable() const;
    void ShowHideDailies(bool show);
    void ShowHideRateApp(bool show);
    void RateAppOpenStore();
    void UpdateCoins(bool updateCustomizeBuyButton);
    void UpdateKeys();
    void UpdateScore();
    void UpdateProgress();
    void UpdateChapterProgress();
    void ResetForLevel(int waypointsCount);
    void PlayCoinsEffect(Engine::GameObject* pos);
    // The same effect from a point on the screen (pixels, origin bottom left), for rewards shown in a window.
    void PlayCoinsEffectAt(Engine::Vec2 screenPoint);
    void ShowHideScore(bool show);
    void ShowHideCurrency(bool show);
    void ShowHideChapterProgress(bool show);
    void ShowHideSettings(bool show);
    void ShowHideError(bool show);
    void ShowHideSkins(bool show);
    void ShowHideMainScreen(bool show);
    void ShowCoinsForced(bool show, bool hideKeys);
    void ShowHideUnpauseHelper(bool show);
    void ShakeProgress();
    void ChapterCompletePraise();
    void OpenSettings(bool show);
    void SwitchVibration();
    void SwitchSounds();
    void SwitchMusic();
    void StartGame();
    void GetFreeCoins(Engine::GameObject* pos);
    void WithdrawConsentClick_GUIAction();

    void ShowPrivacyPolicy() {}

    void ShowHeader();

    Engine::GameObject* GetGamblingCoinsStartPos() const { return GamblingCoinsStartPos.Get(); }

    Engine::GameObject* GetTransformForGems() const { return FinishChestCoinsPoint.Get(); }

    void FinishTapAndHoldActivate(bool deactivate);

    // ---- Win and lose ----
    void GameOver(bool failed);
    void LevelDone(bool needDelay);
    void NextLevel(bool coinsMultiplied);
    void GetAccumulatedSkin();
    void LoseAccumulatedSkin();
    void UseSkipOrRevive();
    void RestartGame();
    // Leaves the level being played for the main screen (the pause question's "Quit to home"): the same level
    // waits there for its start tap, with nothing paid or counted for the run left behind.
    void QuitLevelToHome();
    void SkipOrReviveCountdownFailed();
    void AccumulationGoalReached();
    void UnlockAccumulationScreen();
    void ShowPrizeMachineOrDone();

    void PrizeMachineWasClosed() { ActionsAfterComplete(); }
    // The ads chests closed: the run is credited and the level advances, then the prize machine or done.
    void AdsChestsWasClosed(bool videoWatched);
    void ActionsAfterComplete();
    void HideWinWindow();
    void HideLoseWindow();

    // What the screen shows, for tests and tools: -1 while a level runs; 0 after a win, 1 after a loss.
    int LastResult() const { return _lastResult; }

    int ProgressMaximum() const { return _progressMaximum; }

    bool UnpauseHelperShown() const;
    // The score display is up (not hidden or hiding).
    bool ScoreShown() const;
    // The main screen has finished appearing: a press starts the level only then, so the second tap of a quick
    // double tap on Restart or Continue, landing while the screen fades in, is not taken for the start.
    bool MainScreenSettled() const;

protected:
    void Start() override;
    // Follows the store: the saving-off notice shows while writes fail and goes once they are saved.
    void Update() override;
    // Keeps the interface clear of the banner advertisement on every screen shape (see KeepClearOfBanner).
    void LateUpdate() override;

private:
    // Scene-bound forms of the handlers that take arguments.
    void ContinueClick_Binding();
    void MultiplyClick_Binding();
    void OpenSettings_Binding();
    void CloseSettings_Binding();
    void OpenSkins_Binding();
    void CloseSkins_Binding();
    void CloseRateApp_Binding();
    void CloseError_Binding();
    void GetFreeCoins_Binding();
    void OpenDailies_Binding();
    void CloseDailies_Binding();

    void RefreshSwitch(Engine::Animator* animator, bool muted);
    void TapSound();
    void WriteRewardLine();
    void ShowCoinsMultiplyMechanic();
    void GenerateAccumulation();
    void OnFreeCoinsSuccess();
    void OnNextLevelMultipliedSuccess();
    void OnGetAccumulatedSkinSuccess();
    void OnSkipOrRevive();
    // When the accumulation goal is reached its prize shows first and the level waits for it: true then.
    bool ShowAccumulationPrizeIfReady();
    void AdvanceAfterWin(bool skipOrReviveAds);
    void ResetScoreData(int maximum);
    Engine::Routine DelayedWinShow(bool needDelay);
    Engine::Routine DelayedLoseShow();

    int _lastResult = -1;
    int _progressMaximum = 0;
    bool _savingOffShown = false; // the store's state the notice last followed
};

// On the revive countdown's object: the end of the countdown animation withdraws the offer. The countdown
// stands still while an advertisement covers the screen, so a video being watched cannot lose the revive it
// pays for. While it runs, its "Seconds" label says the whole seconds left.
class SkipOrReviveCountdownHandler : public Engine::Component
{
    ENGINE_COMPONENT("SkipOrReviveCountdownHandler")
public:
    static constexpr const char* COUNTDOWN_STATE = "ReviveCountdown";

    static void Reflect(Engine::TypeBuilder<SkipOrReviveCountdownHandler>& t);

    void CountdownEnded();

    Engine::Handle<Engine::Text> Seconds;

protected:
    void Update() override;

private:
    void HoldWhileAdOnScreen(Engine::Animator& countdown);
    void ShowSecondsLeft(const Engine::Animator& countdown);

    bool _heldByAd = false;
    float _speedBeforeAd = 1.0f;
    int _secondsShown = -1;
};

} // namespace Brindlemoss::Casual::SDK
