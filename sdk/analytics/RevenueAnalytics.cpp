/*
 * Holds one service state for the process and writes events to its record only while the service
 * is activated, sending is on and the launch's consent check has passed. Activate opens the record
 * and reads the kept switch. Shutdown resets the state, so a later Activate may start a new
 * session.
 */
#include "sdk/analytics/RevenueAnalytics.h"

#include "sdk/LaunchConsent.h"
#include "sdk/ServiceRecord.h"

namespace Sdk
{

namespace
{

struct ServiceState
{
    bool Activated = false;
    bool Sending = false;
    bool SessionStarted = false;
    std::filesystem::path Settings;
    ServiceRecord Record;
};

ServiceState& State()
{
    static ServiceState state;
    return state;
}

// The conditions can come true in different orders, so Activate, ConsentCheckPassed and
// SetStatisticsSending each try; the flag allows one session line per activation.
void StartSessionOnce()
{
    ServiceState& s = State();
    if (s.Activated && s.Sending && !s.SessionStarted && LaunchConsent::Passed())
    {
        s.SessionStarted = true;
        s.Record.Write({{"event", "session_start"}});
    }
}

} // namespace

void RevenueAnalytics::Activate(const std::filesystem::path& dataDir)
{
    ServiceState& s = State();
    if (s.Activated)
    {
        return;
    }
    s.Activated = true;
    s.Record.Open(dataDir / "analytics" / "revenue.jsonl");
    s.Settings = dataDir / "analytics" / "revenue_settings.json";
    const nlohmann::json settings = ReadJsonObject(s.Settings);
    s.Sending = ReadJsonFlag(settings, "statistics_sending", false, s.Settings);
    StartSessionOnce();
}

void RevenueAnalytics::ConsentCheckPassed()
{
    StartSessionOnce();
}

void RevenueAnalytics::Shutdown()
{
    State().Record.Close();
    State() = ServiceState{};
}

bool RevenueAnalytics::IsActivated()
{
    return State().Activated;
}

void RevenueAnalytics::SetStatisticsSending(bool enabled)
{
    ServiceState& s = State();
    // A choice made too early is dropped, neither applied nor saved, and has to be made again.
    if (!s.Activated || !LaunchConsent::Passed())
    {
        return;
    }
    if (s.Sending && !enabled)
    {
        // The last line the service sends is that it stops.
        s.Record.Write({{"event", "statistics_sending"}, {"enabled", false}});
    }
    const bool was = s.Sending;
    s.Sending = enabled;
    WriteFileAtomically(s.Settings, nlohmann::json{{"statistics_sending", enabled}}.dump() + "\n");
    if (enabled && !was)
    {
        s.Record.Write({{"event", "statistics_sending"}, {"enabled", true}});
        // Does nothing if the session line was already written before sending was switched off.
        StartSessionOnce();
    }
}

bool RevenueAnalytics::StatisticsSending()
{
    return State().Sending;
}

void RevenueAnalytics::ReportError(const std::string& message, const std::string& stackTrace)
{
    ServiceState& s = State();
    if (s.Activated && s.Sending && LaunchConsent::Passed())
    {
        s.Record.Write({{"event", "error"}, {"message", message}, {"stack_trace", stackTrace}});
    }
}

} // namespace Sdk
