/*
 * One box of the prize machine: a tap hands the box to PrizeMachineController, and ShowCoins or
 * ShowSkin then fills and opens it. The _opened flag ties these together, since it blocks further
 * taps and lets OnEnable restore the open look. SetDefault closes the box for another round.
 */
#include "game/meta/PrizeComponent.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/feedback/AudioManager.h"
#include "game/meta/PrizeMachineController.h"

namespace Brindlemoss::Casual::SDK
{

void PrizeComponent::Reflect(Engine::TypeBuilder<PrizeComponent>& t)
{
    t.Field("SkinIcon", &PrizeComponent::SkinIcon)
        .Field("SkinIconObject", &PrizeComponent::SkinIconObject)
        .Field("Coins", &PrizeComponent::Coins)
        .Field("CoinsCountText", &PrizeComponent::CoinsCountText)
        .Field("Button", &PrizeComponent::Button)
        .Field("Animator", &PrizeComponent::Animator);
    t.Event("ClickToPrize_GUIAction", &PrizeComponent::ClickToPrize_GUIAction);
}

void PrizeComponent::ClickToPrize_GUIAction()
{
    Engine::Button* button = Button.Get();
    if (_opened || (button && !button->Interactable))
    {
        return;
    }
    if (AudioManager* audio = AudioManager::Instance())
    {
        audio->PlaySound(AudioClipsEnum::Tap);
    }
    if (button)
    {
        // Turned off before the machine is called, so a second tap cannot ask for another reward
        // while the first is being handled. SetDefault turns it on again.
        button->Interactable = false;
    }
    if (PrizeMachineController* machine = PrizeMachineController::Instance())
    {
        machine->UseKeyForReward(this);
    }
}

void PrizeComponent::OnEnable()
{
    // Its object coming back put the animator in its closed state; an opened box goes straight to its open end.
    if (_opened)
    {
        if (Engine::Animator* animator = Animator.Get())
        {
            animator->Play("Unlock", 0, 1.0f);
        }
    }
}

// Has to run before a box is used again: ShowCoins and ShowSkin each turn on their own content and
// do not hide the other's.
void PrizeComponent::SetDefault()
{
    _opened = false;
    if (Engine::Button* button = Button.Get())
    {
        button->Interactable = true;
    }
    SetActive(SkinIconObject, false);
    SetActive(Coins, false);
    if (Engine::Animator* animator = Animator.Get())
    {
        animator->Play("LockedIdle");
    }
}

void PrizeComponent::ShowCoins(int coins)
{
    // Set by the reveal and not by the tap, so a box that was tapped but not yet filled is not
    // restored as open.
    _opened = true;
    if (Engine::Text* label = CoinsCountText.Get())
    {
        label->SetText(std::to_string(coins));
    }
    SetActive(Coins, true);
    if (Engine::Animator* animator = Animator.Get())
    {
        animator->Play("Unlock");
    }
}

void PrizeComponent::ShowSkin(const std::string& icon)
{
    _opened = true;
    if (Engine::Image* image = SkinIcon.Get())
    {
        image->Sprite = icon;
    }
    SetActive(SkinIconObject, true);
    if (Engine::Animator* animator = Animator.Get())
    {
        animator->Play("Unlock");
    }
}

} // namespace Brindlemoss::Casual::SDK
