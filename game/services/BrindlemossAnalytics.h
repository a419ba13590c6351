#pragma once

#include "game/core/GameTypes.h"
#include "game/services/ads/AdsImpressionData.h"

#include <exception>
#include <string>

namespace Brindlemoss::Services
{

// Tags an exception sent to the crash and revenue services; the services themselves do not use it.
enum class BrindlemossErrorType
{
    undefined = 0,
    ads_parse_impression_error = 1,
};

// Key names of the crash reporter's custom keys.
struct CrashlyticsDataKey
{
    static constexpr const char* TIME_FROM_START = "time_from_start";
    static constexpr const char* SESSION_LENGTH = "session_length";
    static constexpr const char* LAST_ADS_UNIT_ID = "last_ads_unit_id";
    static constexpr const char* LAST_ADS_ERROR = "last_ads_error";
};

// The analytics facade the game calls; it fans each call out to the services' sinks.
class BrindlemossAnalytics
{
public:
    static void StartLevel(const std::string& levelNumber);
    static void EndLevel(const std::string& levelNumber, int score, bool levelComplete, int reason);
    static void SendPlayerCohortToAnalytics();
    static void SendToAnalytics(const std::string& cohort);
    static void AdShow(Casual::SDK::AdsType adsType, Casual::SDK::AdsPlacement placement, const std::string& adsSdk);
    static void AdClick(Casual::SDK::AdsType adsType, Casual::SDK::AdsPlacement placement, const std::string& adsSdk);
    static void AdFailed(Casual::SDK::AdsType adsType, Casual::SDK::AdsPlacement placement, const std::string& adsSdk);
    // Consent on, resp. off, for every service: game analytics, attribution, ads, crash reporter, revenue.
    static void AcceptGDPR();
    static void WithdrawGDPR();
    // Nothing is sent for a missing impression.
    static void SendAdsImpression(const AdsImpressionData* addImpression);
    static void SendException(BrindlemossErrorType brindlemossErrorType, const std::exception& exception);
    // Only a key and a value that are both non-empty reach the crash reporter.
    static void SetCrashlyticsDataKey(const std::string& key, const std::string& data);

private:
    static void SetConsentEverywhere(bool consent);
};

} // namespace Brindlemoss::Services
