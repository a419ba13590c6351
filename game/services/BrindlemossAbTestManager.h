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
    // Fetches and stores the cohort. The first call of a run also fixes the cohort this run plays; a later one (a
    // remote configuration that came late, or again) only stores its cohort for the next launch.
    static std::string InitializeCohort();
    // Fixes the stored cohort as this run's (the remote configuration did not come in time).
    static void KeepStoredCohortForThisRun();
    // This run's cohort once fixed; before that the stored cohort, else this run's remote one; empty before the
    // first fetch. So every reader in the main scene sees the cohort analytics were told at its start.
    static std::string GetPlayerCohort();
    static int GetCohortInt();

    // Forgets this run's cohort (tests).
    static void Reset();

private:
    static inline std::optional<std::string> _remoteCohort;
    static inline std::optional<std::string> _runCohort;
};

} // namespace Brindlemoss::Services
