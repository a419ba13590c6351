#include "game/services/analytics/GameAnalyticsSDKService.h"

#include "game/core/SdkLogger.h"
#include "sdk/analytics/GameAnalytics.h"

namespace Brindlemoss::Services
{

void GameAnalyticsSDKService::Initialize(const std::filesystem::path& dataDir)
{
    Sdk::GameAnalytics::Initialize(dataDir);
}

bool GameAnalyticsSDKService::IsInitialized()
{
    return Sdk::GameAnalytics::IsInitialized();
}

std::string GameAnalyticsSDKService::GetRemoteConfigsValueAsString(const std::string& key,
                                                                   const std::string& defaultValue)
{
    if (!IsInitialized())
    {
        return defaultValue;
    }
    return Sdk::GameAnalytics::GetRemoteConfigsValueAsString(key, defaultValue);
}

void GameAnalyticsSDKService::SendStartLevel(const std::string& level)
{
    if (!IsInitialized())
    {
        return;
    }
    SdkLogger::Info("[DEVICE] GA.ProgressionStartEvent level=" + level);
    Sdk::GameAnalytics::ProgressionEvent(Sdk::ProgressionStatus::Start, level);
}

void GameAnalyticsSDKService::SendFinishLevel(const std::string& level, int score, bool levelComplete,
                                              const std::string& reason)
{
    if (!IsInitialized())
    {
        return;
    }
    Sdk::GameAnalytics::ProgressionEvent(levelComplete ? Sdk::ProgressionStatus::Complete
                                                       : Sdk::ProgressionStatus::Fail,
                                         level, reason, score);
}

void GameAnalyticsSDKService::SendPlayerCohortToAnalytics(const std::string& cohort)
{
    if (!IsInitialized())
    {
        return;
    }
    Sdk::GameAnalytics::DesignEvent("PlayerCohort:" + cohort);
    Sdk::GameAnalytics::SetCustomDimension01(cohort);
}

void GameAnalyticsSDKService::SendAdResourceEvent(Casual::SDK::AdsType type, Casual::SDK::AdsPlacement placement)
{
    if (!IsInitialized())
    {
        return;
    }
    Sdk::GameAnalytics::DesignEvent(std::string("AdResource:") + Casual::SDK::ToString(type) + ":" +
                                    Casual::SDK::ToString(placement));
}

void GameAnalyticsSDKService::SendAdShowEvent(Casual::SDK::AdsType type, Casual::SDK::AdsPlacement placement,
                                              const std::string& adsSdk)
{
    if (!IsInitialized())
    {
        return;
    }
    Sdk::GameAnalytics::DesignEvent(std::string("Ad:Show:") + Casual::SDK::ToString(type) + ":" +
                                    Casual::SDK::ToString(placement) + ":" + adsSdk);
}

} // namespace Brindlemoss::Services
