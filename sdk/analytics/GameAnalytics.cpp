#include "sdk/analytics/GameAnalytics.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"
#include "sdk/records/RecordFile.h"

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
    RecordFile Out;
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
    s.Out.Append(event.dump());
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
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (std::string deep = Engine::CheckJsonDepth(text, file.string()); !deep.empty())
    {
        Engine::Log::Error(deep + "; remote configuration ignored");
        return;
    }
    try
    {
        const nlohmann::json config = nlohmann::json::parse(text, nullptr, true, true);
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
        Engine::Log::Error(Engine::DescribeJsonError(file.string(), e.what()) + "; remote configuration ignored");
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
    if (!s.Out.Open(s.File))
    {
        return;
    }
    ReadRemoteConfig(dataDir / "remote_config.json");
    s.Initialized = true;
}

void GameAnalytics::Shutdown()
{
    ServiceState& s = State();
    s.Out.Close();
    s.Initialized = false;
    s.Submission = true;
    s.RemoteReady = false;
    s.File.clear();
    s.Remote.clear();
    s.Dimension01.clear();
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
