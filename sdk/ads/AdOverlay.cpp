/*
 * Builds, updates and removes the ad widgets on a canvas of their own. A Show call takes down the
 * previous ad of its kind, builds the new one under the canvas and keeps handles to the parts that
 * change later. The caller owns the clock: it passes in the seconds left, and the two Set methods
 * only turn them into text, visibility and bar length. A press on a close button just runs the
 * caller's callback; the ad stays until HideFullScreen, another full-screen Show or Clear removes
 * it.
 */
#include "sdk/ads/AdOverlay.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelStyle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Sdk
{

namespace
{

using Engine::Color;
using Engine::GameObject;
using Engine::Vec2;

// Above every canvas of the game.
constexpr int SORTING_ORDER = 1000;

// Splits 0xRRGGBB into bytes and scales each to 0..1: 0x52b788 is 82, 183 and 136, so about 0.32,
// 0.72 and 0.53.
Color Hex(unsigned rgb, float alpha = 1.0f)
{
    return Color(static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                 static_cast<float>(rgb & 0xff) / 255.0f, alpha);
}

// Anchors are fractions of the parent, with y growing upwards. Where both anchors are equal, size
// is the object's own size; where they differ, size is added to the span between them, so a
// negative value is an inset.
GameObject* Rect(GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size,
                 Vec2 pivot = Vec2(0.5f))
{
    GameObject* object = parent->GetRuntime().CreateObject(name, parent);
    object->AddComponent<Engine::RectTransform>()->SetLayout(anchorMin, anchorMax, pivot, position, size);
    return object;
}

GameObject* Stretch(GameObject* parent, const std::string& name)
{
    return Rect(parent, name, Vec2(0.0f), Vec2(1.0f), Vec2(0.0f), Vec2(0.0f));
}

Engine::Image* Fill(GameObject* object, Color color, bool takesTouches, float cornerRadius = 0.0f)
{
    auto* image = object->AddComponent<Engine::Image>();
    image->SetColor(color);
    image->RaycastTarget = takesTouches;
    // A radius of 0 adds no PanelStyle. With one, the same colour goes to both components.
    if (cornerRadius > 0.0f)
    {
        auto* panel = object->AddComponent<Engine::PanelStyle>();
        panel->CornerRadius = cornerRadius;
        panel->PanelColor = color;
    }
    return image;
}

Engine::Text* Label(GameObject* object, const std::string& text, int size, Color color, bool bold = true,
                    Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter)
{
    auto* label = object->AddComponent<Engine::Text>();
    label->SetText(text);
    label->FontSize = size;
    label->SetColor(color);
    label->Bold = bold;
    label->Alignment = alignment;
    // A label lies over buttons, so it must let the touch through to them.
    label->RaycastTarget = false;
    return label;
}

// Keeps a full-screen ad's content whole on any screen: scaled down (never up) so that its designed size, with a
// margin for the close button around it, fits the screen it is shown on, a landscape window included.
class FitOnScreen : public Engine::Component
{
    ENGINE_COMPONENT("AdOverlayFitOnScreen")
public:
    // The content's size before scaling. Apply divides by both numbers, so neither may be 0.
    Vec2 Designed{360.0f, 640.0f};
    // Room kept free per axis, both sides together: 104 leaves 52 on each side of centred content.
    Vec2 Margin{0.0f};

    // Measures the parent's laid-out size, because the canvas need not be exactly 360 × 640.
    // Without a rectangle on both objects the scale stays as it was.
    void Apply()
    {
        auto* rect = GetGameObject().GetComponent<Engine::RectTransform>();
        const Engine::GameObject* parent = GetGameObject().Parent();
        const auto* room = parent ? parent->GetComponent<Engine::RectTransform>() : nullptr;
        if (!rect || !room)
        {
            return;
        }
        const Vec2 size = room->Layout().Local.Size();
        // Taking the smallest ratio keeps the proportions. In a 360 × 640 room the interstitial's
        // card gets (360 - 104) / 300, about 0.85, and (640 - 104) / 440, about 1.22, so it is
        // scaled to 0.85.
        const float fit = std::min({1.0f, (size.x - Margin.x) / Designed.x, (size.y - Margin.y) / Designed.y});
        // A room narrower than the margin gives a negative ratio, which would mirror the content;
        // the floor keeps the scale positive.
        const float scale = std::max(fit, 0.1f);
        // Comparing x is enough, as x and y are set together; an unchanged scale is not written
        // again.
        if (GetTransform().LocalScale().x != scale)
        {
            GetTransform().SetLocalScale(Engine::Vec3(scale, scale, 1.0f));
        }
    }

protected:
    void Start() override { Apply(); }
    // Repeated after the updates so that a resized window is followed while the ad is up.
    void LateUpdate() override { Apply(); }
};

// A surface that takes every touch on it and does nothing with it: the game under an ad hears none.
void SwallowTouches(GameObject* object)
{
    object->AddComponent<Engine::Button>();
}

GameObject* CloseButton(GameObject* parent, const std::string& name, std::function<void()> onClose,
                        Engine::UiConnection& connection)
{
    GameObject* close = Rect(parent, name, Vec2(1.0f), Vec2(1.0f), Vec2(-26.0f, -26.0f), Vec2(36.0f));
    Fill(close, Hex(0x343a40), true, 18.0f);
    // The connection goes back to the caller so that HideFullScreen can cut onClose off while the
    // destroyed button still exists until the end of the frame.
    connection = close->AddComponent<Engine::Button>()->AddClickListener(std::move(onClose));
    Label(Stretch(close, "Label"), "X", 18, Hex(0xffffff));
    return close;
}

// The house ad's game, drawn as its icon, name and call to action.
// The ad unit is the network's bookkeeping, never shown to the player.
void HouseAd(GameObject* card)
{
    // The pieces hang from the top, middle and bottom of the card, so one set of offsets serves
    // both the 440 high interstitial and the 340 high video frame. The lower one is a tight fit:
    // the icon ends 105 + 55 = 160 below the top, exactly where the title starts (170 + 10 - 20).
    Label(Rect(card, "Sponsored", Vec2(0.0f, 1.0f), Vec2(0.0f, 1.0f), Vec2(44.0f, -20.0f), Vec2(80.0f, 22.0f)), "Ad",
          14, Hex(0x6c584c), false, Engine::TextAnchor::MiddleLeft);
    Fill(Rect(card, "Icon", Vec2(0.5f, 1.0f), Vec2(0.5f, 1.0f), Vec2(0.0f, -105.0f), Vec2(110.0f)), Hex(0x52b788),
         false, 60.0f);
    Label(Rect(card, "Title", Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(0.0f, -10.0f), Vec2(260.0f, 40.0f)),
          "Pebble Pond", 28, Hex(0x1b4332));
    auto* pitch = Label(Rect(card, "Pitch", Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(0.0f, -50.0f), Vec2(270.0f, 44.0f)),
                        "Skip stones, stack lily pads, relax.", 15, Hex(0x2d6a4f), false);
    pitch->Wrap = true;
    pitch->MinFontSize = 13;
    GameObject* install =
        Rect(card, "InstallButton", Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 44.0f), Vec2(200.0f, 48.0f));
    Fill(install, Hex(0x2d6a4f), true, 24.0f);
    // No listener is attached: the button takes the press and nothing else happens.
    install->AddComponent<Engine::Button>();
    Label(Stretch(install, "Label"), "Play free", 20, Hex(0xffffff));
}

} // namespace

