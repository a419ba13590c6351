/*
 * Passes consent, ad impressions, exceptions and custom keys to the crash reporter through static
 * methods that share one readiness flag. Start launches the dependency check, and only its
 * positive answer sets the flag. Consent, impressions, exceptions and the timed key return without
 * effect before that, and nothing is queued for later.
 */
#include "game/services/analytics/CrashlyticsInit.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/scene/Time.h"

#include "game/core/TypeName.h"

#include "sdk/crash/CrashReporter.h"

namespace Brindlemoss::Services
{

void CrashlyticsInit::Reflect(Engine::TypeBuilder<CrashlyticsInit>&)
{}

void CrashlyticsInit::Start()
{
    // The answer arrives through this callback, so the flag may still be false when Start returns.
    // The lambda captures nothing and writes a static member, so it does not depend on this
    // component still existing.
    Sdk::CrashReporter::CheckAndFixDependenciesAsync(Engine::Application::DataDir(), [](Sdk::DependencyStatus status) {
        if (status == Sdk::DependencyStatus::Available)
        {
            _isInitialized = true;
            Sdk::CrashReporter::SetAnalyticsCollectionEnabled(true);
        }
        else
        {
            Engine::Log::Error("Could not resolve all crash reporter dependencies: UnavailableOther");
        }
    });
}

// Sets both collection switches to the same value. A value given before the dependency check has
// answered is not remembered, and the positive answer turns analytics collection on by itself.
void CrashlyticsInit::SetConsent(bool enabled)
{
    if (!_isInitialized)
    {
        return;
    }
    Sdk::CrashReporter::SetCrashCollectionEnabled(enabled);
    Sdk::CrashReporter::SetAnalyticsCollectionEnabled(enabled);
}

void CrashlyticsInit::SendAdsImpression(const AdsImpressionData& impression)
{
    if (!_isInitialized)
    {
        return;
    }
    Sdk::CrashReporter::LogEvent("ad_impression_shown", {{"adunit_id", impression.adunit_id},
                                                         {"adunit_name", impression.adunit_name},
                                                         {"adunit_format", impression.adunit_format},
                                                         {"currency", impression.currency},
                                                         {"publisher_revenue", impression.publisher_revenue},
                                                         {"network_name", impression.network_name},
                                                         {"precision", impression.precision}});
}

void CrashlyticsInit::LogException(const std::exception& exception)
{
    if (_isInitialized)
    {
        // Because the exception is taken by reference, typeid yields its dynamic type: a
        // std::runtime_error passed as std::exception is named as the runtime error.
        Sdk::CrashReporter::RecordException(Casual::SDK::SimpleTypeName(typeid(exception)), exception.what());
    }
}

void CrashlyticsInit::SetCrashlyticsDataKey(const std::string& key, const std::string& data)
{
    if (!_isInitialized)
    {
        return;
    }
    // Writes the real time since startup together with the caller's pair, so the time tells when
    // the latest key was set. std::to_string gives six decimals, so 12.5 becomes "12.500000".
    Sdk::CrashReporter::SetCustomKeys(
        {{"time_from_start", std::to_string(Engine::Time::RealtimeSinceStartup())}, {key, data}});
}

void CrashlyticsInit::SetCustomKeyWrapper(const std::string& key, const std::string& data)
{
    Sdk::CrashReporter::SetCustomKey(key, data);
}

} // namespace Brindlemoss::Services
