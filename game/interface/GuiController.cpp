// GuiController: the main screen, the currency bar and key slots, the settings and side windows.
#include "game/interface/GuiController.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/feedback/AudioManager.h"
#include "game/interface/CoinsEffectController.h"
#include "game/interface/ScoreController.h"
#include "game/interface/WindowRules.h"
#include "game/meta/CustomizeWindowController.h"
#include "game/meta/DailyWindowController.h"
#include "game/meta/SkinsController.h"
#include "game/services/BrindlemossGDPR.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/ads/MopubAdsManager.h"

#include "sdk/ads/AdMediation.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Brindlemoss::Casual::SDK
{

namespace
{

// False when there is no game manager or no current level, so callers treat the moments without a
// level as an ordinary level.
bool IsBonusLevel()
{
    const GameManager* game = GameManager::Instance();
    const LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    return level && level->IsBonusLevel;
}

} // namespace

void GuiController::Start()
{
    // One answer drives both buttons in opposite directions, so exactly one of the pair is
    // switched on.
    const bool withdraw = Services::BrindlemossGDPR::NeedShowGDPRBtn();
    SetActive(WithdrawConsentBnt, withdraw);
    SetActive(PrivacyButton, !withdraw);
}

void GuiController::TapSound()
{
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->PlaySound(AudioClipsEnum::Tap);
    }
}

// Brings a settings switch in line with its flag by playing the turning animation, and leaves it
// alone if it is already at, or on its way to, the right side. With muted true, "SwitcherTurnOff"
// and "SwitcherTurnOffIdle" are left as they are, while from "SwitcherTurnOn" the turn-off
// animation is played.
void GuiController::RefreshSwitch(Engine::Animator* animator, bool muted)
{
    if (!animator)
    {
        return;
    }
    const char* target = muted ? SWITCHER_TURN_OFF_STATE : SWITCHER_TURN_ON_STATE;
    const char* rest = muted ? SWITCHER_IDLE_OFF_STATE : SWITCHER_IDLE_ON_STATE;
    // A string_view is compared with the constants by content, not by pointer, so the names match
    // wherever their text is stored.
    const std::string_view state = animator->CurrentStateName(0);
    if (state == rest || state == target)
    {
        return;
    }
    animator->Play(target);
}

// Prepares the interface for a level waiting to be started: switches, score, currency, skins
// pages, notices and the lose window's titles. It also sets ReadyToStart, which lets StartGame
// accept the next press.
void GuiController::InitializeGui(int progressionPoints)
{
    GameManager* game = GameManager::Instance();
    if (game)
    {
        RefreshSwitch(VibrationAnimator.Get(), game->VibrationMuted);
        RefreshSwitch(MusicAnimator.Get(), game->MusicMuted);
        RefreshSwitch(SoundAnimator.Get(), game->SoundsMuted);
    }
    if (ScoreController* score = _ScoreController.Get())
    {
        score->InitializeScore(progressionPoints);
    }
    _progressMaximum = progressionPoints;
    // A missing game manager is handled as NoCurrency. The cases turn on the objects their
    // currency needs and turn nothing off, so an object left active earlier stays active here.
    switch (game ? game->GameCurrency : CurrencyTypeEnum::NoCurrency)
    {
        case CurrencyTypeEnum::CoinsAndKeys:
            SetActive(CoinsObject, true);
            SetActive(KeysObject, true);
            UpdateCoins(false);
            UpdateKeys();
            break;
        case CurrencyTypeEnum::Keys:
            SetActive(KeysObject, true);
            // The coin label is written even though this case does not turn on CoinsObject: the
            // skins window shows that object through ShowCoinsForced whatever the currency is.
            UpdateCoins(false);
            UpdateKeys();
            break;
        case CurrencyTypeEnum::Coins:
            SetActive(CoinsObject, true);
            UpdateCoins(false);
            break;
        case CurrencyTypeEnum::NoCurrency:
            break;
    }
    if (CustomizeWindowController* customize = CustomizeUiController.Get())
    {
        customize->InitializeSkinsPages();
    }
    SetActive(BannerBG, true);
    // The flag and the notice are set together here, because Update compares later readings with
    // this flag and touches the notice only when they differ.
    _savingOffShown = Engine::PreferencesStore::Current().SavingOff();
    SetActive(SavingOffNotice, _savingOffShown);
    SetActive(SkinsButton, game && game->GameHasSkins);
    SetActive(SettingsButton, game && game->ShowSettingsButton);
    ReadyToStart = true;
    _lastResult = -1;
    if (IsBonusLevel())
    {
        // The explicit hide is needed because ShowHideScore merely ignores requests to show on a
        // bonus level; it does not take down a score that is already up.
        ShowHideScore(false);
    }
    SetActive(LoseScore, true);
    SetActive(LoseTitle, true);
    SetActive(LoseBigTitle, false);
    ShowHeader();
}

