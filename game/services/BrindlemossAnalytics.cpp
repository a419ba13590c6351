#include "game/services/BrindlemossAnalytics.h"

#include "game/core/SdkLogger.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/analytics/GameAnalyticsSDKService.h"

namespace Brindlemoss::Services
{

void BrindlemossAnalytics::StartLevel(const std::string& levelNumber)
{
    GameAnalyticsSDKService::SendStartLevel(levelNumber);
}

void BrindlemossAnalytics::EndLevel(const std::string& levelNumber, int score, bool levelComplete, int reason)
{
    GameAnalyticsSDKService::SendFinishLevel(levelNumber, score, levelComplete, SdkLogger::Format("Reason {0}", reason));
}

void BrindlemossAnalytics::SendPlayerCohortToAnalytics()
{
    SendToAnalytics(BrindlemossAbTestManager::GetPlayerCohort());
}

void BrindlemossAnalytics::SendToAnalytics(const std::string& cohort)
{
    if (!cohort.empty())
    {
        GameAnalyticsSDKService::SendPlayerCohortToAnalytics(cohort);
    }
}

void BrindlemossAnalytics::SendAdsImpression(const AdsImpressionData& /*addImpression*/)
{
    // The crash reporter's sink takes impressions once it is part of the build.
}

void BrindlemossAnalytics::SendException(BrindlemossErrorType /*brindlemossErrorType*/, const std::exception& exception)
{
    SdkLogger::Exception("Caught exception sent to analytics", exception);
}

void BrindlemossAnalytics::SetCrashlyticsDataKey(const std::string& key, const std::string& data)
{
    if (key.empty() || data.empty())
    {
        return;
    }
    // The crash reporter's sink keeps the key once it is part of the build.
}

} // namespace Brindlemoss::Services
