/*
 * Starts the attribution service in steps: key, cohort subversion, connect, consent. The shared
 * _isInitialized flag turns true only after the first connect, and SetConsent and
 * OnApplicationResume do nothing before that. In the editor, or when GetInstance fails, the flag
 * is left as it was and nothing connects.
 */
#include "game/services/analytics/TenjinService.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"

#include "game/core/SdkLogger.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/BrindlemossGDPR.h"
#include "game/services/BuildSettings.h"
#include "game/services/CohortNames.h"

#include "sdk/analytics/Attribution.h"

namespace Brindlemoss::Services
{

void TenjinService::Initialize()
{
    if (Engine::Application::IsEditor())
    {
        SdkLogger::Info("TenjinService not initialize in Editor");
        return;
    }
    SdkLogger::Info("TenjinService start initialize");
    if (!GetInstance())
    {
        return;
    }
    if (BrindlemossAbTestManager::PlayerInCohort())
    {
        const std::string cohort = BrindlemossAbTestManager::GetPlayerCohort();
        const int number = CohortNames::GetCohortInt(cohort);
        // Zero is a valid subversion and is sent; a negative number skips the call, and the start
        // goes on without one.
        if (number >= 0)
        {
            SdkLogger::Info(SdkLogger::Format("AB test subversion: {0} , Player cohort: {1}", number, Engine::LogValue(cohort)));
            Sdk::Attribution::AppendAppSubversion(number);
        }
    }
    Connect();
    // Must be set before SetConsent, which returns early while the flag is false; the stored
    // consent status would otherwise not reach the service here.
    _isInitialized = true;
    SetConsent(BrindlemossGDPR::GetGDPRStatus());
}

bool TenjinService::GetInstance()
{
    const auto key = BuildSettings::Get(BuildSettings::ATTRIBUTION_API_KEY);
    if (!key)
    {
        Engine::Log::Error("TenjinService: no attribution key in the build settings; the service stays off");
        return false;
    }
    return Sdk::Attribution::Initialize(Engine::Application::DataDir(), *key);
}

void TenjinService::Connect()
{
    Sdk::Attribution::Connect();
}

void TenjinService::SetConsent(bool value)
{
    if (!_isInitialized)
    {
        return;
    }
    if (value)
    {
        Sdk::Attribution::OptIn();
    }
    else
    {
        Sdk::Attribution::OptOut();
    }
}

// A resume that comes before a completed start is ignored, since Initialize makes the first
// connect itself.
void TenjinService::OnApplicationResume()
{
    if (_isInitialized)
    {
        Connect();
    }
}

} // namespace Brindlemoss::Services