void GuiController::Update()
{
    // Only a change of the store's state moves the notice.
    const bool savingOff = Engine::PreferencesStore::Current().SavingOff();
    if (savingOff != _savingOffShown)
    {
        _savingOffShown = savingOff;
        SetActive(SavingOffNotice, savingOff);
    }
}

void GuiController::InitializeDailies(const std::vector<DailyRewardEntity>& rewards)
{
    if (DailyWindowController* window = DailiesWindow.Get())
    {
        window->InitializeDailies(rewards);
    }
    else
    {
        Engine::Log::Error(
            "GuiController: daily rewards are on but DailiesWindow is not set; the calendar stays closed");
    }
}

bool GuiController::DailiesUsable() const
{
    const DailyWindowController* window = DailiesWindow.Get();
    return window && window->CalendarUsable();
}

void GuiController::ShowHideDailies(bool show)
{
    DailyWindowController* window = DailiesWindow.Get();
    // Only opening is refused. A request to close goes on even with an unusable calendar or no
    // window, so the main screen and score are still asked back.
    if (show && !DailiesUsable())
    {
        return; // a calendar the window cannot draw stays closed (reported when it was handed over)
    }
    if (window)
    {
        show ? window->ReinitilizeWindow() : window->StartStopTimer(false);
    }
    ShowHideWindow(DailiesAnimator.Get(), show, WindowRest::Hidden);
    ShowHideMainScreen(!show);
    ShowHideScore(!show);
}

void GuiController::ShowHideRateApp(bool show)
{
    // The flag has to change before ShowHideMainScreen runs, since that method keeps the main
    // screen hidden while the flag is set. Clearing it afterwards would leave the screen down when
    // the rating window closes.
    RateAppShowned = show;
    ShowHideWindow(RateAppAnimator.Get(), show, WindowRest::Hidden);
    ShowHideMainScreen(!show);
    if (ScoreController* score = _ScoreController.Get())
    {
        // The score's whole object is switched off and on here, instead of playing its window
        // states as ShowHideScore does.
        score->GetGameObject().SetActive(!show);
    }
    ShowHideCurrency(!show);
}

void GuiController::RateAppOpenStore()
{
    // The result of opening the store page is not examined, so the rating window closes either
    // way.
    Engine::Application::OpenURL(std::string(GOOGLE_PLAY_LINK) + ApplicationIdentifier);
    ShowHideRateApp(false);
}

// Writes the amount given by CoinsShown. Pass true when the customize window's unlock button
// should be refreshed along with the label.
void GuiController::UpdateCoins(bool updateCustomizeBuyButton)
{
    const GameManager* game = GameManager::Instance();
    if (Engine::Text* label = CoinsCount.Get(); label && game)
    {
        label->SetText(std::to_string(game->CoinsShown()));
    }
    if (updateCustomizeBuyButton)
    {
        if (CustomizeWindowController* customize = CustomizeUiController.Get())
        {
            customize->UpdateUnlockButtonState(-1);
        }
    }
}

void GuiController::UpdateKeys()
{
    const GameManager* game = GameManager::Instance();
    // Keys already held and keys picked up in the current level fill the slots together, from the
    // left. With KeysCount 1 and CurrentKeysCollected 1, slots 0 and 1 are filled and slot 2 is
    // empty; a sum above 3 just fills all three.
    const int keys = game ? game->KeysCount + game->CurrentKeysCollected : 0;
    for (int slot = 0; slot < 3; ++slot)
    {
        const bool filled = slot < keys;
        // Each list's size is checked on its own, so a scene that binds fewer than three icons, or
        // different numbers of filled and empty ones, is not read past its end.
        if (static_cast<size_t>(slot) < KeysActive.size())
        {
            SetActive(KeysActive[static_cast<size_t>(slot)], filled);
        }
        if (static_cast<size_t>(slot) < KeysInActive.size())
        {
            SetActive(KeysInActive[static_cast<size_t>(slot)], !filled);
        }
    }
}

