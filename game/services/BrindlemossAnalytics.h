#pragma once

#include <string>

namespace Brindlemoss::Services
{

// The analytics facade the game calls; it fans each call out to the services' sinks.
class BrindlemossAnalytics
{
public:
    static void StartLevel(const std::string& levelNumber);
    static void EndLevel(const std::string& levelNumber, int score, bool levelComplete, int reason);
    static void SendPlayerCohortToAnalytics();
    static void SendToAnalytics(const std::string& cohort);
};

} // namespace Brindlemoss::Services
