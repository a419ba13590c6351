/*
 * Keeps two things apart: the cohort this run plays, fixed once in memory, and the cohort in the
 * preferences store, which each fetch overwrites. Whichever of InitializeCohort and
 * KeepStoredCohortForThisRun fixes the run's cohort first decides it until Reset.
 */
#include "game/services/BrindlemossAbTestManager.h"

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/core/SdkLogger.h"
#include "game/services/CohortNames.h"
#include "game/services/analytics/GameAnalyticsSDKService.h"

namespace Brindlemoss::Services
{

bool BrindlemossAbTestManager::PlayerInCohort()
{
    return Engine::PreferencesStore::Current().HasKey(COHORT_KEY);
}

std::string BrindlemossAbTestManager::InitializeCohort()
{
    const std::string cohort = GameAnalyticsSDKService::GetRemoteConfigsValueAsString(COHORT_KEY, CohortNames::CONTROL);
    _remoteCohort = cohort;
    // With a first fetch of A and a later one of B, the run stays on A while the store already
    // holds B.
    if (!_runCohort)
    {
        _runCohort = cohort;
    }
    SdkLogger::Info("Received cohort from GA " + Engine::LogValue(cohort));
    Engine::PreferencesStore::Current().SetString(COHORT_KEY, cohort);
    return cohort;
}

void BrindlemossAbTestManager::KeepStoredCohortForThisRun()
{
    if (!_runCohort && PlayerInCohort())
    {
        _runCohort = Engine::PreferencesStore::Current().GetString(COHORT_KEY);
    }
}

std::string BrindlemossAbTestManager::GetPlayerCohort()
{
    // Looked at before the store, since a late fetch may have replaced the stored cohort mid-run.
    if (_runCohort)
    {
        return *_runCohort;
    }
    auto& prefs = Engine::PreferencesStore::Current();
    if (prefs.HasKey(COHORT_KEY))
    {
        return prefs.GetString(COHORT_KEY);
    }
    return _remoteCohort.value_or(std::string());
}

int BrindlemossAbTestManager::GetCohortInt()
{
    return CohortNames::GetCohortInt(GetPlayerCohort());
}

void BrindlemossAbTestManager::Reset()
{
    _remoteCohort.reset();
    _runCohort.reset();
}

} // namespace Brindlemoss::Services
