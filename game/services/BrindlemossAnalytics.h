#pragma once

#include <exception>
#include <string>

#include "game/services/ads/AdsImpressionData.h"

namespace Brindlemoss::Services
{

// Tags an exception sent to analytics; the sinks do not use it.
enum class BrindlemossErrorType
{
    undefined = 0,
    ads_parse_impression_error = 1,
};

// The analytics facade the game calls; it fans each call out to the services' sinks.
class BrindlemossAnalytics
{
public:
    static void StartLevel(const std::string& levelNumber);
    static void EndLevel(const std::string& levelNumber, int score, bool levelComplete, int reason);
    static void SendPlayerCohortToAnalytics();
    static void SendToAnalytics(const std::string& cohort);
    static void SendAdsImpression(const AdsImpressionData& addImpression);
    static void SendException(BrindlemossErrorType brindlemossErrorType, const std::exception& exception);
    // A custom key of the crash reporter; nothing when the key or the data is empty.
    static void SetCrashlyticsDataKey(const std::string& key, const std::string& data);
};

} // namespace Brindlemoss::Services