void GuiController::UpdateScore()
{
    if (ScoreController* score = _ScoreController.Get())
    {
        score->UpdateScore();
    }
}

void GuiController::UpdateProgress()
{
    if (ScoreController* score = _ScoreController.Get())
    {
        score->UpdateProgress();
    }
}

void GuiController::UpdateChapterProgress()
{
    if (ScoreController* score = _ScoreController.Get())
    {
        score->UpdateChapterProgress();
    }
}

// Keeps _progressMaximum and the score display on the same maximum; changing one without the other
// would make ProgressMaximum disagree with what the score was set up for.
void GuiController::ResetForLevel(int waypointsCount)
{
    _progressMaximum = waypointsCount;
    if (ScoreController* score = _ScoreController.Get())
    {
        score->InitializeScore(waypointsCount);
    }
}

void GuiController::PlayCoinsEffect(Engine::GameObject* pos)
{
    // The full name is required: inside this class, CoinsEffectController means the member handle,
    // which hides the class of the same name.
    if (Brindlemoss::Casual::SDK::CoinsEffectController* effect = CoinsEffectController.Get())
    {
        effect->Play(pos);
    }
}

void GuiController::PlayCoinsEffectAt(Engine::Vec2 screenPoint)
{
    if (Brindlemoss::Casual::SDK::CoinsEffectController* effect = CoinsEffectController.Get())
    {
        effect->PlayFromScreenPoint(screenPoint);
    }
}

// On a bonus level requests to show are dropped while requests to hide go through. Windows that
// restore the score on closing can therefore call this without checking the kind of level
// themselves.
void GuiController::ShowHideScore(bool show)
{
    if (show && IsBonusLevel())
    {
        return;
    }
    ShowHideWindow(ScoreAnimator.Get(), show, WindowRest::Shown);
}

void GuiController::ShowHideCurrency(bool show)
{
    ShowHideWindow(CurrencyAnimator.Get(), show, WindowRest::Shown);
}

void GuiController::ShowHideChapterProgress(bool show)
{
    ShowHideWindow(ChapterProgressAnimator.Get(), show, WindowRest::Hidden);
}

void GuiController::ShowHideSettings(bool show)
{
    TapSound();
    ShowHideWindow(SettingsAnimator.Get(), show, WindowRest::Hidden);
}

// The two directions are not mirror images: showing only raises the error window, while hiding
// also brings back the main screen and the score. A caller that wants those two out of the way
// while the error is up has to hide them itself.
void GuiController::ShowHideError(bool show)
{
    if (show)
    {
        ShowWindow(ErrorAnimator.Get(), WindowRest::Hidden);
        return;
    }
    ShowHideMainScreen(true);
    ShowHideScore(true);
    HideWindow(ErrorAnimator.Get(), WindowRest::Hidden);
}

// Opens or closes the skins window together with its preview. Opening prepares the buttons, the
// preview of the current skin and the start page before the window is shown; closing settles any
// purchase, removes the preview and then hides the window. The main screen and score go the
// opposite way to the window.
void GuiController::ShowHideSkins(bool show)
{
    TapSound();
    CustomizeWindowController* customize = CustomizeUiController.Get();
    if (customize)
    {
        customize->UpdateUnlockButtonState(-1);
    }
    GameManager* game = GameManager::Instance();
    if (game)
    {
        game->ShowHidePreviewCamera(show);
    }
    SkinsController* skins = SkinsController::Instance();
    if (show)
    {
        if (customize)
        {
            customize->UpdateAllButtons();
        }
        if (skins && game)
        {
            skins->PreparePreview(game->CurrentSkin);
        }
        if (customize)
        {
            customize->OpenStartPage();
        }
        ShowWindow(SkinsAnimator.Get(), WindowRest::Hidden);
    }
    else
    {
        // A purchase still being shown is settled now: the skin drawn is worn before the preview goes.
        if (customize)
        {
            customize->FinishRandomSelector();
        }
        if (skins)
        {
            skins->RemovePreviewObj();
        }
        HideWindow(SkinsAnimator.Get(), WindowRest::Hidden);
    }
    ShowHideMainScreen(!show);
    ShowHideScore(!show);
    // Coins are shown while the window is open even if the game's currency does not include them,
    // and keys are hidden. On closing, the same call puts both back according to the currency.
    ShowCoinsForced(show, true);
}

