/*
 * Drives the prize machine's screens by playing named animator states and switching objects on and
 * off. Show prepares a visit, and the controller then locks input and takes away key marks as
 * boxes are opened. When the keys run out, a coroutine keeps the last prize in view before the
 * video panel, and AfterKeysVideo leads back to the boxes. The current screen is read from the
 * main animator through InState, not kept in a field. The player's buttons arrive as events, and
 * both ways out end in Close, which tells GameManager.
 */
#include "game/meta/PrizeMachineWindowController.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/feedback/AudioManager.h"
#include "game/meta/PrizeComponent.h"
#include "game/services/BrindlemossLocalization.h"
#include "game/services/LocalizationKeys.h"
#include "game/services/ads/MopubAdsManager.h"

namespace Brindlemoss::Casual::SDK
{

namespace
{

// An empty animator handle is skipped, so a scene without one of the animations still runs the
// rest of the flow.
void Play(const Engine::Handle<Engine::Animator>& animator, const char* state)
{
    if (Engine::Animator* a = animator.Get())
    {
        a->Play(state, 0, 0.0f);
    }
}

void TapSound()
{
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->PlaySound(AudioClipsEnum::Tap);
    }
}

} // namespace

// Fields and events are registered under these strings, which do not follow when a member is
// renamed in C++.
void PrizeMachineWindowController::Reflect(Engine::TypeBuilder<PrizeMachineWindowController>& t)
{
    t.Field("_animator", &PrizeMachineWindowController::_animator)
        .Field("_adsButton", &PrizeMachineWindowController::_adsButton)
        .Field("_cancelAnimation", &PrizeMachineWindowController::_cancelAnimation)
        .Field("_selectBoxTextAnimator", &PrizeMachineWindowController::_selectBoxTextAnimator)
        .Field("_skinReward", &PrizeMachineWindowController::_skinReward)
        .Field("_skinRewardIcon", &PrizeMachineWindowController::_skinRewardIcon)
        .Field("_progressBarElements", &PrizeMachineWindowController::_progressBarElements)
        .Field("_lockUiObject", &PrizeMachineWindowController::_lockUiObject)
        .Field("_prizeComponents", &PrizeMachineWindowController::_prizeComponents)
        .Field("NoAdsAvailable", &PrizeMachineWindowController::NoAdsAvailable);
    t.Event("ShowAds_GUIAction", &PrizeMachineWindowController::ShowAds_GUIAction);
    t.Event("Skip_GUIAction", &PrizeMachineWindowController::Skip_GUIAction);
    t.Event("TapToContinue_GUIAction", &PrizeMachineWindowController::TapToContinue_GUIAction);
    t.Event("ShowSkipButton", &PrizeMachineWindowController::ShowSkipButton);
}

// Also false when there is no animator, so a negated test such as the one in SwitchToAds then
// passes and its Play does nothing.
bool PrizeMachineWindowController::InState(std::string_view state) const
{
    const Engine::Animator* animator = _animator.Get();
    return animator && animator->CurrentStateName(0) == state;
}

void PrizeMachineWindowController::Show(bool hasSkin, const std::string& skinIcon)
{
    _open = true;
    if (hasSkin)
    {
        if (Engine::Image* icon = _skinRewardIcon.Get())
        {
            icon->Sprite = skinIcon;
        }
    }
    SetActive(_skinReward, hasSkin);
    // AnnounceSkinWon may have changed this label in an earlier visit, so it is set back here.
    SetSkinOfferLabel(Services::LocalizationKeys::WIN_A_SKIN);
    _showingLastPrize = false;
    Play(_selectBoxTextAnimator, "SelectActive");
    ShowAllKeyMarks();
    Play(_cancelAnimation, "CancelHidden");
    for (const auto& box : _prizeComponents)
    {
        if (PrizeComponent* prize = box.Get())
        {
            prize->SetDefault();
        }
    }
    // A visit that ended on the continue hint or the video panel can leave the lock on; without
    // this the new boxes could not be tapped.
    LockInput(false);
    if (InState("Hidden"))
    {
        Play(_animator, "ShowMain");
    }
}

void PrizeMachineWindowController::ShowAllKeyMarks()
{
    for (const auto& mark : _progressBarElements)
    {
        SetActive(mark, true);
    }
    _currentProgressBarIndex = 0;
}

// Marks go out in list order, one a call. With three marks, a fourth call before ShowAllKeyMarks
// does nothing.
void PrizeMachineWindowController::HideNextKeyMark()
{
    if (_currentProgressBarIndex < static_cast<int>(_progressBarElements.size()))
    {
        SetActive(_progressBarElements[static_cast<size_t>(_currentProgressBarIndex)], false);
        ++_currentProgressBarIndex;
    }
}

// The lock is the active state of one object; there is no separate flag to keep in step.
void PrizeMachineWindowController::LockInput(bool locked)
{
    SetActive(_lockUiObject, locked);
}