GameObject* AdOverlay::Canvas()
{
    // The canvas is built on first use and again once the handle finds no object, as after Clear,
    // so callers fetch it through here each time.
    if (GameObject* canvas = _canvas.Get())
    {
        return canvas;
    }
    GameObject* canvas = Engine::Runtime::Current().CreateObject(AdMediation::CANVAS_NAME);
    auto* component = canvas->AddComponent<Engine::Canvas>();
    component->SetReferenceResolution(Vec2(360.0f, 640.0f));
    component->SetMatchWidthOrHeight(0.5f);
    component->SetSortingOrder(SORTING_ORDER);
    canvas->AddComponent<Engine::RectTransform>()->SetLayout(Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(0.0f),
                                                             Vec2(0.0f));
    _canvas = canvas;
    return canvas;
}

void AdOverlay::ShowInterstitial(const std::string& /*unit*/, std::function<void()> onClose)
{
    // Removes a full-screen ad of either format and disconnects its close listener before
    // _closeClicks is reused.
    HideFullScreen();
    GameObject* ad = Stretch(Canvas(), AdMediation::INTERSTITIAL_NAME);
    Fill(ad, Hex(0x081c15, 0.96f), true);
    SwallowTouches(ad);
    GameObject* card = Rect(ad, "HouseAd", Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(300.0f, 440.0f));
    Fill(card, Hex(0xd8f3dc), true, 20.0f);
    HouseAd(card);
    // Clear of the close button's corner on every side, so the card stays centred.
    auto* fit = card->AddComponent<FitOnScreen>();
    fit->Designed = Vec2(300.0f, 440.0f);
    // The close button reaches 26 + 18 = 44 in from the edges, so 52 on each side leaves a gap of
    // 8.
    fit->Margin = Vec2(104.0f, 104.0f);
    // Scales the card right away instead of waiting for the component's Start.
    fit->Apply();
    // The timer has the same place and size as the close button; only one of the two is active at
    // a time.
    _closeTimer = Rect(ad, "CloseTimer", Vec2(1.0f), Vec2(1.0f), Vec2(-26.0f, -26.0f), Vec2(36.0f));
    Label(_closeTimer.Get(), "", 16, Hex(0xffffff, 0.8f));
    GameObject* close = CloseButton(ad, AdMediation::INTERSTITIAL_CLOSE_NAME, std::move(onClose), _closeClicks);
    // Hidden until SetInterstitialCloseIn is given 0 or less, so the caller has to keep calling it
    // or the ad can't be closed.
    close->SetActive(false);
    _close = close;
    _fullScreen = ad;
}

