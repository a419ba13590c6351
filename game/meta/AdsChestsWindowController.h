#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Animator;
class Image;
class Text;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

struct ChestReward;

// The ads-chests window: a closed chest with a video button (a skip button joins it after a short wait); the
// watched video opens the chest on its prize and a continue button.
class AdsChestsWindowController : public Engine::Component
{
    ENGINE_COMPONENT("AdsChestsWindowController")
public:
    static constexpr float SKIP_BUTTON_DELAY = 2.0f;

    Engine::Handle<Engine::Animator> _animator;
    Engine::Handle<Engine::GameObject> _tapToContinueButton;
    Engine::Handle<Engine::GameObject> _skipButton;
    Engine::Handle<Engine::GameObject> _adsButton;
    Engine::Handle<Engine::Image> _skinRewardIcon;
    Engine::Handle<Engine::Text> _coinsCountText;
    // The closed chest, and the two pictures of what it held (the window shows the one that was won).
    Engine::Handle<Engine::GameObject> _closedChest;
    Engine::Handle<Engine::GameObject> _coinsReward;
    Engine::Handle<Engine::GameObject> _skinReward;
    Engine::Handle<Engine::Animator> NoAdsAvailable;

    static void Reflect(Engine::TypeBuilder<AdsChestsWindowController>& t);

    void Show();
    void ShowAds_GUIAction();
    void Skip_GUIAction();
    void TapToContinue_GUIAction();
    void ShowSkipButton(bool show);
    // The prize the video won (nothing when none was left to draw).
    void RewardGiven(const ChestReward* reward);
    void Close();

    bool IsOpen() const { return _open; }

private:
    Engine::Routine ShowSkipButtonRoutine(float delay);
    Engine::Routine WaitForVideoRoutine();
    void OfferAgain();

    bool _open = false;
    bool _videoWatched = false;
};

} // namespace Brindlemoss::Casual::SDK