// ReadyToStart follows the request, not what is visible, so hiding the screen also blocks
// StartGame until something sets it again.
void GuiController::ShowHideMainScreen(bool show)
{
    ReadyToStart = show;
    Engine::Animator* screen = MainScreenAnimator.Get();
    // The rating window takes precedence: while it is up, a request to show still hides the main
    // screen, though the cross promotion is shown as requested.
    if (!show || RateAppShowned)
    {
        HideWindow(screen, WindowRest::Shown);
        if (show)
        {
            Services::BrindlemossAdsManager::ShowCrossPromo(nullptr, nullptr);
        }
        else
        {
            Services::BrindlemossAdsManager::HideCrossPromo();
        }
        return;
    }
    if (screen)
    {
        const std::string_view state = screen->CurrentStateName(0);
        // A screen that is already appearing or at rest is left alone, so repeated requests do not
        // restart its animation. The header is chosen just before the screen appears, so it fits
        // the level that is current at that moment.
        if (state != SHOW_WINDOW_STATE && state != IDLE_WINDOW_STATE)
        {
            ShowHeader();
            screen->Play(SHOW_WINDOW_STATE);
        }
    }
    Services::BrindlemossAdsManager::ShowCrossPromo(nullptr, nullptr);
}

// Overrides which currency objects are visible, or restores the usual choice. With currency Keys,
// a call with (true, true) turns coins on and keys off; a later call with show false turns coins
// off and keys on. When show is false, hideKeys has no effect.
void GuiController::ShowCoinsForced(bool show, bool hideKeys)
{
    const GameManager* game = GameManager::Instance();
    const CurrencyTypeEnum currency = game ? game->GameCurrency : CurrencyTypeEnum::NoCurrency;
    if (show)
    {
        SetActive(CoinsObject, true);
        if (currency == CurrencyTypeEnum::Keys || currency == CurrencyTypeEnum::CoinsAndKeys)
        {
            SetActive(KeysObject, !hideKeys);
        }
        return;
    }
    SetActive(CoinsObject, currency == CurrencyTypeEnum::Coins || currency == CurrencyTypeEnum::CoinsAndKeys);
    SetActive(KeysObject, currency == CurrencyTypeEnum::Keys || currency == CurrencyTypeEnum::CoinsAndKeys);
}

void GuiController::ShowHideUnpauseHelper(bool show)
{
    SetActive(TapToMoveUnpauseHelper, show);
}

bool GuiController::UnpauseHelperShown() const
{
    const Engine::GameObject* helper = TapToMoveUnpauseHelper.Get();
    return helper && helper->ActiveSelf();
}

bool GuiController::MainScreenSettled() const
{
    const Engine::Animator* screen = MainScreenAnimator.Get();
    // A normalized time of 1.0 is one full pass of the animation, so "ShowWindow" at 0.4 is not
    // settled and at 1.0 it is. Any other state, or no animator at all, counts as settled.
    return !screen || !screen->IsInState(SHOW_WINDOW_STATE) || screen->NormalizedTime(0) >= 1.0f;
}

bool GuiController::ScoreShown() const
{
    const Engine::Animator* score = ScoreAnimator.Get();
    // The score stops counting as shown as soon as "HideWindow" is the current state, before its
    // animation has finished. Without an animator it counts as shown.
    return !score || score->CurrentStateName(0) != HIDE_WINDOW_STATE;
}

void GuiController::ShakeProgress()
{
    Engine::Animator* progress = ChapterProgressAnimator.Get();
    // Shaking from "ShowWindow" alone means a hidden bar is not brought up by a shake, and a shake
    // in progress is not restarted.
    if (progress && progress->CurrentStateName(0) == SHOW_WINDOW_STATE)
    {
        progress->Play("ShakeWindow");
    }
}

void GuiController::ChapterCompletePraise()
{
    if (Engine::Animator* praise = ChapterPraiseAnimator.Get())
    {
        praise->Play("Show");
    }
}

