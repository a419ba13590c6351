#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace Sdk
{

enum class ProgressionStatus
{
    Start,
    Complete,
    Fail,
};

// Stand-in for the game-analytics service: every event becomes one JSON line in
// DATA_DIR/analytics/game_analytics.jsonl, and remote configuration is read from DATA_DIR/remote_config.json
// (an object of text values) when that file exists. Events sent before Initialize are dropped, as the
// service drops them.
class GameAnalytics
{
public:
    // Starts the service writing under dataDir; reads the remote configuration once.
    static void Initialize(const std::filesystem::path& dataDir);
    static void Shutdown();
    static bool IsInitialized();

    static void ProgressionEvent(ProgressionStatus status, const std::string& tier1, const std::string& tier2 = {},
                                 std::optional<int> score = std::nullopt);
    static void DesignEvent(const std::string& eventId);
    static void SetCustomDimension01(const std::string& value);
    // Events may be switched off (consent withdrawn); switched-off events are not written.
    static void SetEnabledEventSubmission(bool enabled);
    static bool EventSubmissionEnabled();

    static bool IsRemoteConfigsReady();
    // The remote value of key, or defaultValue when the key or the configuration is absent.
    static std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue);

    static std::filesystem::path EventsFile();
};

} // namespace Sdk
