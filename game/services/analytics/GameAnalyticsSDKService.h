#pragma once

#include <filesystem>
#include <string>

#include "game/core/GameTypes.h"

namespace Brindlemoss::Services
{

// The game-analytics sink: level progression, ad events, the cohort and remote configuration. Calls made
// before the service is up are dropped.
class GameAnalyticsSDKService
{
public:
    static constexpr const char* GA_OBJECT_NAME = "GameAnalytics";

    // Brings the service up, writing under dataDir.
    static void Initialize(const std::filesystem::path& dataDir);
    static bool IsInitialized();

    static std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue);
    static void SendStartLevel(const std::string& level);
    static void SendFinishLevel(const std::string& level, int score, bool levelComplete, const std::string& reason);
    static void SendPlayerCohortToAnalytics(const std::string& cohort);
    static void SendAdResourceEvent(Casual::SDK::AdsType type, Casual::SDK::AdsPlacement placement);
    static void SendAdShowEvent(Casual::SDK::AdsType type, Casual::SDK::AdsPlacement placement,
                                const std::string& adsSdk);
};

} // namespace Brindlemoss::Services
