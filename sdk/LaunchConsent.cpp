/*
 * Keeps one flag for the whole process; Pass tells the two services only when it turns the flag
 * on.
 */
#include "sdk/LaunchConsent.h"

#include "sdk/analytics/RevenueAnalytics.h"
#include "sdk/crash/CrashReporter.h"

namespace Sdk
{

namespace
{

bool g_passed = false;

} // namespace

bool LaunchConsent::Passed()
{
    return g_passed;
}

void LaunchConsent::Pass()
{
    if (g_passed)
    {
        return;
    }
    // Set before the calls, so Passed already answers true inside them.
    g_passed = true;
    CrashReporter::ConsentCheckPassed();
    RevenueAnalytics::ConsentCheckPassed();
}

void LaunchConsent::Reset()
{
    g_passed = false;
}

} // namespace Sdk
