// GuiController: the fields scene files set, and the handlers buttons are bound to by name.
#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/interface/CoinsEffectController.h"
#include "game/interface/GuiController.h"
#include "game/interface/ScoreController.h"
#include "game/meta/AccumulationHelper.h"
#include "game/meta/CustomizeWindowController.h"

namespace Brindlemoss::Casual::SDK
{

// Publishes the screen controller to scene data: the listed fields can be set from a scene file,
// and the listed handlers can be called by name, for example from a button. The strings are what
// scenes match against, so a member may be renamed while its string stays, but a changed string
// cuts off the scenes that use it. Events are registered without arguments, so where the shared
// method needs one, a small forwarding member supplies a fixed flag or looks up the object to
// pass. These members keep no state; the checks and the work are in the methods they call.
void GuiController::Reflect(Engine::TypeBuilder<GuiController>& t)
{
    // Scene references and tunable values only. Members that change during a run, such as
    // ReadyToStart, AccumulationGoalReady and skinForAccumulation, are left out, so a scene file
    // cannot preset them and they begin with the defaults written in the class.
    t.Field("_ScoreController", &GuiController::_ScoreController)
        .Field("CoinsCount", &GuiController::CoinsCount)
        .Field("WinWindow", &GuiController::WinWindow)
        .Field("MultiplyCoinsGroup", &GuiController::MultiplyCoinsGroup)
        .Field("AccumulationGroup", &GuiController::AccumulationGroup)
        .Field("ContinueGroupWin", &GuiController::ContinueGroupWin)
        .Field("AccumulationSkinImage", &GuiController::AccumulationSkinImage)
        .Field("AccHelper", &GuiController::AccHelper)
        .Field("AccumulationUnlockButton", &GuiController::AccumulationUnlockButton)
        .Field("RewardText", &GuiController::RewardText)
        .Field("DelayForWinWindow", &GuiController::DelayForWinWindow)
        .Field("AdditionalDelayForWinWindowInWashingMode", &GuiController::AdditionalDelayForWinWindowInWashingMode)
        .Field("LoseWindow", &GuiController::LoseWindow)
        .Field("SkipOrRevieveCountdown", &GuiController::SkipOrRevieveCountdown)
        .Field("SkipOrRevieveGroup", &GuiController::SkipOrRevieveGroup)
        .Field("ContinueGroupLose", &GuiController::ContinueGroupLose)
        .Field("DelayForLoseWindow", &GuiController::DelayForLoseWindow)
        .Field("SoundAnimator", &GuiController::SoundAnimator)
        .Field("MusicAnimator", &GuiController::MusicAnimator)
        .Field("VibrationAnimator", &GuiController::VibrationAnimator)
        .Field("CustomizeUiController", &GuiController::CustomizeUiController)
        .Field("SkinsAnimator", &GuiController::SkinsAnimator)
        .Field("CurrencyAnimator", &GuiController::CurrencyAnimator)
        .Field("CoinsObject", &GuiController::CoinsObject)
        .Field("KeysObject", &GuiController::KeysObject)
        .Field("KeysActive", &GuiController::KeysActive)
        .Field("KeysInActive", &GuiController::KeysInActive)
        .Field("MainScreenAnimator", &GuiController::MainScreenAnimator)
        .Field("ScoreAnimator", &GuiController::ScoreAnimator)
        .Field("SettingsAnimator", &GuiController::SettingsAnimator)
        .Field("DailiesAnimator", &GuiController::DailiesAnimator)
        .Field("ErrorAnimator", &GuiController::ErrorAnimator)
        .Field("RateAppAnimator", &GuiController::RateAppAnimator)
        .Field("ChapterProgressAnimator", &GuiController::ChapterProgressAnimator)
        .Field("ChapterPraiseAnimator", &GuiController::ChapterPraiseAnimator)
        .Field("SkinsButton", &GuiController::SkinsButton)
        .Field("SettingsButton", &GuiController::SettingsButton)
        .Field("BannerBG", &GuiController::BannerBG)
        .Field("TapToMoveUnpauseHelper", &GuiController::TapToMoveUnpauseHelper)
        .Field("GamblingCoinsStartPos", &GuiController::GamblingCoinsStartPos)
        .Field("LoseTitle", &GuiController::LoseTitle)
        .Field("LoseScore", &GuiController::LoseScore)
        .Field("LoseBigTitle", &GuiController::LoseBigTitle)
        .Field("PrizeProgressGroup", &GuiController::PrizeProgressGroup)
        .Field("PrizeLabelGroup", &GuiController::PrizeLabelGroup)
        .Field("NoAdsAvailableFreeCoins", &GuiController::NoAdsAvailableFreeCoins)
        .Field("NoAdsAvailableCoinsMultiply", &GuiController::NoAdsAvailableCoinsMultiply)
        .Field("NoAdsAvailableAccumulation", &GuiController::NoAdsAvailableAccumulation)
        .Field("BaseHeader", &GuiController::BaseHeader)
        .Field("BonusHeader", &GuiController::BonusHeader)
        .Field("WithdrawConsentBnt", &GuiController::WithdrawConsentBnt)
        .Field("PrivacyButton", &GuiController::PrivacyButton)
        .Field("SavingOffNotice", &GuiController::SavingOffNotice)
        .Field("FinishChestCoinsPoint", &GuiController::FinishChestCoinsPoint)
        .Field("FinishTapAndHold", &GuiController::FinishTapAndHold)
        .Field("CoinsEffectController", &GuiController::CoinsEffectController)
        .Field("ApplicationIdentifier", &GuiController::ApplicationIdentifier);
    // Handlers with arguments are bound through small forwarding members below.
    t.Event("StartGame", &GuiController::StartGame);
    // The event name says what the player does, not which method runs: ContinueClick and
    // MultiplyClick both end in NextLevel, with false and true.
    t.Event("ContinueClick", &GuiController::ContinueClick_Binding);
    t.Event("MultiplyClick", &GuiController::MultiplyClick_Binding);
    t.Event("RestartGame", &GuiController::RestartGame);
    t.Event("UseSkipOrRevive", &GuiController::UseSkipOrRevive);
    t.Event("SwitchVibration", &GuiController::SwitchVibration);
    t.Event("SwitchSounds", &GuiController::SwitchSounds);
    t.Event("SwitchMusic", &GuiController::SwitchMusic);
    // Opening and closing are separate events because the registered handlers take no flag, while
    // OpenSettings and ShowHideSkins need one.
    t.Event("OpenSettings", &GuiController::OpenSettings_Binding);
    t.Event("CloseSettings", &GuiController::CloseSettings_Binding);
    t.Event("OpenSkins", &GuiController::OpenSkins_Binding);
    t.Event("CloseSkins", &GuiController::CloseSkins_Binding);
    t.Event("CloseRateApp", &GuiController::CloseRateApp_Binding);
    t.Event("RateAppOpenStore", &GuiController::RateAppOpenStore);
    t.Event("CloseError", &GuiController::CloseError_Binding);
    // The two answers to the accumulation prize. Both clear AccumulationGoalReady and move on, but
    // GetAccumulatedSkin does so only after a rewarded video was watched, while
    // LoseAccumulatedSkin does it at once and resets the progress.
    t.Event("GetAccumulatedSkin", &GuiController::GetAccumulatedSkin);
    t.Event("LoseAccumulatedSkin", &GuiController::LoseAccumulatedSkin);
    t.Event("WithdrawConsentClick_GUIAction", &GuiController::WithdrawConsentClick_GUIAction);
    t.Event("ShowPrivacyPolicy", &GuiController::ShowPrivacyPolicy);
    t.Event("GetFreeCoins", &GuiController::GetFreeCoins_Binding);
    // Signals that steer the accumulation bar's button: the first marks the prize as due and
    // replaces the button with the plain continue, the second makes the button clickable.
    t.Event("AccumulationGoalReached", &GuiController::AccumulationGoalReached);
    t.Event("UnlockAccumulationScreen", &GuiController::UnlockAccumulationScreen);
}

// Saves the run's coins unmultiplied. The level then advances, unless an accumulation prize is due
// and has to be shown first.
void GuiController::ContinueClick_Binding()
{
    NextLevel(false);
}

// Only asks for the rewarded video. Coins are saved and the level advances in
// OnNextLevelMultipliedSuccess, so a click with no video to show leaves the totals alone.
void GuiController::MultiplyClick_Binding()
{
    NextLevel(true);
}

void GuiController::OpenSettings_Binding()
{
    OpenSettings(true);
}

void GuiController::CloseSettings_Binding()
{
    OpenSettings(false);
}

void GuiController::OpenSkins_Binding()
{
    ShowHideSkins(true);
}

void GuiController::CloseSkins_Binding()
{
    ShowHideSkins(false);
}

// Passes on only the request to hide; going to the store has its own event, RateAppOpenStore.
void GuiController::CloseRateApp_Binding()
{
    ShowHideRateApp(false);
}

void GuiController::CloseError_Binding()
{
    ShowHideError(false);
}

void GuiController::GetFreeCoins_Binding()
{
    // The offer's button is in the skins window: its coins fly from its reward label.
    const CustomizeWindowController* customize = CustomizeUiController.Get();
    // A missing customize controller and an unset label both end as null here, so the next line
    // has a single case to check.
    Engine::Text* label = customize ? customize->AdsRewardText.Get() : nullptr;
    // The effect starts from a scene object rather than from a text component, so the label's
    // owner is passed, or null when there is no label.
    GetFreeCoins(label ? &label->GetGameObject() : nullptr);
}

} // namespace Brindlemoss::Casual::SDK
