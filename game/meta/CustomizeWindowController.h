#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/UiListeners.h"

#include "game/core/GameTypes.h"

#include <string>
#include <vector>

namespace Engine
{
class Animator;
class Button;
class Text;
class Image;
class PageScroller;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

struct SkinsConfigurationPreset;
class SkinButton;

// The skins window's content: pages of skin buttons ten to a page, the panel of the page on display (the random
// purchase with its price for common skins, a group of its own for each other class), the free-coins reward
// label and the preview's selected skin. The purchase takes the coins and draws the skin at once, then runs the
// selector light over the page's locked skins and reveals the one drawn.
class CustomizeWindowController : public Engine::Component
{
    ENGINE_COMPONENT("CustomizeWindowController")
public:
    static constexpr int MAX_RANDOM_ANIMATION_ITERATION = 2;
    static constexpr const char* SHOW_COLOR_STATE = "ShowNewColor";
    static constexpr const char* HIDE_COLOR_STATE = "HideNewColor";
    static constexpr const char* IDLE_COLOR_STATE = "IdleNewColor";
    static constexpr const char* IDLE_HIDED_COLOR_STATE = "IdleNewColorHided";
    // The page queries' argument for the page on display; no skin's page is ever this value.
    static constexpr int PAGE_ON_DISPLAY = -1;
    static constexpr float SELECTOR_STEP_SECONDS = 0.1f;

    static void Reflect(Engine::TypeBuilder<CustomizeWindowController>& t);

    std::vector<Engine::Handle<SkinButton>> SkinButtons;
    Engine::Handle<Engine::Button> UnlockRandomButton;
    Engine::Handle<Engine::Text> SkinCostText;
    Engine::Handle<Engine::Text> AdsRewardText;
    Engine::Handle<Engine::PageScroller> Pages;
    Engine::Handle<Engine::Animator> NotEnoughCoins;
    Engine::Handle<Engine::GameObject> ButtonsGroup;
    Engine::Handle<Engine::GameObject> PrizeMachineGroup;
    Engine::Handle<Engine::GameObject> SurpriseChestGroup;
    Engine::Handle<Engine::GameObject> AccumulationGroup;
    Engine::Handle<Engine::Animator> NewColorButtonAnimator;
    Engine::Handle<Engine::Image> FirstColor;
    Engine::Handle<Engine::Image> SecondColor;
    Engine::Handle<Engine::Image> ThirdColor;
    Engine::Handle<Engine::GameObject> FirstColorLock;
    Engine::Handle<Engine::GameObject> SecondColorLock;
    Engine::Handle<Engine::GameObject> ThirdColorLock;
    int CurrentSelectedSkin = 10;
    // Shows the icon of the skin in the preview, beside the model.
    Engine::Handle<Engine::Image> PreviewImage;

    void InitializeFromPreset(const SkinsConfigurationPreset& preset);
    void InitializeSkinsPages();
    void UpdateAllButtons();

    void SelectSkin(int skinIndex);

    void OpenStartPage();
    void UpdateUnlockButtonState(int panel);
    void UnlockRandomSkin();
    SkinButton* GenerateRandomSkinIndexForChest() const;
    void SelectColor(int index);
    void UnlockNextColor();

    // Ends a selector run under way at once (the window closes): the skin drawn is shown and worn.
    void FinishRandomSelector();
    // The final blink of a run ended on this button; false when no run was waiting for it.
    bool CompleteRandomSelector(SkinButton& button);

    bool RandomSelectorRunning() const { return _selectorWinner >= 0; }

    std::vector<int> GetLockedSkinsOnPage(int panel) const;
    bool IsEliteSkinsPage(int panel) const;
    SkinUniqueness GetPageUniqueness(int panel) const;
    int PageOnDisplay() const;
    // The page a skin's button lies on, or PAGE_ON_DISPLAY when the window has no button for it.
    int PageOfSkin(int skinIndex) const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int ResolvePage(int panel) const { return panel == PAGE_ON_DISPLAY ? PageOnDisplay() : panel; }

    SkinButton* ButtonAt(int position) const;
    void GoToPage(int page);
    Engine::Routine StartRandomSelector(std::vector<int> sequence);

    // Position in SkinButtons of the skin a run drew and has still to reveal, or -1.
    int _selectorWinner = -1;
    Engine::UiConnection _pageChanged;
};

} // namespace Brindlemoss::Casual::SDK
