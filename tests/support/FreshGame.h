#pragma once

// What a test of the game starts from: its components registered, the ads and A/B services as a fresh launch
// finds them, and the analytics writing into the test's own data directory.
#include "game/core/GameComponents.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/ads/BrindlemossAdsManager.h"

#include "sdk/analytics/GameAnalytics.h"

#include <string>

inline void StartFreshGame(const std::string& dataDir)
{
    Brindlemoss::RegisterGameComponents();
    Brindlemoss::Services::BrindlemossAdsManager::Reset();
    Brindlemoss::Services::BrindlemossAbTestManager::Reset();
    Sdk::GameAnalytics::Shutdown();
    Sdk::GameAnalytics::Initialize(dataDir);
}
