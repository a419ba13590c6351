#include "sdk/analytics/GameAnalytics.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"

namespace Sdk
{

namespace
{

struct ServiceState
{
    bool Initialized = false;
    bool Submission = true;
    bool RemoteReady = false;
    std::filesystem::path File;
    std::map<std::string, std::string> Remote;
    std::string Dimension01;
    std::ofstream Out;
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
    return "Start";
}

void Append(nlohmann::ordered_json event)
{
    ServiceState& s = State();
    if (!s.Initialized || !s.Submission)
    {
        return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    event["ts"] = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    if (!s.Dimension01.empty())
    {
        event["custom_01"] = s.Dimension01;
    }
    s.Out << event.dump() << '\n';
    s.Out.flush();
    if (!s.Out)
    {
        Engine::Log::Error("game analytics: could not write " + s.File.string());
        s.Out.clear();
    }
}

void ReadRemoteConfig(const std::filesystem::path& file)
{
    ServiceState& s = State();
    s.Remote.clear();
    s.RemoteReady = true;
    std::ifstream in(file);
    if (!in)
    {
        return;
    }
    try
    {
        const nlohmann::json config = nlohmann::json::parse(in, nullptr, true, true);
        if (!config.is_object())
        {
            Engine::Log::Error(file.string() + ": remote configuration must be an object of texts");
            return;
        }
        for (auto it = config.begin(); it != config.end(); ++it)
        {
            s.Remote[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
        }
    }
    catch (const nlohmann::json::exception& e)
    {
        Engine::Log::Error(file.string() + ": remote configuration ignored: " + e.what());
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
    std::error_code ec;
    std::filesystem::create_directories(dataDir / "analytics", ec);
    s.File = dataDir / "analytics" / "game_analytics.jsonl";
    s.Out.open(s.File, std::ios::app);
    if (!s.Out)
    {
        Engine::Log::Error("game analytics: cannot open " + s.File.string() + "; events are dropped");
        return;
    }
    ReadRemoteConfig(dataDir / "remote_config.json");
    s.Initialized = true;
}

void GameAnalytics::Shutdown()
{
    ServiceState& s = State();
    s.Out.close();
    s = ServiceState{};
}

bool GameAnalytics::IsInitialized()
{
    return State().Initialized;
}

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

void GameAnalytics::SetCustomDimension01(const std::string& value)
{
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

bool GameAnalytics::IsRemoteConfigsReady()
{
    return State().Initialized && State().RemoteReady;
}

std::string GameAnalytics::GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue)
{
    const ServiceState& s = State();
    auto it = s.Remote.find(key);
    return it == s.Remote.end() ? defaultValue : it->second;
}

std::filesystem::path GameAnalytics::EventsFile()
{
    return State().File;
}

} // namespace Sdk
