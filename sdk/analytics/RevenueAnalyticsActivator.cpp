/*
 * Ties revenue recording to the component's Awake; a repeated wake-up changes nothing, since
 * Activate returns early.
 */
#include "sdk/analytics/RevenueAnalyticsActivator.h"

#include "engine/platform/Application.h"

#include "sdk/analytics/RevenueAnalytics.h"

namespace Sdk
{

void RevenueAnalyticsActivator::Awake()
{
    RevenueAnalytics::Activate(Engine::Application::DataDir());
}

} // namespace Sdk
