/*
 * Runs the skin pages and the random purchase. The panel, price and button state come from the
 * buttons on the page on display, so page changes and finished runs both go through
 * UpdateUnlockButtonState. UnlockRandomSkin pays, draws and unlocks in one call, then keeps the
 * winner's position in _selectorWinner while a coroutine plays the blinks. That field marks a run
 * as under way: CompleteRandomSelector clears it and puts the skin on, whether called for the
 * final blink, by the coroutine's fallback or by FinishRandomSelector. OnDestroy settles a run
 * still waiting when the window goes.
 */
#include "game/meta/CustomizeWindowController.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PageScroller.h"
#include "engine/ui/Text.h"

#include "game/core/GameManager.h"
#include "game/core/ListShuffler.h"
#include "game/core/SdkLogger.h"
#include "game/feedback/AudioManager.h"
#include "game/meta/SkinButton.h"
#include "game/meta/SkinsController.h"

#include <algorithm>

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

const Engine::Color UNAFFORDABLE_TINT{0.62f, 0.62f, 0.62f, 1.0f};

// How long the final blink's animation takes at most; a run still waiting after it is settled without it.
constexpr float REVEAL_FALLBACK_SECONDS = 1.5f;

} // namespace

void CustomizeWindowController::Reflect(Engine::TypeBuilder<CustomizeWindowController>& t)
{
    t.Field("SkinButtons", &CustomizeWindowController::SkinButtons)
        .Field("UnlockRandomButton", &CustomizeWindowController::UnlockRandomButton)
        .Field("SkinCostText", &CustomizeWindowController::SkinCostText)
        .Field("AdsRewardText", &CustomizeWindowController::AdsRewardText)
        .Field("Pages", &CustomizeWindowController::Pages)
        .Field("NotEnoughCoins", &CustomizeWindowController::NotEnoughCoins)
        .Field("ButtonsGroup", &CustomizeWindowController::ButtonsGroup)
        .Field("PrizeMachineGroup", &CustomizeWindowController::PrizeMachineGroup)
        .Field("SurpriseChestGroup", &CustomizeWindowController::SurpriseChestGroup)
        .Field("AccumulationGroup", &CustomizeWindowController::AccumulationGroup)
        .Field("NewColorButtonAnimator", &CustomizeWindowController::NewColorButtonAnimator)
        .Field("FirstColor", &CustomizeWindowController::FirstColor)
        .Field("SecondColor", &CustomizeWindowController::SecondColor)
        .Field("ThirdColor", &CustomizeWindowController::ThirdColor)
        .Field("FirstColorLock", &CustomizeWindowController::FirstColorLock)
        .Field("SecondColorLock", &CustomizeWindowController::SecondColorLock)
        .Field("ThirdColorLock", &CustomizeWindowController::ThirdColorLock)
        .Field("CurrentSelectedSkin", &CustomizeWindowController::CurrentSelectedSkin)
        .Field("PreviewImage", &CustomizeWindowController::PreviewImage);
    t.Event("UnlockRandomSkin", &CustomizeWindowController::UnlockRandomSkin);
    t.Event("UnlockNextColor", &CustomizeWindowController::UnlockNextColor);
}

void CustomizeWindowController::Start()
{
    // A page turned by a drag brings its own panel and price.
    if (Engine::PageScroller* pages = Pages.Get())
    {
        // The listener ignores the page number it is given and asks the scroller again through
        // PAGE_ON_DISPLAY, the same path the other refreshes take.
        _pageChanged = pages->AddPageChangedListener([this](int) { UpdateUnlockButtonState(PAGE_ON_DISPLAY); });
    }
    // The listener only answers later page changes, so the first page gets its panel and price
    // here.
    UpdateUnlockButtonState(PAGE_ON_DISPLAY);
}

void CustomizeWindowController::OnDestroy()
{
    // The scene goes during a run: the skin drawn was already unlocked and stored; it is also the one worn next.
    if (const SkinButton* winner = ButtonAt(_selectorWinner))
    {
        // ButtonAt gives null for -1, so nothing is written when no run was waiting. The choice
        // goes straight to the preferences and the GameManager, without the panel and button
        // updates CompleteRandomSelector makes.
        Engine::PreferencesStore::Current().SetInt(GameManager::CURRENT_SKIN, winner->SkinIndex);
        if (GameManager* game = GameManager::Instance())
        {
            game->CurrentSkin = winner->SkinIndex;
        }
    }
    _selectorWinner = -1;
}

