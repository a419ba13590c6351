/*
 * Decides when an interstitial may be shown, starts rewarded videos and switches the banner,
 * leaving the showing itself to the ads driver. Its state is static: the launch time, the last
 * interstitial's time and two delays feed the time gate. A rewarded offer goes through
 * ShowRewardedOffer and ShowRewardedVideo to the driver, and comes back through a callback once
 * the reward is earned. Reports of shown ads go to game analytics; impressions, unit names and
 * errors go to BrindlemossAnalytics.
 */
#include "game/services/ads/BrindlemossAdsManager.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Application.h"
#include "engine/scene/Time.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/services/BrindlemossAnalytics.h"
#include "game/services/ads/MoPubService.h"
#include "game/services/ads/MopubAdsManager.h"
#include "game/services/analytics/GameAnalyticsSDKService.h"

namespace Brindlemoss::Services
{

using Casual::SDK::AdsPlacement;
using Casual::SDK::AdsType;

// Also false while no GameManager exists, so a rewarded or banner call made that early behaves as
// if ads were off.
bool BrindlemossAdsManager::AdsOn()
{
    const Casual::SDK::GameManager* game = Casual::SDK::GameManager::Instance();
    return game && game->CurrentAdsProvider == Casual::SDK::AdsProvider::MoPub;
}

void BrindlemossAdsManager::GameStart()
{
    // The gate measures the wait for the first interstitial from this moment.
    _launchTime = Engine::Time::UnscaledElapsed();
    SdkLogger::Info(SdkLogger::Format("Launch time {0}", _launchTime));
}

void BrindlemossAdsManager::InterstitialSetup(int delayAfterLastAds, int delayAfterAppLaunch)
{
    _delayAfterLastInterstitialAds = delayAfterLastAds;
    _delayAfterAppLaunch = delayAfterAppLaunch;
}

bool BrindlemossAdsManager::CheckTimeForShowInterstitialAds()
{
    const double now = Engine::Time::UnscaledElapsed();
    // The first interstitial waits from the launch, later ones from the previous interstitial.
    // With both delays at 30 and a launch at 2.0, the gate is still shut at 32.0 and open just
    // after; an interstitial shown at 100.0 opens it again at exactly 130.0.
    if (_firstInterstitialDisplayed)
    {
        return now - _lastInterstitialShowTime >= _delayAfterLastInterstitialAds;
    }
    return now - _launchTime > _delayAfterAppLaunch;
}

bool BrindlemossAdsManager::IsInterstitialAvailable()
{
    if (Engine::Application::IsEditor())
    {
        return false;
    }
    return CheckTimeForShowInterstitialAds();
}

void BrindlemossAdsManager::InterstitialAdsWasShown(AdsPlacement placement)
{
    // From here on the gate counts from the last interstitial instead of the launch. Each shown
    // interstitial has to be reported here, or the delay does not start again.
    _firstInterstitialDisplayed = true;
    _lastInterstitialShowTime = Engine::Time::UnscaledElapsed();
    GameAnalyticsSDKService::SendAdsResource(AdsType::Interstitial, placement);
    GameAnalyticsSDKService::SendNewAdEvent(Sdk::AdAction::Show, AdsType::Interstitial, placement, "undefined");
}

bool BrindlemossAdsManager::RewardedAdsIsAvailable()
{
    return CheckRewardedAdsIsAvailableOnDevice();
}

bool BrindlemossAdsManager::CheckRewardedAdsIsAvailableOnDevice()
{
    const MopubAdsManager* ads = MopubAdsManager::Instance();
    return AdsOn() && ads && ads->RewardedReady;
}

void BrindlemossAdsManager::RewardedAdsWasShown(AdsPlacement placement)
{
    GameAnalyticsSDKService::SendAdsResource(AdsType::Rewarded, placement);
    GameAnalyticsSDKService::SendNewAdEvent(Sdk::AdAction::Show, AdsType::Rewarded, placement, "undefined");
}

bool BrindlemossAdsManager::ShowRewardedVideo(std::function<void()> onWatched)
{
    MopubAdsManager* ads = MopubAdsManager::Instance();
    // A driver already waiting on a video would drop the new callback, so that case is refused
    // here and the caller gets false.
    if (!AdsOn() || !ads || !ads->RewardedReady || ads->WaitingForRewardedShown)
    {
        return false;
    }
    // ShowRewarded returns nothing; the outcome is read from the flag it sets before the show and
    // clears again on a refusal.
    ads->ShowRewarded(std::move(onWatched));
    // The network may refuse the show: then nothing is on screen and no reward will come.
    return ads->WaitingForRewardedShown;
}

bool BrindlemossAdsManager::ShowRewardedOffer(AdsPlacement placement, std::function<void()> reward,
                                              Engine::Animator* noVideoNotice)
{
    // The lambda runs after this call has returned, so it owns its placement and reward and looks
    // the GameManager up again at that time. The report is sent before the reward is granted.
    const bool shown = ShowRewardedVideo([placement, reward = std::move(reward)] {
        if (Casual::SDK::GameManager* game = Casual::SDK::GameManager::Instance())
        {
            game->RewardedAdsWasShown(placement);
        }
        else
        {
            RewardedAdsWasShown(placement);
        }
        if (reward)
        {
            reward();
        }
    });
    // The notice also plays when a video was ready but the network refused it.
    if (!shown && noVideoNotice)
    {
        noVideoNotice->Play("NotEnoughShow", 0, 0.0f);
    }
    return shown;
}

void BrindlemossAdsManager::ShowBanner(std::function<void()> callback)
{
    ShowBannerOnDevice(std::move(callback));
}

void BrindlemossAdsManager::ShowBannerOnDevice(std::function<void()> callback)
{
    // The callback runs at once and only when ads are off; with ads on it is neither run nor kept.
    if (AdsOn())
    {
        MoPubService::ShowBanner();
    }
    else if (callback)
    {
        callback();
    }
}

void BrindlemossAdsManager::HideBanner()
{
    if (AdsOn())
    {
        MoPubService::HideBanner();
    }
}

void BrindlemossAdsManager::ShowCrossPromo(std::function<void()> /*callbackSuccess*/,
                                           std::function<void()> /*callbackFail*/)
{}

void BrindlemossAdsManager::HideCrossPromo()
{}

void BrindlemossAdsManager::SetLastImpression(const AdsImpressionData& adsImpressionData)
{
    // A copy is kept, so LastImpression does not depend on the caller's object.
    _lastAdsImpressionData = adsImpressionData;
    BrindlemossAnalytics::SendAdsImpression(&adsImpressionData);
}

void BrindlemossAdsManager::SetLastAdsUnitId(const std::string& lastUnityId)
{
    BrindlemossAnalytics::SetCrashlyticsDataKey(CrashlyticsDataKey::LAST_ADS_UNIT_ID, lastUnityId);
}

void BrindlemossAdsManager::SetLastAdsError(const std::string& lastUnityId, const std::string& lastAdsError)
{
    // SetLastAdsUnitId writes this same unit key but leaves the error alone, so unit and error are
    // sure to belong together only until the next ad event.
    BrindlemossAnalytics::SetCrashlyticsDataKey(CrashlyticsDataKey::LAST_ADS_UNIT_ID, lastUnityId);
    BrindlemossAnalytics::SetCrashlyticsDataKey(CrashlyticsDataKey::LAST_ADS_ERROR, lastAdsError);
}

void BrindlemossAdsManager::Reset()
{
    // These values repeat the initializers in the header; change both together, or a reset run
    // will differ from a fresh launch.
    _delayAfterLastInterstitialAds = 30;
    _delayAfterAppLaunch = 30;
    _lastInterstitialShowTime = 0.0;
    _firstInterstitialDisplayed = false;
    _launchTime = 0.0;
    _lastAdsImpressionData.reset();
}

} // namespace Brindlemoss::Services
