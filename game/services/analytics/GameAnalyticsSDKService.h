#pragma once

#include "game/core/GameTypes.h"

#include "sdk/analytics/GameAnalytics.h"

#include <functional>
#include <string>

namespace Brindlemoss::Services
{

// The game-analytics sink: level progression, ad events, the cohort, consent events and remote
// configuration. Calls made before the service is up are dropped, except a consent change, whose event is
// sent once the service comes up.
class GameAnalyticsSDKService
{
public:
    static constexpr const char* GA_OBJECT_NAME = "GameAnalytics";

    // Brings the service up (once); remoteConfigCallback, when given, hears every remote configuration.
    static void Initialize(std::function<void()> remoteConfigCallback);
    static void InstantiateNew();
    static bool IsInitialized();

    static std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue);
    static void SendStartLevel(const std::string& level);
    static void SendFinishLevel(const std::string& level, int score, bool success, const std::string& reason);
    static void ProgressionStartEvent(const std::string& level);
    static void ProgressionFinishEvent(Sdk::ProgressionStatus progressionStatus, const std::string& level, int score,
                                       const std::string& reason);
    static void SendPlayerCohortToAnalytics(const std::string& cohort);
    static void AdShow(Casual::SDK::AdsType adsType, Casual::SDK::AdsPlacement placement, const std::string& adsSdk);
    static void AdClick(Casual::SDK::AdsType adsType, Casual::SDK::AdsPlacement placement, const std::string& adsSdk);
    static void AdFailed(Casual::SDK::AdsType adsType, Casual::SDK::AdsPlacement placement, const std::string& adsSdk);
    static void SendAdsResource(Casual::SDK::AdsType adsType, Casual::SDK::AdsPlacement placement);
    static void SendNewAdEvent(Sdk::AdAction gaAdAction, Casual::SDK::AdsType adsType,
                               Casual::SDK::AdsPlacement placement, const std::string& adsSdk);
    static void SetConsent(bool consent);

    static bool NeedsConsentEventAfterInit() { return _needSendCustomGDPREventAfterInit; }

    // Back to a fresh launch (tests).
    static void Reset();

private:
    static inline bool _gameAnalyticsSdkIsInit = false;
    static inline bool _needSendCustomGDPREventAfterInit = false;
};

} // namespace Brindlemoss::Services
