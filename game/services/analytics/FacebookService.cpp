/*
 * Brings up the social service and sets the shared flag once the app has been activated. An
 * already running service is activated at once; otherwise InitCallback finishes the job when Init
 * answers.
 */
#include "game/services/analytics/FacebookService.h"

#include "engine/platform/Application.h"

#include "game/core/SdkLogger.h"

#include "sdk/analytics/Social.h"

#include <stdexcept>

namespace Brindlemoss::Services
{

void FacebookService::InitializeService()
{
    SdkLogger::Info("Call init the FacebookService");
    try
    {
        if (Sdk::Social::IsInitialized())
        {
            Sdk::Social::ActivateApp();
            _isInitialized = true;
            SdkLogger::Info("Activate app the Facebook SDK");
        }
        else
        {
            // The flag stays false after this call until InitCallback has found the service up.
            Sdk::Social::Init(Engine::Application::DataDir(), InitCallback);
            SdkLogger::Info("Initialize the Facebook SDK");
        }
    }
    catch (const std::exception& e)
    {
        SdkLogger::Exception("FacebookService error", e);
    }
}

void FacebookService::InitCallback()
{
    // The callback carries no result, so the service itself is asked whether it came up; on
    // failure the flag stays false.
    if (Sdk::Social::IsInitialized())
    {
        Sdk::Social::ActivateApp();
        _isInitialized = true;
        SdkLogger::Info("Activate app the Facebook SDK");
    }
    else
    {
        SdkLogger::Info("Failed to Initialize the Facebook SDK");
    }
}

} // namespace Brindlemoss::Services
