/*
 * Passes each call on to one or more service classes and keeps no state of its own. Level, ad and
 * cohort events go to game analytics, ad impressions and custom keys to the crash reporter,
 * exceptions to the crash reporter and the revenue service, and consent to all five. Cohort
 * reporting leans on BrindlemossAbTestManager, whose store entry must exist before anything is
 * sent.
 */
#include "game/services/BrindlemossAnalytics.h"

#include "engine/platform/Log.h"

#include "game/core/SdkLogger.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/CohortNames.h"
#include "game/services/ads/MoPubService.h"
#include "game/services/analytics/CrashlyticsInit.h"
#include "game/services/analytics/GameAnalyticsSDKService.h"
#include "game/services/analytics/TenjinService.h"
#include "game/services/analytics/YandexAppMetricaService.h"

namespace Brindlemoss::Services
{

using Casual::SDK::AdsPlacement;
using Casual::SDK::AdsType;

void BrindlemossAnalytics::StartLevel(const std::string& levelNumber)
{
    GameAnalyticsSDKService::SendStartLevel(levelNumber);
}

void BrindlemossAnalytics::EndLevel(const std::string& levelNumber, int score, bool levelComplete, int reason)
{
    // The reason travels as text: 2 is sent as "Reason 2".
    GameAnalyticsSDKService::SendFinishLevel(levelNumber, score, levelComplete,
                                             SdkLogger::Format("Reason {0}", reason));
}

void BrindlemossAnalytics::SendPlayerCohortToAnalytics()
{
    SendToAnalytics(BrindlemossAbTestManager::GetPlayerCohort());
}

void BrindlemossAnalytics::SendToAnalytics(const std::string& cohort)
{
    // The test is on the stored key, not on the cohort passed in, so a call made before
    // InitializeCohort on a new install sends nothing.
    if (!BrindlemossAbTestManager::PlayerInCohort())
    {
        return;
    }
    SdkLogger::Info(
        "Send cohort " +
        SdkLogger::Format("{0} - {1}", Engine::LogValue(cohort),
                          CohortNames::GetCohortInt(BrindlemossAbTestManager::GetPlayerCohort())));
    // The key can exist with an empty value, and an empty cohort is not reported.
    if (!cohort.empty())
    {
        GameAnalyticsSDKService::SendPlayerCohortToAnalytics(cohort);
    }
}

void BrindlemossAnalytics::AdShow(AdsType adsType, AdsPlacement placement, const std::string& adsSdk)
{
    GameAnalyticsSDKService::AdShow(adsType, placement, adsSdk);
}

void BrindlemossAnalytics::AdClick(AdsType adsType, AdsPlacement placement, const std::string& adsSdk)
{
    GameAnalyticsSDKService::AdClick(adsType, placement, adsSdk);
}

void BrindlemossAnalytics::AdFailed(AdsType adsType, AdsPlacement placement, const std::string& adsSdk)
{
    GameAnalyticsSDKService::AdFailed(adsType, placement, adsSdk);
}

// Accepting and withdrawing both run through this one list, so the two cannot reach different
// services. A service left out here would hear of neither.
void BrindlemossAnalytics::SetConsentEverywhere(bool consent)
{
    GameAnalyticsSDKService::SetConsent(consent);
    TenjinService::SetConsent(consent);
    MoPubService::SetConsent(consent);
    CrashlyticsInit::SetConsent(consent);
    YandexAppMetricaService::SetConsent(consent);
}

void BrindlemossAnalytics::AcceptGDPR()
{
    SetConsentEverywhere(true);
}

void BrindlemossAnalytics::WithdrawGDPR()
{
    SetConsentEverywhere(false);
}

void BrindlemossAnalytics::SendAdsImpression(const AdsImpressionData* addImpression)
{
    if (addImpression)
    {
        CrashlyticsInit::SendAdsImpression(*addImpression);
    }
}

// The error type is left unnamed because neither sink receives it.
void BrindlemossAnalytics::SendException(BrindlemossErrorType, const std::exception& exception)
{
    CrashlyticsInit::LogException(exception);
    YandexAppMetricaService::LogException(exception);
}

void BrindlemossAnalytics::SetCrashlyticsDataKey(const std::string& key, const std::string& data)
{
    if (!key.empty() && !data.empty())
    {
        CrashlyticsInit::SetCrashlyticsDataKey(key, data);
    }
}

} // namespace Brindlemoss::Services
