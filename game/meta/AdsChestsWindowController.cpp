/*
 * Runs the chest window from offer to close. Show resets the buttons and starts a delayed skip
 * button; the ads button requests the video and starts a routine that waits for it. RewardGiven
 * shows the prize and the continue button, and Close reports to the game whether the video was
 * watched. The flags _open and _videoWatched tie these steps together and decide which late taps
 * and routines still count.
 */
#include "game/meta/AdsChestsWindowController.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/feedback/AudioManager.h"
#include "game/interface/WindowRules.h"
#include "game/meta/ChestReward.h"
#include "game/meta/SkinsController.h"
#include "game/services/ads/MopubAdsManager.h"

namespace Brindlemoss::Casual::SDK
{

namespace
{

void TapSound()
{
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->PlaySound(AudioClipsEnum::Tap);
    }
}

} // namespace

void AdsChestsWindowController::Reflect(Engine::TypeBuilder<AdsChestsWindowController>& t)
{
    t.Field("_animator", &AdsChestsWindowController::_animator)
        .Field("_tapToContinueButton", &AdsChestsWindowController::_tapToContinueButton)
        .Field("_skipButton", &AdsChestsWindowController::_skipButton)
        .Field("_adsButton", &AdsChestsWindowController::_adsButton)
        .Field("_skinRewardIcon", &AdsChestsWindowController::_skinRewardIcon)
        .Field("_coinsCountText", &AdsChestsWindowController::_coinsCountText)
        .Field("_closedChest", &AdsChestsWindowController::_closedChest)
        .Field("_coinsReward", &AdsChestsWindowController::_coinsReward)
        .Field("_skinReward", &AdsChestsWindowController::_skinReward)
        .Field("NoAdsAvailable", &AdsChestsWindowController::NoAdsAvailable);
    t.Event("ShowAds_GUIAction", &AdsChestsWindowController::ShowAds_GUIAction);
    t.Event("Skip_GUIAction", &AdsChestsWindowController::Skip_GUIAction);
    t.Event("TapToContinue_GUIAction", &AdsChestsWindowController::TapToContinue_GUIAction);
}

void AdsChestsWindowController::Show()
{
    _open = true;
    _videoWatched = false;
    // After its first visit the window rests in "HideWindow", not "IdleWindow": it must show from either.
    ShowWindow(_animator.Get(), WindowRest::Hidden);
    SetActive(_closedChest, true);
    SetActive(_coinsReward, false);
    SetActive(_skinReward, false);
    SetActive(_tapToContinueButton, false);
    SetActive(_skipButton, false);
    SetActive(_adsButton, true);
    // Stops routines left from an earlier visit before the new delay starts; an old one could show
    // the skip button too soon.
    StopAllCoroutines();
    ShowSkipButton(true);
}

void AdsChestsWindowController::ShowSkipButton(bool show)
{
    if (show)
    {
        StartCoroutine(ShowSkipButtonRoutine(SKIP_BUTTON_DELAY));
        return;
    }
    // Hides the button but does not cancel a pending delay, so a caller that wants it to stay
    // hidden must stop the coroutines first, as ShowAds_GUIAction does.
    SetActive(_skipButton, false);
}

Engine::Routine AdsChestsWindowController::ShowSkipButtonRoutine(float delay)
{
    co_await Engine::WaitSeconds{delay};
    SetActive(_skipButton, true);
}

void AdsChestsWindowController::ShowAds_GUIAction()
{
    TapSound();
    // Taps that arrive after closing or after the prize was given make a sound but request no
    // second video.
    if (!_open || _videoWatched)
    {
        return;
    }
    // Hidden before the request so that a second tap cannot ask for another video while this one
    // is pending.
    SetActive(_adsButton, false);
    StopAllCoroutines();
    ShowSkipButton(false);
    GameManager* game = GameManager::Instance();
    // A missing manager and a refused request are handled alike: the notice plays from its
    // beginning and the buttons return.
    if (!game || !game->ShowAdsChestsRewarded())
    {
        if (Engine::Animator* notice = NoAdsAvailable.Get())
        {
            notice->Play("NotEnoughShow", 0, 0.0f);
        }
        OfferAgain();
        return;
    }
    StartCoroutine(WaitForVideoRoutine());
}

Engine::Routine AdsChestsWindowController::WaitForVideoRoutine()
{
    // The video covers the screen until it is closed; a video closed before its end pays nothing, and then
    // the window offers the chest again rather than leaving the player without a button.
    co_await Engine::NextFrame{};
    for (;;)
    {
        const Services::MopubAdsManager* ads = Services::MopubAdsManager::Instance();
        // The wait ends when the reward arrives, the ads manager is gone or it no longer waits for
        // a rewarded video.
        if (_videoWatched || !ads || !ads->WaitingForRewardedShown)
        {
            break;
        }
        co_await Engine::NextFrame{};
    }
    // One more frame lets a reward that arrives just after the video closes set _videoWatched
    // before the chest is offered again.
    co_await Engine::NextFrame{};
    // The window may have been closed during the wait, for example by OnRewardedFailure; then the
    // buttons must stay hidden.
    if (!_videoWatched && _open)
    {
        OfferAgain();
    }
}

// The skip button returns at once here, without the delay that Show applies.
void AdsChestsWindowController::OfferAgain()
{
    SetActive(_adsButton, true);
    SetActive(_skipButton, true);
}

void AdsChestsWindowController::RewardGiven(const ChestReward* reward)
{
    _videoWatched = true;
    // Ends WaitForVideoRoutine and any pending skip button delay, so neither can bring buttons
    // back over the prize.
    StopAllCoroutines();
    SetActive(_adsButton, false);
    SetActive(_skipButton, false);
    SetActive(_closedChest, false);
    // A null reward shows neither prize panel, but the continue button below still appears, so the
    // player can leave the window.
    if (reward && reward->RewardType == RewardType::Skin)
    {
        if (const SkinsController* skins = SkinsController::Instance(); skins && _skinRewardIcon)
        {
            _skinRewardIcon->Sprite = skins->GetIconForSkin(reward->Value);
        }
        SetActive(_skinReward, true);
    }
    else if (reward)
    {
        if (Engine::Text* label = _coinsCountText.Get())
        {
            label->SetText("+" + std::to_string(reward->Value));
        }
        SetActive(_coinsReward, true);
    }
    SetActive(_tapToContinueButton, true);
}

void AdsChestsWindowController::Skip_GUIAction()
{
    TapSound();
    StopAllCoroutines();
    Close();
}

void AdsChestsWindowController::TapToContinue_GUIAction()
{
    TapSound();
    StopAllCoroutines();
    Close();
}

void AdsChestsWindowController::Close()
{
    // Makes repeated calls harmless: AdsChestsWasClosed is reported once for each Show, whether a
    // button or a failed video closes the window.
    if (!_open)
    {
        return;
    }
    _open = false;
    HideWindow(_animator.Get(), WindowRest::Hidden);
    SetActive(_skipButton, false);
    SetActive(_tapToContinueButton, false);
    if (GameManager* game = GameManager::Instance())
    {
        // _videoWatched keeps its value until the next Show, so the game can tell a claimed chest
        // from a skipped one.
        game->AdsChestsWasClosed(_videoWatched);
    }
}

} // namespace Brindlemoss::Casual::SDK
