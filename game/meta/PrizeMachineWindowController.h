#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

#include <string>
#include <vector>

namespace Engine
{
class Animator;
class Image;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

class PrizeComponent;

// The prize machine's window: the boxes with the key marks and the skin on offer, the video panel that refills
// the keys, and the continue hint once nothing is left to open.
class PrizeMachineWindowController : public Engine::Component
{
    ENGINE_COMPONENT("PrizeMachineWindowController")
public:
    Engine::Handle<Engine::Animator> _animator;
    Engine::Handle<Engine::GameObject> _adsButton;
    Engine::Handle<Engine::Animator> _cancelAnimation;
    Engine::Handle<Engine::Animator> _selectBoxTextAnimator;
    Engine::Handle<Engine::GameObject> _skinReward;
    Engine::Handle<Engine::Image> _skinRewardIcon;
    std::vector<Engine::Handle<Engine::GameObject>> _progressBarElements;
    Engine::Handle<Engine::GameObject> _lockUiObject;
    std::vector<Engine::Handle<PrizeComponent>> _prizeComponents;
    Engine::Handle<Engine::Animator> NoAdsAvailable;
    int _currentProgressBarIndex = 0;

    static void Reflect(Engine::TypeBuilder<PrizeMachineWindowController>& t);

    void Show(bool hasSkin, const std::string& skinIcon);
    void ShowAds_GUIAction();
    void Skip_GUIAction();
    void TapToContinue_GUIAction();
    void ShowSkipButton();
    void Close();

    size_t BoxCount() const { return _prizeComponents.size(); }

    // How long the last box's prize stays in view, unless a tap moves on sooner, before the video panel.
    static constexpr float LAST_PRIZE_SECONDS = 1.5f;

    void LockInput(bool locked);
    void HideNextKeyMark();
    void SwitchToAds();
    // The keys ran out: the box just opened shows its prize first, then the video panel takes the screen.
    void SwitchToAdsAfterLastPrize();
    // A skin won: the offer's label says so.
    void AnnounceSkinWon();

    // True while the last prize is on show before the video panel.
    bool ShowingLastPrize() const { return _showingLastPrize; }

    void ShowContinue();
    void AfterKeysVideo();

    bool IsOpen() const { return _open; }

private:
    void ShowAllKeyMarks();
    bool InState(std::string_view state) const;
    Engine::Routine ShowLastPrizeThenAds();
    void SetSkinOfferLabel(const char* localizationKey);

    bool _open = false;
    bool _showingLastPrize = false;
};

} // namespace Brindlemoss::Casual::SDK