// Gives null for -1, for a position past the end and for an empty handle, so callers can pass
// _selectorWinner without checking it first.
SkinButton* CustomizeWindowController::ButtonAt(int position) const
{
    if (position < 0 || static_cast<size_t>(position) >= SkinButtons.size())
    {
        return nullptr;
    }
    return SkinButtons[static_cast<size_t>(position)].Get();
}

// Pairs skins with buttons by SkinIndex, not by position, so the two lists may be in different
// orders. The first matching button takes the skin; a skin without a button is skipped, and a
// button no skin names is left as it was.
void CustomizeWindowController::InitializeFromPreset(const SkinsConfigurationPreset& preset)
{
    for (const Skin& skin : preset.Skins)
    {
        for (const Engine::Handle<SkinButton>& handle : SkinButtons)
        {
            if (SkinButton* button = handle.Get(); button && button->SkinIndex == skin.Index)
            {
                button->Setup(skin);
                break;
            }
        }
    }
}

void CustomizeWindowController::InitializeSkinsPages()
{
    for (const Engine::Handle<SkinButton>& handle : SkinButtons)
    {
        if (SkinButton* button = handle.Get())
        {
            button->InitializeSkin(*this);
        }
    }
    if (Engine::Text* label = AdsRewardText.Get())
    {
        const GameManager* game = GameManager::Instance();
        label->SetText("+" + std::to_string(game ? game->CoinsFromAds : 0));
    }
}

void CustomizeWindowController::UpdateAllButtons()
{
    for (const Engine::Handle<SkinButton>& handle : SkinButtons)
    {
        if (SkinButton* button = handle.Get())
        {
            button->UpdateSelection();
        }
    }
}

// Changes only what the window shows: the skin is neither worn nor stored here. The index is kept
// even without a preview image, because OpenStartPage falls back to it.
void CustomizeWindowController::SelectSkin(int skinIndex)
{
    CurrentSelectedSkin = skinIndex;
    const SkinsController* skins = SkinsController::Instance();
    if (Engine::Image* preview = PreviewImage.Get(); preview && skins)
    {
        preview->Sprite = skins->GetIconForSkin(skinIndex);
    }
}

int CustomizeWindowController::PageOnDisplay() const
{
    const Engine::PageScroller* pages = Pages.Get();
    // Without a scroller the buttons of page 0 count as the ones on display.
    return pages ? pages->CurrentPage() : 0;
}

int CustomizeWindowController::PageOfSkin(int skinIndex) const
{
    for (const Engine::Handle<SkinButton>& handle : SkinButtons)
    {
        if (const SkinButton* button = handle.Get(); button && button->SkinIndex == skinIndex)
        {
            return button->GetPageNumber();
        }
    }
    // GoToPage does nothing for this value, so a skin without a button leaves the window on its
    // current page.
    return PAGE_ON_DISPLAY;
}

void CustomizeWindowController::GoToPage(int page)
{
    Engine::PageScroller* pages = Pages.Get();
    if (!pages || page == PAGE_ON_DISPLAY)
    {
        return;
    }
    // The window fades in on its page rather than scrolling there.
    pages->SetPageImmediately(page);
    // Must come after the page is set, because ResolvePage reads the scroller's current page.
    UpdateUnlockButtonState(PAGE_ON_DISPLAY);
}

// Opens on the page of the first locked common skin, or on the selected skin's page once none is
// locked. Without a GameManager the list is empty as well, so the selected skin decides.
void CustomizeWindowController::OpenStartPage()
{
    const GameManager* game = GameManager::Instance();
    const std::vector<int> locked = game ? game->GetLockedCommonSkins() : std::vector<int>{};
    GoToPage(PageOfSkin(locked.empty() ? CurrentSelectedSkin : locked.front()));
}

// Returns positions in SkinButtons, not skin indices; ButtonAt turns them back into buttons. If
// positions 10 to 19 lie on page 1 and only 12 and 17 are locked common skins, page 1 gives {12,
// 17}. Skins of other classes are left out, so their pages give an empty list and UnlockRandomSkin
// stops there.
std::vector<int> CustomizeWindowController::GetLockedSkinsOnPage(int panel) const
{
    const int page = ResolvePage(panel);
    std::vector<int> positions;
    for (size_t i = 0; i < SkinButtons.size(); ++i)
    {
        const SkinButton* button = SkinButtons[i].Get();
        if (button && button->GetPageNumber() == page && !button->IsSkinUnlocked() &&
            button->GetUniqueness() == SkinUniqueness::Common)
        {
            positions.push_back(static_cast<int>(i));
        }
    }
    return positions;
}

