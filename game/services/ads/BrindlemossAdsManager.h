#pragma once

#include "game/core/GameTypes.h"

namespace Brindlemoss::Services
{

// The advertisements facade: the interstitial time gate and the reports of shown ads. Times are the
// engine's unscaled seconds since the application started.
class BrindlemossAdsManager
{
public:
    static void GameStart();
    static void InterstitialSetup(int delayAfterLastAds, int delayAfterAppLaunch);
    static bool CheckTimeForShowInterstitialAds();
    // False in the editor; otherwise the time gate (it does not ask whether an ad is loaded).
    static bool IsInterstitialAvailable();
    static void InterstitialAdsWasShown(Casual::SDK::AdsPlacement placement);
    static bool RewardedAdsIsAvailable();
    static void RewardedAdsWasShown(Casual::SDK::AdsPlacement placement);
    // The banner, shown again when consent is accepted outside the loading scene and hidden before a
    // withdrawal. The ads driver fills these in.
    static void ShowBanner();
    static void HideBanner();

    // Back to the values of a fresh launch (tests, a new run in the same process).
    static void Reset();

private:
    static inline int _delayAfterLastInterstitialAds = 30;
    static inline int _delayAfterAppLaunch = 30;
    static inline double _lastInterstitialShowTime = 0.0;
    static inline bool _firstInterstitialDisplayed = false;
    static inline double _launchTime = 0.0;
};

} // namespace Brindlemoss::Services
