#include "game/services/ads/BrindlemossAdsManager.h"

#include "engine/platform/Application.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Time.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/services/ads/MopubAdsManager.h"
#include "game/services/analytics/GameAnalyticsSDKService.h"

namespace Brindlemoss::Services
{

using Casual::SDK::AdsPlacement;
using Casual::SDK::AdsType;

void BrindlemossAdsManager::GameStart()
{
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
    _firstInterstitialDisplayed = true;
    _lastInterstitialShowTime = Engine::Time::UnscaledElapsed();
    GameAnalyticsSDKService::SendAdsResource(AdsType::Interstitial, placement);
    GameAnalyticsSDKService::SendNewAdEvent(Sdk::AdAction::Show, AdsType::Interstitial, placement, "undefined");
}

bool BrindlemossAdsManager::RewardedAdsIsAvailable()
{
    const Casual::SDK::GameManager* game = Casual::SDK::GameManager::Instance();
    const MopubAdsManager* ads = MopubAdsManager::Instance();
    return game && game->CurrentAdsProvider == Casual::SDK::AdsProvider::MoPub && ads && ads->RewardedReady;
}

void BrindlemossAdsManager::RewardedAdsWasShown(AdsPlacement placement)
{
    GameAnalyticsSDKService::SendAdsResource(AdsType::Rewarded, placement);
    GameAnalyticsSDKService::SendNewAdEvent(Sdk::AdAction::Show, AdsType::Rewarded, placement, "undefined");
}

void BrindlemossAdsManager::ShowBanner()
{}

void BrindlemossAdsManager::HideBanner()
{}

void BrindlemossAdsManager::Reset()
{
    _delayAfterLastInterstitialAds = 30;
    _delayAfterAppLaunch = 30;
    _lastInterstitialShowTime = 0.0;
    _firstInterstitialDisplayed = false;
    _launchTime = 0.0;
}

} // namespace Brindlemoss::Services