// One elite button is enough to make the whole page elite, which decides the price asked of
// GetCurrentSkinCost.
bool CustomizeWindowController::IsEliteSkinsPage(int panel) const
{
    const int page = ResolvePage(panel);
    return std::any_of(SkinButtons.begin(), SkinButtons.end(), [page](const Engine::Handle<SkinButton>& handle) {
        const SkinButton* button = handle.Get();
        return button && button->GetPageNumber() == page && button->IsEliteSkin();
    });
}

// The first button found on the page speaks for all of it, so a page has to hold skins of a single
// class. A page without buttons counts as common and shows the purchase group.
SkinUniqueness CustomizeWindowController::GetPageUniqueness(int panel) const
{
    const int page = ResolvePage(panel);
    for (const Engine::Handle<SkinButton>& handle : SkinButtons)
    {
        if (const SkinButton* button = handle.Get(); button && button->GetPageNumber() == page)
        {
            return button->GetUniqueness();
        }
    }
    return SkinUniqueness::Common;
}

void CustomizeWindowController::UpdateUnlockButtonState(int panel)
{
    const GameManager* game = GameManager::Instance();
    if (Engine::Text* label = SkinCostText.Get(); label && game)
    {
        label->SetText(std::to_string(game->GetCurrentSkinCost(IsEliteSkinsPage(panel))));
    }
    const SkinUniqueness uniqueness = GetPageUniqueness(panel);
    // All four tests look at one value, so at most one group is on at a time.
    SetActive(ButtonsGroup, uniqueness == SkinUniqueness::Common);
    SetActive(PrizeMachineGroup, uniqueness == SkinUniqueness::PrizeMachine);
    SetActive(SurpriseChestGroup, uniqueness == SkinUniqueness::SurpriseChest);
    SetActive(AccumulationGroup, uniqueness == SkinUniqueness::Accumulation);
    // Stays off while a run is being shown, so that a second tap cannot start another over it. Without the coins
    // for it the button looks greyed but still answers, with the not-enough-coins notice.
    if (Engine::Button* unlock = UnlockRandomButton.Get())
    {
        unlock->Interactable = !RandomSelectorRunning();
        // The same comparison UnlockRandomSkin makes before paying: coins equal to the price are
        // enough. Without a GameManager the button is greyed.
        const bool affordable = game && game->CoinsCount >= game->GetCurrentSkinCost(IsEliteSkinsPage(panel));
        unlock->NormalColor = affordable ? Engine::Color(1.0f) : UNAFFORDABLE_TINT;
    }
}

// The order matters: every check comes before the payment, the payment before the draw, and
// _selectorWinner is set before the coroutine starts, since it both marks the run and names the
// button to reveal.
void CustomizeWindowController::UnlockRandomSkin()
{
    TapSound();
    GameManager* game = GameManager::Instance();
    std::vector<int> locked = GetLockedSkinsOnPage(PAGE_ON_DISPLAY);
    // The running test is repeated here and not left to the button's Interactable alone, so a call
    // made during a run pays nothing.
    if (!game || locked.empty() || RandomSelectorRunning())
    {
        return;
    }
    const bool elite = IsEliteSkinsPage(PAGE_ON_DISPLAY);
    if (game->CoinsCount < game->GetCurrentSkinCost(elite))
    {
        if (Engine::Animator* notice = NotEnoughCoins.Get())
        {
            notice->Play("NotEnoughShow", 0, 0.0f);
        }
        return;
    }
    // The coins paid and the skin they bought are stored together or not at all.
    auto purchase = Engine::PreferencesStore::Current().BeginTransaction();
    // A refused payment ends here, before any skin is drawn. The transaction object lives to the
    // end of the method, so UnlockSkin below falls inside it as well.
    if (!game->BuySkin(elite))
    {
        return;
    }
    // Two shuffled passes over the page, then the winner drawn on its own, so the passes do not bias it.
    std::vector<int> sequence;
    // With a single locked skin the passes are skipped and the sequence is just the winner. With
    // three locked, two passes give six blinks and the winner a seventh, so at 0.1 seconds a step
    // the light runs for 0.7 seconds before the fallback wait begins.
    if (locked.size() > 1)
    {
        for (int pass = 0; pass < MAX_RANDOM_ANIMATION_ITERATION; ++pass)
        {
            ListShuffler::Shuffle(locked);
            sequence.insert(sequence.end(), locked.begin(), locked.end());
        }
    }
    // Relies on Range leaving out its upper end. The list is not empty here, as checked at the
    // top, so there is a valid position to draw.
    sequence.push_back(locked[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(locked.size())))]);
    // The skin is the player's from the moment it is drawn: the coins are gone, so it is stored now and the
    // selector only shows it. Closing the window or leaving the scene mid-run loses nothing.
    _selectorWinner = sequence.back();
    if (const SkinButton* winner = ButtonAt(_selectorWinner); winner && !game->IsSkinUnlocked(winner->SkinIndex))
    {
        Services::SdkLogger::Info(Services::SdkLogger::Format("Skin {0} bought", winner->SkinIndex));
        game->UnlockSkin(winner->SkinIndex, false);
    }
    if (Engine::Button* unlock = UnlockRandomButton.Get())
    {
        // Takes effect at once, without waiting for a refresh. The UpdateUnlockButtonState call in
        // CompleteRandomSelector turns the button on again.
        unlock->Interactable = false;
    }
    StartCoroutine(StartRandomSelector(std::move(sequence)));
}