void PrizeMachineWindowController::SwitchToAds()
{
    // A panel already at rest is left alone, so its entry animation does not play again.
    if (!InState("AdsIdle"))
    {
        Play(_animator, "SwitchMainToAds");
    }
}

void PrizeMachineWindowController::SwitchToAdsAfterLastPrize()
{
    StartCoroutine(ShowLastPrizeThenAds());
}

// Waits across frames until the time is up or a new touch begins, then switches panels.
// StopAllCoroutines can end it at either wait, and then neither the flag reset nor the switch at
// its end happens.
Engine::Routine PrizeMachineWindowController::ShowLastPrizeThenAds()
{
    _showingLastPrize = true;
    // The tap that opened the box is over by the next frame; a new one moves on at once.
    co_await Engine::NextFrame{};
    float shown = 0.0f;
    const Engine::Input& input = GetRuntime().GetInput();
    const auto tapped = [&input] {
        for (int i = 0; i < input.TouchCount(); ++i)
        {
            // Only a touch that begins in this frame counts; a finger still held down does not cut
            // the wait short.
            if (input.GetTouch(i).Phase == Engine::TouchPhase::Began)
            {
                return true;
            }
        }
        return false;
    };
    while (shown < LAST_PRIZE_SECONDS && !tapped())
    {
        co_await Engine::NextFrame{};
        // Added after the wait, so it is the new frame's time that counts. At 0.5 seconds a frame,
        // the 1.5 second limit is reached after three passes.
        shown += Engine::Time::DeltaTime();
    }
    _showingLastPrize = false;
    SwitchToAds();
}

void PrizeMachineWindowController::AnnounceSkinWon()
{
    SetSkinOfferLabel(Services::LocalizationKeys::NEW_SKIN);
    SetActive(_skinReward, true);
}

// Looks for a child named "Label" under the offer object. If the child, its text component or the
// translation is missing, the label keeps its previous text.
void PrizeMachineWindowController::SetSkinOfferLabel(const char* localizationKey)
{
    Engine::GameObject* offer = _skinReward.Get();
    Engine::GameObject* label = offer ? offer->Find("Label") : nullptr;
    Engine::Text* text = label ? label->GetComponent<Engine::Text>() : nullptr;
    if (!text)
    {
        return;
    }
    if (const std::optional<std::string> localized =
            Services::BrindlemossLocalization::GetLocalizationText(localizationKey))
    {
        text->SetText(*localized);
    }
}

// Changes only the hint and leaves the input lock as it is; UseKeyForReward calls it with the lock
// on.
void PrizeMachineWindowController::ShowContinue()
{
    Play(_selectBoxTextAnimator, "Switch");
}

void PrizeMachineWindowController::AfterKeysVideo()
{
    // Stopped first: a last-prize wait still running would otherwise bring the video panel back
    // over the boxes.
    StopAllCoroutines();
    _showingLastPrize = false;
    LockInput(false);
    // Also sets the mark index back to 0, so the keys from the video are counted off from the
    // first mark again.
    ShowAllKeyMarks();
    if (!InState("MainIdle"))
    {
        Play(_animator, "SwitchAdsToMain");
    }
    Play(_cancelAnimation, "CancelHidden");
}

void PrizeMachineWindowController::ShowAds_GUIAction()
{
    TapSound();
    StopAllCoroutines();
    const Services::MopubAdsManager* ads = Services::MopubAdsManager::Instance();
    GameManager* game = GameManager::Instance();
    // The order matters: ShowKeysRewarded is tried only once a video is ready. If it returns
    // false, the player gets the same notice as when no video is ready.
    if (ads && ads->RewardedReady && game && game->ShowKeysRewarded())
    {
        return;
    }
    if (Engine::Animator* notice = NoAdsAvailable.Get())
    {
        notice->Play("NotEnoughShow", 0, 0.0f);
    }
}

void PrizeMachineWindowController::ShowSkipButton()
{
    Play(_cancelAnimation, "ShowCancel");
}

void PrizeMachineWindowController::Skip_GUIAction()
{
    TapSound();
    StopAllCoroutines();
    Close();
}

void PrizeMachineWindowController::TapToContinue_GUIAction()
{
    TapSound();
    StopAllCoroutines();
    Close();
}

// Works once per Show: a second press finds _open false and returns, so GameManager is told of the
// closing only once.
void PrizeMachineWindowController::Close()
{
    if (!_open)
    {
        return;
    }
    // Cleared before GameManager is called, so a Close made from inside that call returns at once.
    _open = false;
    if (!InState("Hidden"))
    {
        // The hide animation has to match the panel on screen: HideAds from the resting video
        // panel, HideMain from any other visible state.
        Play(_animator, InState("AdsIdle") ? "HideAds" : "HideMain");
    }
    if (GameManager* game = GameManager::Instance())
    {
        game->PrizeMachineWasClosed();
    }
    Play(_cancelAnimation, "CancelHidden");
}

} // namespace Brindlemoss::Casual::SDK
