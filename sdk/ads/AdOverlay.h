#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiListeners.h"

#include "sdk/ads/AdMediation.h"

#include <functional>
#include <optional>
#include <string>

namespace Engine
{
class GameObject;
}

namespace Sdk
{

// The widgets the ad network draws over the game: a canvas of its own above the game's interface, laid out in
// the network's density-independent pixels (a 360 × 640 reference screen), holding at most one full-screen ad
// and the banner. Every full-screen ad takes all touches on it, so nothing under it is pressed by mistake.
class AdOverlay
{
public:
    // The house ad; its close button shows once SetInterstitialCloseIn reaches 0.
    void ShowInterstitial(const std::string& unit, std::function<void()> onClose);
    void SetInterstitialCloseIn(double seconds);
    void ShowRewarded(const std::string& unit, std::function<void()> onClose);
    // Seconds left of the video and how much of it has played (0..1).
    void SetRewardedProgress(double secondsLeft, float played);
    void HideFullScreen();

    void ShowBanner(const std::string& unit, BannerPosition position, float width, float height);
    void HideBanner();
    bool BannerShown() const;
    // The banner's rectangle on the screen in pixels; nothing while none shows.
    std::optional<Engine::UiRect> BannerRect() const;

    // Takes everything off the screen (the service stops).
    void Clear();

private:
    Engine::GameObject* Canvas();

    Engine::Handle<Engine::GameObject> _canvas;
    Engine::Handle<Engine::GameObject> _fullScreen;
    Engine::Handle<Engine::GameObject> _close;
    Engine::Handle<Engine::GameObject> _closeTimer;
    Engine::Handle<Engine::GameObject> _countdown;
    Engine::Handle<Engine::GameObject> _playhead;
    Engine::Handle<Engine::GameObject> _banner;
    Engine::UiConnection _closeClicks;
};

} // namespace Sdk