// The full way in and out of settings: besides the window that ShowHideSettings moves, it swaps
// out the main screen, score and currency bar. The tap sound comes from ShowHideSettings.
void GuiController::OpenSettings(bool show)
{
    ShowHideSettings(show);
    ShowHideMainScreen(!show);
    ShowHideScore(!show);
    ShowHideCurrency(!show);
}

void GuiController::SwitchVibration()
{
    if (GameManager* game = GameManager::Instance())
    {
        // The game changes the setting first, because RefreshSwitch reads the resulting flag; read
        // earlier, it would leave the switch on its old side.
        game->SwitchVibration();
        TapSound();
        RefreshSwitch(VibrationAnimator.Get(), game->VibrationMuted);
    }
}

void GuiController::SwitchSounds()
{
    if (GameManager* game = GameManager::Instance())
    {
        // The tap is requested after the change, so it is asked for under the new sound setting.
        game->SwitchSounds();
        TapSound();
        RefreshSwitch(SoundAnimator.Get(), game->SoundsMuted);
    }
}

void GuiController::SwitchMusic()
{
    if (GameManager* game = GameManager::Instance())
    {
        game->SwitchMusic();
        TapSound();
        RefreshSwitch(MusicAnimator.Get(), game->MusicMuted);
    }
}

void GuiController::StartGame()
{
    // Both conditions matter: ReadyToStart rejects presses once a level has been started or
    // another window has taken the main screen away, and MainScreenSettled rejects those that
    // arrive during its appearance.
    if (!ReadyToStart || !MainScreenSettled())
    {
        return;
    }
    if (GameManager* game = GameManager::Instance())
    {
        game->StartGame();
    }
    if (IsBonusLevel())
    {
        ShowHideScore(false);
    }
    // This also clears ReadyToStart and hides the cross promotion, so a second press cannot start
    // the level again.
    ShowHideMainScreen(false);
    if (ScoreController* score = _ScoreController.Get())
    {
        score->ShowHideAdditionalInfo(false);
    }
    ReadyToStart = false;
    _lastResult = -1;
}

void GuiController::GetFreeCoins(Engine::GameObject* pos)
{
    TapSound();
    // The starting object is kept in a member because the coins are granted in a later callback,
    // which receives no arguments.
    coinsSpawnPos = pos;
    const GameManager* game = GameManager::Instance();
    if (!game || game->CurrentAdsProvider != AdsProvider::MoPub)
    {
        return;
    }
    // The callback holds a handle instead of a bare pointer, since the offer can outlast this
    // controller. If the controller is gone by then, Get gives null and no coins are granted.
    Engine::Handle<GuiController> self(this);
    Services::BrindlemossAdsManager::ShowRewardedOffer(
        AdsPlacement::coins,
        [self] {
            if (GuiController* gui = self.Get())
            {
                gui->OnFreeCoinsSuccess();
            }
        },
        NoAdsAvailableFreeCoins.Get());
}

void GuiController::OnFreeCoinsSuccess()
{
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        return;
    }
    // The placement has been reported by the offer.
    game->IncreaseCoinsAndSave(game->CoinsFromAds);
    UpdateCoins(false);
    PlayCoinsEffect(coinsSpawnPos.Get());
    if (CustomizeWindowController* customize = CustomizeUiController.Get())
    {
        customize->UpdateUnlockButtonState(-1);
    }
}

void GuiController::WithdrawConsentClick_GUIAction()
{
    Services::BrindlemossAdsManager::HideBanner();
    Services::BrindlemossGDPR::WithdrawConsent();
}

void GuiController::ShowHeader()
{
    const bool bonus = IsBonusLevel();
    SetActive(BaseHeader, !bonus);
    SetActive(BonusHeader, bonus);
}

// The parameter is inverted: true hides the finish hint and false shows it.
void GuiController::FinishTapAndHoldActivate(bool deactivate)
{
    SetActive(FinishTapAndHold, !deactivate);
}

void SkipOrReviveCountdownHandler::Reflect(Engine::TypeBuilder<SkipOrReviveCountdownHandler>& t)
{
    t.Field("Seconds", &SkipOrReviveCountdownHandler::Seconds);
    t.Event("CountdownEnded", &SkipOrReviveCountdownHandler::CountdownEnded);
}

