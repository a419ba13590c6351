#pragma once

#include <filesystem>
#include <string>

namespace Sdk
{

// Stand-in for the revenue-analytics service. It is activated by its own component in the scene and then
// writes DATA_DIR/analytics/revenue.jsonl, but only while statistics sending is on. The switch is kept in
// DATA_DIR/analytics/revenue_settings.json across launches, as the service keeps it on the device; it is
// off until first switched on.
class RevenueAnalytics
{
public:
    static void Activate(const std::filesystem::path& dataDir);
    // Until this launch's consent check passed (LaunchConsent) the service records nothing, even with its kept
    // switch on; then its session starts as the switch says.
    static void ConsentCheckPassed();
    static void Shutdown();
    static bool IsActivated();

    static void SetStatisticsSending(bool enabled);
    static bool StatisticsSending();
    static void ReportError(const std::string& message, const std::string& stackTrace);
};

} // namespace Sdk
