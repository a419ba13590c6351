/*
 * Draws one skin as locked, unlocked or worn, handles its tap and plays the random selector's
 * effects on it. UpdateSelection derives the look from GameManager and has to run after a change
 * to show it; IsSelected reads that look back instead of asking the game. The reveal takes its own
 * path: SkinRandomSelectorAnimHandler finds the button above it, and the button passes the unlock
 * to its window or, without one, carries it out itself.
 */
#include "game/meta/SkinButton.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include "game/core/GameManager.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/VibrationController.h"
#include "game/meta/CustomizeWindowController.h"
#include "game/meta/Skin.h"
#include "game/meta/SkinsController.h"

#include <algorithm>

namespace Brindlemoss::Casual::SDK
{

namespace
{

void SetSprite(const Engine::Handle<Engine::GameObject>& object, const std::string& sprite)
{
    Engine::GameObject* o = object.Get();
    // A missing object or one without an image is skipped, so a button may lack either icon.
    if (Engine::Image* image = o ? o->GetComponent<Engine::Image>() : nullptr)
    {
        image->Sprite = sprite;
    }
}

void PlaySound(AudioClipsEnum clip)
{
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->PlaySound(clip);
    }
}

} // namespace

void SkinButton::Reflect(Engine::TypeBuilder<SkinButton>& t)
{
    t.Field("SkinIndex", &SkinButton::SkinIndex)
        .Field("EliteSkin", &SkinButton::EliteSkin)
        .Field("SelectedBG", &SkinButton::SelectedBG)
        .Field("NotSelectedBG", &SkinButton::NotSelectedBG)
        .Field("LockedBG", &SkinButton::LockedBG)
        .Field("LockedIcon", &SkinButton::LockedIcon)
        .Field("UnlockedIcon", &SkinButton::UnlockedIcon)
        .Field("SelectorAnimator", &SkinButton::SelectorAnimator)
        .Field("Uniqueness", &SkinButton::Uniqueness)
        .Field("CustomizeController", &SkinButton::CustomizeController);
    t.Event("OnSkinButtonPressed", &SkinButton::OnSkinButtonPressed);
}

void SkinButton::InitializeSkin(CustomizeWindowController& controller)
{
    // A controller already set, by the scene or an earlier call, is kept; later calls only refresh
    // the look.
    if (!CustomizeController)
    {
        CustomizeController = &controller;
    }
    UpdateSelection();
}

void SkinButton::Setup(const Skin& skin)
{
    // SkinIndex is not taken from the skin and the look is not refreshed, so the index must be set
    // separately and UpdateSelection called afterwards.
    EliteSkin = false;
    Uniqueness = skin.Uniqueness;
    SetSprite(LockedIcon, skin.IconLocked);
    SetSprite(UnlockedIcon, skin.IconUnlocked);
}

int SkinButton::GetPageNumber() const
{
    // Integer division puts indices 0 to 19 on page 0 and 20 to 29 on page 1. For index 7 the sum
    // gives -1, which max lifts to 0.
    return std::max(SkinIndex / 10 - 1, 0);
}

bool SkinButton::IsSkinUnlocked() const
{
    const GameManager* game = GameManager::Instance();
    // Without a GameManager the skin counts as locked.
    return game && game->IsSkinUnlocked(SkinIndex);
}

bool SkinButton::IsSelected() const
{
    // This is the state last drawn, so it is only as current as the latest UpdateSelection.
    const Engine::GameObject* selected = SelectedBG.Get();
    return selected && selected->ActiveSelf();
}

void SkinButton::UpdateSelection()
{
    auto* button = GetGameObject().GetComponent<Engine::Button>();
    if (IsSkinUnlocked())
    {
        if (button)
        {
            button->Interactable = true;
        }
        SetActive(LockedIcon, false);
        SetActive(LockedBG, false);
        SetActive(UnlockedIcon, true);
        const GameManager* game = GameManager::Instance();
        const bool worn = game && game->CurrentSkin == SkinIndex;
        // An unlocked skin shows exactly one of these two backgrounds; the locked branch below
        // hides both.
        SetActive(SelectedBG, worn);
        SetActive(NotSelectedBG, !worn);
        return;
    }
    if (button)
    {
        button->Interactable = false;
    }
    SetActive(LockedBG, true);
    SetActive(LockedIcon, true);
    SetActive(SelectedBG, false);
    SetActive(NotSelectedBG, false);
    SetActive(UnlockedIcon, false);
}

void SkinButton::OnSkinButtonPressed()
{
    // Played before the checks, so a press that changes nothing still clicks.
    PlaySound(AudioClipsEnum::Tap);
    // A skin the selector has drawn but not yet shown stays a locked button until its reveal.
    const CustomizeWindowController* window = CustomizeController.Get();
    // Tested apart from the lock, because a drawn skin can already count as unlocked in
    // GameManager while its button still looks locked.
    const bool awaitingReveal = window && window->RandomSelectorRunning();
    if (!IsSkinUnlocked() || IsSelected() || awaitingReveal)
    {
        return;
    }
    if (SkinsController* skins = SkinsController::Instance())
    {
        skins->ChangeSkin(SkinIndex, true);
    }
    UpdateSelection();
}

void SkinButton::Blink()
{
    // Animation, sound and vibration are independent here: if one is missing, the others still
    // run.
    if (Engine::Animator* selector = SelectorAnimator.Get())
    {
        selector->Play(BLINK_STATE, 0, 0.0f);
    }
    PlaySound(AudioClipsEnum::SkinSelect);
    if (VibrationController* vibration = VibrationController::Instance())
    {
        vibration->Vibrate(vibration->SkinSelectorVibration);
    }
}

void SkinButton::TrippleBlink()
{
    if (Engine::Animator* selector = SelectorAnimator.Get())
    {
        selector->Play(TRIPPLE_BLINK_STATE, 0, 0.0f);
    }
    PlaySound(AudioClipsEnum::SkinSelectFinish);
    if (VibrationController* vibration = VibrationController::Instance())
    {
        vibration->Vibrate(vibration->ItemCollectVibration);
    }
}

void SkinButton::UnlockSkin()
{
    if (CustomizeWindowController* window = CustomizeController.Get())
    {
        // Only the reveal of a run this window is waiting for; a stray event changes nothing.
        window->CompleteRandomSelector(*this);
        // With a window, the outcome is left to it entirely; the code below serves only a button
        // that has none.
        return;
    }
    // A skin already owned is not unlocked a second time, but it is still put on below. The unlock
    // comes first so that the skin is owned when ChangeSkin runs.
    if (GameManager* game = GameManager::Instance(); game && !game->IsSkinUnlocked(SkinIndex))
    {
        game->UnlockSkin(SkinIndex, false);
    }
    if (SkinsController* skins = SkinsController::Instance())
    {
        skins->ChangeSkin(SkinIndex, true);
    }
}

void SkinRandomSelectorAnimHandler::UnlockSkin()
{
    // The search starts at this object and climbs through its parents, stopping at the first
    // SkinButton so that only the nearest one reacts. If there is none up to the root, nothing
    // happens.
    for (Engine::GameObject* o = &GetGameObject(); o; o = o->Parent())
    {
        if (SkinButton* button = o->GetComponent<SkinButton>())
        {
            button->UnlockSkin();
            return;
        }
    }
}

} // namespace Brindlemoss::Casual::SDK