// Takes the sequence by value because the coroutine outlives the call that started it; a reference
// to the caller's vector would dangle after the first wait.
Engine::Routine CustomizeWindowController::StartRandomSelector(std::vector<int> sequence)
{
    for (size_t i = 0; i < sequence.size(); ++i)
    {
        if (SkinButton* button = ButtonAt(sequence[i]))
        {
            // Only the last entry is the winner. It may have blinked in the passes too, so it is
            // told apart by its place in the sequence and not by its position value.
            if (i + 1 == sequence.size())
            {
                button->TrippleBlink();
            }
            else
            {
                button->Blink();
            }
        }
        co_await Engine::WaitSeconds{SELECTOR_STEP_SECONDS};
    }
    // The final blink's animation event normally ends the run; without one (no animation) it ends here.
    co_await Engine::WaitSeconds{REVEAL_FALLBACK_SECONDS};
    if (SkinButton* winner = ButtonAt(_selectorWinner))
    {
        CompleteRandomSelector(*winner);
    }
}

// Accepts only the button the run drew. A blink ending on another button, or with no run waiting,
// returns false and changes nothing.
bool CustomizeWindowController::CompleteRandomSelector(SkinButton& button)
{
    SkinButton* winner = ButtonAt(_selectorWinner);
    if (winner != &button)
    {
        return false;
    }
    // Cleared before the refresh below, which reads RandomSelectorRunning and would otherwise keep
    // the purchase button off.
    _selectorWinner = -1;
    // UnlockRandomSkin normally unlocked the skin when it was drawn, so this is skipped unless the
    // skin is still locked.
    if (GameManager* game = GameManager::Instance(); game && !game->IsSkinUnlocked(button.SkinIndex))
    {
        game->UnlockSkin(button.SkinIndex, false);
    }
    UpdateUnlockButtonState(PAGE_ON_DISPLAY);
    if (SkinsController* skins = SkinsController::Instance())
    {
        skins->ChangeSkin(button.SkinIndex, true);
    }
    button.UpdateSelection();
    return true;
}

void CustomizeWindowController::FinishRandomSelector()
{
    SkinButton* winner = ButtonAt(_selectorWinner);
    if (!winner)
    {
        // Also reached when a position is set but its button is gone; without the reset the run
        // would count as under way for good.
        _selectorWinner = -1;
        return;
    }
    // Stops the selector first, so it neither blinks on nor reaches its own fallback. The winner
    // stays in _selectorWinner, which CompleteRandomSelector needs to accept the button.
    StopAllCoroutines();
    CompleteRandomSelector(*winner);
}

// Returns a button, not an index, and unlocks nothing itself. Candidates are the locked prize
// machine skins of every page, each position equally open to the draw; null means none is left,
// and the caller has to handle that.
SkinButton* CustomizeWindowController::GenerateRandomSkinIndexForChest() const
{
    std::vector<SkinButton*> candidates;
    for (const Engine::Handle<SkinButton>& handle : SkinButtons)
    {
        SkinButton* button = handle.Get();
        if (button && button->GetUniqueness() == SkinUniqueness::PrizeMachine && !button->IsSkinUnlocked())
        {
            candidates.push_back(button);
        }
    }
    if (candidates.empty())
    {
        return nullptr;
    }
    return candidates[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

void CustomizeWindowController::SelectColor(int index)
{
    TapSound();
    const GameManager* game = GameManager::Instance();
    // The colour applies to the skin being worn, not to the one in the preview. For a locked
    // colour only the tap sound is heard.
    if (game && game->IsColorUnlocked(game->CurrentSkin, index))
    {
        if (SkinsController* skins = SkinsController::Instance())
        {
            skins->ChangeColor(game->CurrentSkin, index, true);
        }
    }
}

void CustomizeWindowController::UnlockNextColor()
{
    // Every skin comes in one colour: the colour button only answers with its tap.
    TapSound();
}

} // namespace Brindlemoss::Casual::SDK