void AdOverlay::SetInterstitialCloseIn(double seconds)
{
    GameObject* close = _close.Get();
    GameObject* timer = _closeTimer.Get();
    // A rewarded ad has no close timer, and HideFullScreen clears both handles, so the call does
    // nothing unless an interstitial is up.
    if (!close || !timer)
    {
        return;
    }
    const bool shown = seconds <= 0.0;
    if (close->ActiveSelf() != shown)
    {
        close->SetActive(shown);
        timer->SetActive(!shown);
    }
    if (!shown)
    {
        // Rounded up, so 2.1 reads 3 and 0.2 reads 1; a 0 is not seen, because the button has
        // replaced the timer by then.
        timer->GetComponent<Engine::Text>()->SetText(std::to_string(static_cast<int>(std::ceil(seconds))));
    }
}

void AdOverlay::ShowRewarded(const std::string& /*unit*/, std::function<void()> onClose)
{
    HideFullScreen();
    GameObject* ad = Stretch(Canvas(), AdMediation::REWARDED_NAME);
    Fill(ad, Hex(0x000000), true);
    SwallowTouches(ad);
    GameObject* video = Rect(ad, "Video", Vec2(0.0f, 0.5f), Vec2(1.0f, 0.5f), Vec2(0.0f), Vec2(0.0f, 360.0f));
    Fill(video, Hex(0x1d3557), false);
    GameObject* frame = Rect(video, "Frame", Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(300.0f, 340.0f));
    Fill(frame, Hex(0xd8f3dc), false, 20.0f);
    HouseAd(frame);
    // Below the countdown and the close button, above the playhead, on a landscape screen too.
    auto* fit = frame->AddComponent<FitOnScreen>();
    fit->Designed = Vec2(300.0f, 340.0f);
    fit->Margin = Vec2(24.0f, 0.0f);
    fit->Apply();
    // The two fits share the work. The frame's guards the width; the band's designed width of 1
    // makes its width ratio huge, so height decides. On a 640 × 360 ad the band gets (360 - 104) /
    // 360, about 0.71, and the frame, itself at 1, shrinks with it as its child.
    auto* band = video->AddComponent<FitOnScreen>();
    band->Designed = Vec2(1.0f, 360.0f);
    band->Margin = Vec2(0.0f, 104.0f);
    band->Apply();
    GameObject* bar = Rect(ad, "Playhead", Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(0.0f, 30.0f), Vec2(-24.0f, 6.0f));
    Fill(bar, Hex(0xffffff, 0.25f), false);
    GameObject* played = Stretch(bar, "Played");
    auto* fill = Fill(played, Hex(0xffd166), false);
    // Progress is drawn by filling the image from 0 to 1, so the object keeps the full length of
    // the bar.
    fill->FillMethod = Engine::ImageFillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    _playhead = played;
    GameObject* countdown = Rect(ad, AdMediation::REWARDED_COUNTDOWN_NAME, Vec2(0.0f, 1.0f), Vec2(0.0f, 1.0f),
                                 Vec2(90.0f, -26.0f), Vec2(160.0f, 30.0f));
    Label(countdown, "", 16, Hex(0xffffff), true, Engine::TextAnchor::MiddleLeft);
    _countdown = countdown;
    // Unlike the interstitial's, this button is active from the start, so the video can be left
    // early. onClose is not told which it was; the caller must know whether the reward was earned.
    _close = CloseButton(ad, AdMediation::REWARDED_CLOSE_NAME, std::move(onClose), _closeClicks);
    _fullScreen = ad;
}

