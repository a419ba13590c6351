/*
 * Turns analytics calls into JSON lines and serves a remote configuration read from disk. The
 * event methods only build an object; Append decides whether it is written and adds the custom
 * dimension. Initialize opens the record and, when online, schedules DeliverRemoteConfig, which
 * loads the values, marks them ready and calls the listeners. All of it shares one static state,
 * whose session number lets a delayed delivery recognise that its service has since been stopped.
 */
#include "sdk/analytics/GameAnalytics.h"

#include "engine/platform/Log.h"

#include "sdk/Dispatcher.h"
#include "sdk/SdkConditions.h"
#include "sdk/ServiceRecord.h"

#include <map>
#include <vector>

namespace Sdk
{

namespace
{

struct ServiceState
{
    bool Initialized = false;
    bool Submission = true;
    bool RemoteReady = false;
    // Grows on each online start and on each Shutdown, and survives the reset. A first start
    // schedules delivery for session 1; Shutdown makes it 2 and the next online start 3, so the
    // old delivery for 1 is ignored.
    uint64_t Session = 0;
    std::filesystem::path DataDir;
    std::map<std::string, std::string> Remote;
    std::string Dimension01;
    std::vector<std::function<void()>> Listeners;
    ServiceRecord Record;
};

ServiceState& State()
{
    static ServiceState state;
    return state;
}

const char* StatusName(ProgressionStatus status)
{
    switch (status)
    {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value outside the enumeration; the two functions below fall back the same
    // way.
    return "Start";
}

const char* AdActionName(AdAction action)
{
    switch (action)
    {
        case AdAction::Show:
            return "Show";
        case AdAction::Clicked:
            return "Clicked";
        case AdAction::FailedShow:
            return "FailedShow";
    }
    return "Show";
}

const char* AdTypeName(AdType type)
{
    switch (type)
    {
        case AdType::RewardedVideo:
            return "RewardedVideo";
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::Banner:
            return "Banner";
    }
    return "RewardedVideo";
}

// The single gate for events: before Initialize, after Shutdown or with submission off, the event
// is dropped, not queued.
void Append(nlohmann::ordered_json event)
{
    ServiceState& s = State();
    if (!s.Initialized || !s.Submission)
    {
        return;
    }
    // An empty dimension counts as unset and adds no field.
    if (!s.Dimension01.empty())
    {
        event["custom_01"] = s.Dimension01;
    }
    s.Record.Write(event);
}

// Reads the configuration the service serves; a damaged file serves nothing (one error line).
void ReadRemoteConfig(const std::filesystem::path& file)
{
    ServiceState& s = State();
    // Starts from nothing, so values of an earlier load cannot linger.
    s.Remote.clear();
    const nlohmann::json config = ReadJsonObject(file);
    for (auto it = config.begin(); it != config.end(); ++it)
    {
        // Strings are stored without their JSON quotes; other values keep their JSON text, so 3
        // becomes "3" and true becomes "true".
        s.Remote[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    }
}

void DeliverRemoteConfig(uint64_t session)
{
    ServiceState& s = State();
    if (!s.Initialized || s.Session != session)
    {
        return; // the service was shut down meanwhile
    }
    ReadRemoteConfig(s.DataDir / "remote_config.json");
    // Set before the listeners run, so that one asking IsRemoteConfigsReady gets true and can read
    // the new values.
    s.RemoteReady = true;
    Append({{"category", "remote_configs"}, {"keys", s.Remote.size()}});
    // A listener may subscribe another; call the ones present now.
    const auto listeners = s.Listeners;
    for (const auto& listener : listeners)
    {
        listener();
    }
}

} // namespace

void GameAnalytics::Initialize(const std::filesystem::path& dataDir)
{
    ServiceState& s = State();
    if (s.Initialized)
    {
        return;
    }
    s.DataDir = dataDir;
    s.Record.Open(dataDir / "analytics" / "game_analytics.jsonl");
    // Precedes the offline return below: without a network, events are still recorded and only the
    // configuration stays away.
    s.Initialized = true;
    const SdkConditions conditions = SdkConditions::Load(dataDir);
    if (!conditions.Online)
    {
        Engine::Log::Info("game analytics: offline; the remote configuration will not arrive");
        return;
    }
    const uint64_t session = ++s.Session;
    Dispatcher::After(conditions.RemoteConfigSeconds, [session] { DeliverRemoteConfig(session); });
}

void GameAnalytics::Shutdown()
{
    ServiceState& s = State();
    const uint64_t session = s.Session;
    s.Record.Close();
    s = ServiceState{};
    // The number must outlive the reset; starting again from 0 would let a pending delivery match
    // a later session.
    s.Session = session + 1;
}

bool GameAnalytics::IsInitialized()
{
    return State().Initialized;
}

// An empty tier2 or an absent score leaves its field out altogether. A score of 0 is present and
// is therefore written.
void GameAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& tier1, const std::string& tier2,
                                     std::optional<int> score)
{
    nlohmann::ordered_json event{{"category", "progression"}, {"status", StatusName(status)}, {"progression01", tier1}};
    if (!tier2.empty())
    {
        event["progression02"] = tier2;
    }
    if (score)
    {
        event["score"] = *score;
    }
    Append(std::move(event));
}

void GameAnalytics::DesignEvent(const std::string& eventId)
{
    Append({{"category", "design"}, {"event_id", eventId}});
}

void GameAnalytics::ResourceEvent(ResourceFlowType flow, const std::string& currency, float amount,
                                  const std::string& itemType, const std::string& itemId)
{
    Append({{"category", "resource"},
            {"flow", flow == ResourceFlowType::Source ? "Source" : "Sink"},
            {"currency", currency},
            {"amount", amount},
            {"item_type", itemType},
            {"item_id", itemId}});
}

void GameAnalytics::AdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement)
{
    Append({{"category", "ads"},
            {"action", AdActionName(action)},
            {"ad_type", AdTypeName(type)},
            {"sdk_name", sdkName},
            {"placement", placement}});
}

void GameAnalytics::SetCustomDimension01(const std::string& value)
{
    // Works before Initialize too, and applies to events from now on; an empty value stops the
    // stamping.
    State().Dimension01 = value;
}

void GameAnalytics::SetEnabledEventSubmission(bool enabled)
{
    State().Submission = enabled;
}

bool GameAnalytics::EventSubmissionEnabled()
{
    return State().Submission;
}

// A listener added after a delivery is not called for it; it waits for the next one.
void GameAnalytics::OnRemoteConfigsUpdated(std::function<void()> listener)
{
    State().Listeners.push_back(std::move(listener));
}

bool GameAnalytics::IsRemoteConfigsReady()
{
    return State().Initialized && State().RemoteReady;
}

// Falls back only when the key is missing: a key with an empty text returns that empty text. Until
// delivery the map is empty, so each lookup gives defaultValue.
std::string GameAnalytics::GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue)
{
    const ServiceState& s = State();
    auto it = s.Remote.find(key);
    return it == s.Remote.end() ? defaultValue : it->second;
}

std::filesystem::path GameAnalytics::EventsFile()
{
    return State().Record.File();
}

} // namespace Sdk
