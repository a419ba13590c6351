#pragma once

#include <filesystem>
#include <functional>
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

enum class ResourceFlowType
{
    Source,
    Sink,
};

enum class AdAction
{
    Show,
    Clicked,
    FailedShow,
};

enum class AdType
{
    RewardedVideo,
    Interstitial,
    Banner,
};

// Stand-in for the game-analytics service: every event becomes one JSON line in
// DATA_DIR/analytics/game_analytics.jsonl while event submission is on. Its remote configuration (the flat
// object of texts in DATA_DIR/remote_config.json) arrives remote_config_seconds after start-up when
// the network is online (DATA_DIR/sdk.json), and never when it is offline. Events sent before Initialize
// are dropped, as the service drops them.
class GameAnalytics
{
public:
    // Starts the service writing under dataDir and begins fetching the remote configuration.
    static void Initialize(const std::filesystem::path& dataDir);
    static void Shutdown();
    static bool IsInitialized();

    static void ProgressionEvent(ProgressionStatus status, const std::string& tier1, const std::string& tier2 = {},
                                 std::optional<int> score = std::nullopt);
    static void DesignEvent(const std::string& eventId);
    static void ResourceEvent(ResourceFlowType flow, const std::string& currency, float amount,
                              const std::string& itemType, const std::string& itemId);
    static void AdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement);
    static void SetCustomDimension01(const std::string& value);
    // Events may be switched off (consent withdrawn); switched-off events are not written.
    static void SetEnabledEventSubmission(bool enabled);
    static bool EventSubmissionEnabled();

    // Called on the main thread each time a remote configuration arrives. Subscribe before Initialize so
    // that the first one is not missed; Shutdown forgets the subscribers.
    static void OnRemoteConfigsUpdated(std::function<void()> listener);
    static bool IsRemoteConfigsReady();
    // The remote value of key, or defaultValue when the key or the configuration is absent.
    static std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue);

    static std::filesystem::path EventsFile();
};

} // namespace Sdk