void AdOverlay::SetRewardedProgress(double secondsLeft, float played)
{
    if (GameObject* countdown = _countdown.Get())
    {
        // Rounded up as well: 14.2 left reads "Reward in 15 s", and the earned text comes only at
        // 0 or below.
        countdown->GetComponent<Engine::Text>()->SetText(
            secondsLeft > 0.0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(secondsLeft))) + " s"
                              : std::string(AdMediation::REWARD_EARNED_TEXT));
    }
    if (GameObject* bar = _playhead.Get())
    {
        bar->GetComponent<Engine::Image>()->SetFillAmount(played);
    }
}

void AdOverlay::HideFullScreen()
{
    if (GameObject* ad = _fullScreen.Get())
    {
        ad->GetRuntime().Destroy(ad);
        // Gone from the screen now, though the object lives to the end of the frame.
        ad->SetActive(false);
    }
    // Done outside the check above, so the listener is dropped even when the ad object was already
    // destroyed elsewhere.
    _closeClicks.Disconnect();
    // The part handles must go too, or the Set methods could still reach into an ad that is
    // waiting to be destroyed.
    _fullScreen.Reset();
    _close.Reset();
    _closeTimer.Reset();
    _countdown.Reset();
    _playhead.Reset();
}

void AdOverlay::ShowBanner(const std::string& /*unit*/, BannerPosition position, float width, float height)
{
    HideBanner();
    // The two lines below rely on the numbering of BannerPosition: 0 to 2 are the top row, 3 the
    // centre, 4 to 6 the bottom row. BottomCenter, 5, gives (0.5, 0) and TopRight, 2, gives (1,
    // 1).
    const int index = static_cast<int>(position);
    const float x = index == 0 || index == 4 ? 0.0f : (index == 2 || index == 6 ? 1.0f : 0.5f);
    const float y = index <= 2 ? 1.0f : (index == 3 ? 0.5f : 0.0f);
    // Anchor and pivot are the same point, so position 0 sets the banner flush against its edge or
    // corner.
    GameObject* banner =
        Rect(Canvas(), AdMediation::BANNER_NAME, Vec2(x, y), Vec2(x, y), Vec2(0.0f), Vec2(width, height), Vec2(x, y));
    Fill(banner, Hex(0x264653), true, 4.0f);
    SwallowTouches(banner);
    Fill(Rect(banner, "Icon", Vec2(0.0f, 0.5f), Vec2(0.0f, 0.5f), Vec2(25.0f, 0.0f), Vec2(36.0f)), Hex(0x52b788), false,
         18.0f);
    // Stretched, 100 narrower than the banner and moved right by 10: 60 stays free on the left,
    // where the icon ends at 43, and 40 on the right.
    Label(Rect(banner, "Title", Vec2(0.0f), Vec2(1.0f), Vec2(10.0f, 0.0f), Vec2(-100.0f, 0.0f)),
          "Pebble Pond: play free", 14, Hex(0xffffff), true, Engine::TextAnchor::MiddleLeft);
    Label(Rect(banner, "Sponsored", Vec2(1.0f, 0.5f), Vec2(1.0f, 0.5f), Vec2(-26.0f, 0.0f), Vec2(36.0f, 20.0f)), "Ad",
          13, Hex(0xe9c46a), false);
    _banner = banner;
}

void AdOverlay::HideBanner()
{
    if (GameObject* banner = _banner.Get())
    {
        banner->GetRuntime().Destroy(banner);
        banner->SetActive(false);
    }
    _banner.Reset();
}

// Asks only whether the object exists; BannerRect also wants it active, so it can return nothing
// while this is true.
bool AdOverlay::BannerShown() const
{
    return _banner.IsAlive();
}

std::optional<Engine::UiRect> AdOverlay::BannerRect() const
{
    const GameObject* banner = _banner.Get();
    const auto* rect = banner && banner->ActiveInHierarchy() ? banner->GetComponent<Engine::RectTransform>() : nullptr;
    if (!rect)
    {
        return std::nullopt;
    }
    return rect->ScreenRect();
}

void AdOverlay::Clear()
{
    // Both ads are deactivated first and vanish at once; the canvas then has nothing left to show
    // while it waits for destruction.
    HideFullScreen();
    HideBanner();
    if (GameObject* canvas = _canvas.Get())
    {
        canvas->GetRuntime().Destroy(canvas);
    }
    _canvas.Reset();
}

} // namespace Sdk
