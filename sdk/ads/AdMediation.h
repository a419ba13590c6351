#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Sdk
{

// Stand-in for the ad-mediation service. Loads take time and sometimes fail, a shown ad stays on screen
// for a while before it is dismissed, and every impression is reported. Time is whatever clock the caller
// passes to Update (the game passes its unscaled seconds), so headless runs stay deterministic.
class AdMediation
{
public:
    struct Settings
    {
        double InitializeSeconds = 0.5;
        double LoadSeconds = 1.5;
        double FailureRate = 0.1;       // share of loads that fail
        double ShowSeconds = 2.0;       // how long an ad covers the screen
        uint32_t Seed = 1;
    };

    struct Listener
    {
        std::function<void()> Initialized;
        std::function<void(const std::string& unit)> InterstitialLoaded;
        std::function<void(const std::string& unit, const std::string& error)> InterstitialFailed;
        std::function<void(const std::string& unit)> InterstitialDismissed;
        std::function<void(const std::string& unit)> RewardedLoaded;
        std::function<void(const std::string& unit, const std::string& error)> RewardedFailed;
        std::function<void(const std::string& unit)> RewardedClosed;
        std::function<void(const std::string& unit, const std::string& impressionJson)> ImpressionTracked;
    };

    static void Initialize(const Settings& settings, Listener listener, double now);
    static void Shutdown();
    static bool IsInitialized();
    // Advances loads and shows to `now` and delivers their notifications.
    static void Update(double now);

    static void RequestInterstitial(const std::string& unit, double now);
    static bool ShowInterstitial(const std::string& unit, double now);
    static void RequestRewarded(const std::string& unit, double now);
    static bool ShowRewarded(const std::string& unit, double now);
    static void SetConsent(bool granted);
    static bool ConsentGranted();
    static bool AdOnScreen();
};

} // namespace Sdk
