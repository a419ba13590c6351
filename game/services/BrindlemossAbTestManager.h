#pragma once

#include <optional>
#include <string>

namespace Brindlemoss::Services
{

// The player's A/B cohort: fetched from remote configuration once per launch and kept in the store.
class BrindlemossAbTestManager
{
public:
    static constexpr const char* COHORT_KEY = "cohort";

    static bool PlayerInCohort();
    static std::string InitializeCohort();
    // The stored cohort, else this run's remote one; empty before the first fetch.
    static std::string GetPlayerCohort();
    static int GetCohortInt();

    // Forgets this run's cohort (tests).
    static void Reset();

private:
    static inline std::optional<std::string> _remoteCohort;
};

} // namespace Brindlemoss::Services
