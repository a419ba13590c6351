#pragma once

#include "engine/ui/RectTransform.h"

#include "sdk/ads/AdMediationSettings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Sdk
{

enum class AdFormat
{
    Interstitial,
    Rewarded,
    Banner,
};

// Where the banner sits on the screen, in the network's numbering.
enum class BannerPosition
{
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    BottomLeft = 4,
    BottomCenter = 5,
    BottomRight = 6,
};

// "interstitial", "rewarded", "banner": as the record writes them.
const char* ToString(AdFormat format);

// Stand-in for the ad-mediation service. Loads take time and fail at the configured rate (always when offline);
// a shown ad is drawn over the game by the service itself and stays until a person presses its close button; a
// rewarded video earns its reward only when it has played to its end. Every request, load, failure, show, close
// and reward is one JSON line in DATA_DIR/analytics/ads.jsonl. Notifications are delivered from Update, on the
// caller's thread, in the order they became due. Time is whatever clock the caller passes (the game passes its
// unscaled seconds), so a run on a fixed frame time is deterministic; its random draws come from its own
// generator, seeded by the caller.
class AdMediation
{
public:
    struct Listener
    {
        std::function<void()> Initialized;
        std::function<void(const std::string& unit)> InterstitialLoaded;
        std::function<void(const std::string& unit, const std::string& error)> InterstitialFailed;
        std::function<void(const std::string& unit)> InterstitialDismissed;
        std::function<void(const std::string& unit)> RewardedLoaded;
        std::function<void(const std::string& unit, const std::string& error)> RewardedFailed;
        // The video played to its end: the reward is earned (it comes before the close).
        std::function<void(const std::string& unit)> RewardedReceivedReward;
        std::function<void(const std::string& unit)> RewardedClosed;
        std::function<void(const std::string& unit, float height)> BannerLoaded;
        std::function<void(const std::string& unit, const std::string& error)> BannerFailed;
        std::function<void(const std::string& unit, const std::string& impressionJson)> ImpressionTracked;
    };

    // Names of the widgets the service draws, for people reading a UI dump and for players that press them.
    static constexpr const char* CANVAS_NAME = "AdMediationCanvas";
    static constexpr const char* INTERSTITIAL_NAME = "InterstitialAd";
    static constexpr const char* INTERSTITIAL_CLOSE_NAME = "InterstitialCloseButton";
    static constexpr const char* REWARDED_NAME = "RewardedVideoAd";
    static constexpr const char* REWARDED_CLOSE_NAME = "RewardedCloseButton";
    static constexpr const char* REWARDED_COUNTDOWN_NAME = "RewardedCountdown";
    static constexpr const char* BANNER_NAME = "BannerAd";
    // What the video's countdown reads once it has played to its end.
    static constexpr const char* REWARD_EARNED_TEXT = "Reward earned";
    // The banner's height in the network's density-independent pixels.
    static constexpr float BANNER_HEIGHT = 50.0f;

    // Starts the service: it reports itself initialised InitializeSeconds later. Records go under dataDir
    // (nothing is written when it is empty or does not exist).
    static void Initialize(const AdMediationSettings& settings, Listener listener, uint32_t seed,
                           const std::filesystem::path& dataDir, double now);
    // Stops everything: pending loads are dropped and the ads on screen are taken away.
    static void Shutdown();
    static bool IsInitialized();
    // The outside world as the service sees it now; a test or tool may change it while the service runs.
    static AdMediationSettings& Settings();
    // Advances loads and shows to `now`, refreshes what is on screen and delivers the notifications due.
    static void Update(double now);

    static void LoadAdapters(AdFormat format, const std::vector<std::string>& units, double now);
    static void RequestInterstitial(const std::string& unit, double now);
    // False when no interstitial of that unit is loaded or another ad covers the screen.
    static bool ShowInterstitial(const std::string& unit, double now);
    static void RequestRewarded(const std::string& unit, double now);
    static bool ShowRewarded(const std::string& unit, double now);
    // Loads the banner and puts it on screen once loaded; maxWidth × maxHeight in density-independent pixels.
    static void RequestBanner(const std::string& unit, BannerPosition position, float maxWidth, float maxHeight,
                              double now);
    // False when there is no banner of that unit to take away.
    static bool DestroyBanner(const std::string& unit, double now);
    static void GrantConsent(double now);
    static void RevokeConsent(double now);
    static bool ConsentGranted();

    // The full-screen ad covering the game now, if any.
    static std::optional<AdFormat> FullScreenAdOnScreen();
    static bool BannerOnScreen();
    // Where the banner is on the screen, in pixels from the bottom left (the game keeps that strip clear).
    static std::optional<Engine::UiRect> BannerScreenRect();
    // The network's test console: delivers an impression record as if the network had sent it.
    static void DeliverImpression(const std::string& unit, const std::string& impressionJson);
    // The network's test console: reports, late, the close it lost last (see lost_close_rate); false when it lost
    // none since the last report.
    static bool ReportLostClose(double now);
    static std::filesystem::path RecordFile();
};

} // namespace Sdk
