#pragma once

#include "game/core/GameTypes.h"
#include "game/services/ads/AdsImpressionData.h"

#include <functional>
#include <optional>
#include <string>

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Services
{

// The advertisements facade: the interstitial time gate, availability questions, the reports of shown ads, the
// banner switch and the last ad unit, error and impression for the crash reporter. Times are the engine's
// unscaled seconds since the application started.
//
// A rewarded offer follows one pattern:
//     if (BrindlemossAdsManager::RewardedAdsIsAvailable())
//         MopubAdsManager::Instance()->ShowRewarded([] { game->RewardedAdsWasShown(placement); grant(); });
//     else
//         play "NotEnoughShow" on the offer's notice;
// ShowRewardedOffer below is that pattern in one call:
//     BrindlemossAdsManager::ShowRewardedOffer(AdsPlacement::ads_chests, [] { grant(); }, noVideoNotice);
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
    static bool CheckRewardedAdsIsAvailableOnDevice();
    static void RewardedAdsWasShown(Casual::SDK::AdsPlacement placement);
    // Shows a rewarded video when one is ready; once it was watched to its end, reports `placement` and runs
    // `reward`. False (nothing shown, nothing reported) when no video is ready or ads are not on; then
    // "NotEnoughShow" plays from its start on noVideoNotice, when one is given.
    static bool ShowRewardedOffer(Casual::SDK::AdsPlacement placement, std::function<void()> reward,
                                  Engine::Animator* noVideoNotice = nullptr);
    // The video alone: shows one when it is ready and no other is on screen; `onWatched` runs once it was
    // watched to its end. Reports nothing; true while the video is on screen.
    static bool ShowRewardedVideo(std::function<void()> onWatched);

    static void ShowBanner(std::function<void()> callback = nullptr);
    static void ShowBannerOnDevice(std::function<void()> callback);
    static void HideBanner();
    // Cross promotion is not used: neither callback ever runs.
    static void ShowCrossPromo(std::function<void()> callbackSuccess, std::function<void()> callbackFail);
    static void HideCrossPromo();

    static void SetLastImpression(const AdsImpressionData& adsImpressionData);

    static const std::optional<AdsImpressionData>& LastImpression() { return _lastAdsImpressionData; }

    static void SetLastAdsUnitId(const std::string& lastUnityId);
    static void SetLastAdsError(const std::string& lastUnityId, const std::string& lastAdsError);

    // Back to the values of a fresh launch (tests, a new run in the same process).
    static void Reset();

private:
    static bool AdsOn();

    static inline int _delayAfterLastInterstitialAds = 30;
    static inline int _delayAfterAppLaunch = 30;
    static inline double _lastInterstitialShowTime = 0.0;
    static inline bool _firstInterstitialDisplayed = false;
    static inline double _launchTime = 0.0;
    static inline std::optional<AdsImpressionData> _lastAdsImpressionData;
};

} // namespace Brindlemoss::Services