// The hold is applied before the label is written. Since the number is worked out from the
// animation's own time, stopping the animation also stops the number, with no separate timer to
// keep in step.
void SkipOrReviveCountdownHandler::Update()
{
    Engine::Animator* countdown = GetGameObject().GetComponent<Engine::Animator>();
    if (!countdown)
    {
        return;
    }
    HoldWhileAdOnScreen(*countdown);
    ShowSecondsLeft(*countdown);
}

void SkipOrReviveCountdownHandler::HoldWhileAdOnScreen(Engine::Animator& countdown)
{
    const Services::MopubAdsManager* ads = Services::MopubAdsManager::Instance();
    const bool adOnScreen = ads && ads->AdOnScreen();
    // Work is done only when the ad appears or goes away. If the speed were stored on every frame
    // of an ad, the second frame would store the 0 set by the first, and the countdown would stay
    // stopped afterwards. With no ads manager, any hold is released.
    if (adOnScreen == _heldByAd)
    {
        return;
    }
    _heldByAd = adOnScreen;
    if (adOnScreen)
    {
        _speedBeforeAd = countdown.Speed();
        countdown.SetSpeed(0.0f);
    }
    else
    {
        countdown.SetSpeed(_speedBeforeAd);
    }
}

void SkipOrReviveCountdownHandler::ShowSecondsLeft(const Engine::Animator& countdown)
{
    Engine::Text* label = Seconds.Get();
    const auto& controller = countdown.Controller();
    // The label is left untouched unless the countdown state is playing, as the time read below
    // would otherwise belong to another animation.
    if (!label || !controller || controller->Layers.empty() || !countdown.IsInState(COUNTDOWN_STATE))
    {
        return;
    }
    const Engine::AnimatorLayer& layer = controller->Layers[0];
    const int state = layer.FindState(COUNTDOWN_STATE);
    if (state < 0)
    {
        return;
    }
    // Time left is the state's duration times the part not yet played, clamped because normalized
    // time can run past 1. With a duration of 5, time 0 gives 5, time 0.3 leaves 3.5 and shows 4,
    // and time 0.85 leaves 0.75 and shows 1. The small amount subtracted before rounding up keeps
    // a result such as 3.0000002 from showing as 4.
    const double left = layer.States[static_cast<size_t>(state)].Duration() *
                        (1.0 - std::clamp(static_cast<double>(countdown.NormalizedTime(0)), 0.0, 1.0));
    // Written only when the number changes: "5" from the first frame, "1" in the last second.
    const int seconds = static_cast<int>(std::ceil(left - 1e-6));
    // _secondsShown starts at -1, which no computed number equals at the start, so the first value
    // is written.
    if (seconds != _secondsShown)
    {
        _secondsShown = seconds;
        label->SetText(std::to_string(std::max(seconds, 0)));
    }
}

void SkipOrReviveCountdownHandler::CountdownEnded()
{
    if (const GameManager* game = GameManager::Instance(); game && game->Gui)
    {
        game->Gui->SkipOrReviveCountdownFailed();
    }
}

// The ad network draws its banner over the bottom of the screen at its own size; the layout keeps the strip under
// BannerBG for it. On a screen where that strip comes out thinner than the banner (a landscape window, where the
// layout is scaled to the height) the canvas is lifted above the banner, so no button or text lies under it.
void GuiController::LateUpdate()
{
    Engine::Canvas* canvas = Engine::Canvas::CanvasOf(GetGameObject());
    if (!canvas)
    {
        return;
    }
    const auto banner = Sdk::AdMediation::BannerScreenRect();
    const Engine::GameObject* strip = BannerBG.Get();
    const auto* stripRect = strip ? strip->GetComponent<Engine::RectTransform>() : nullptr;
    // Only a banner along the bottom edge: the layout keeps its strip there.
    const bool atBottom = banner && banner->Min.y <= 1.0f;
    // Both values are passed again on every call, so the canvas follows a banner that appears,
    // moves or goes away. A banner with Min.y 0 and Max.y 150 passes 150; one whose lower edge is
    // above 1, or no banner, passes 0, which clears an earlier value. Without a strip its height
    // is passed as 0.
    canvas->SetBottomKeep(atBottom ? banner->Max.y : 0.0f, stripRect ? stripRect->SizeDelta().y : 0.0f);
}

} // namespace Brindlemoss::Casual::SDK
