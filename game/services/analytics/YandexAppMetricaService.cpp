/*
 * Forwards consent and exceptions to the revenue-analytics service, asking it at the time of the
 * call whether it is active and keeping no state here.
 */
#include "game/services/analytics/YandexAppMetricaService.h"

#include "game/core/SdkLogger.h"
#include "game/core/TypeName.h"

#include "sdk/analytics/RevenueAnalytics.h"

namespace Brindlemoss::Services
{

void YandexAppMetricaService::SetConsent(bool value)
{
    // An exception derived from std::exception is logged here, so a failing service does not
    // interrupt the caller's consent change.
    try
    {
        if (Sdk::RevenueAnalytics::IsActivated())
        {
            Sdk::RevenueAnalytics::SetStatisticsSending(value);
        }
    }
    catch (const std::exception& e)
    {
        SdkLogger::Exception("Critical error SetConsent to appmetrica", e);
    }
}

void YandexAppMetricaService::LogException(const std::exception& exception)
{
    if (Sdk::RevenueAnalytics::IsActivated())
    {
        // C++ exceptions carry no stack trace; their type stands in for it.
        Sdk::RevenueAnalytics::ReportError(exception.what(), Casual::SDK::SimpleTypeName(typeid(exception)));
    }
}

} // namespace Brindlemoss::Services
