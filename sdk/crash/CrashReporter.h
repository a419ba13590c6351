#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Sdk
{

enum class DependencyStatus
{
    Available,
    UnavailableOther,
};

// Stand-in for the crash reporter and its companion event analytics. Before it is up its dependencies are
// checked in the background (DATA_DIR/crash must be writable); the answer comes on the main thread. Once
// up it writes DATA_DIR/crash/events.jsonl (keys, exceptions, events, collection switches),
// DATA_DIR/crash/keys.json (the current custom keys, written off the main thread) and, when the process dies
// of a fatal signal, DATA_DIR/crash/fatal-<unix time>.txt. Crash collection is off until switched on, and the
// switch is kept in DATA_DIR/crash/settings.json across launches, as the platform keeps it.
class CrashReporter
{
public:
    static void CheckAndFixDependenciesAsync(const std::filesystem::path& dataDir,
                                             std::function<void(DependencyStatus)> done);
    // Until this launch's consent check passed (LaunchConsent) the reporter records nothing and writes no report,
    // even with its kept switch on; then it goes by the switch.
    static void ConsentCheckPassed();
    static void Shutdown();
    static bool IsUp();

    static void SetCrashCollectionEnabled(bool enabled);
    static bool CrashCollectionEnabled();
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool AnalyticsCollectionEnabled();

    static void SetCustomKey(const std::string& key, const std::string& value);
    // Several keys at once, in order: a line each in the events, and keys.json written once.
    static void SetCustomKeys(const std::vector<std::pair<std::string, std::string>>& keys);
    static const std::map<std::string, std::string>& CustomKeys();
    // keys.json is written in the background, as the platform's reporter persists its keys: this returns once
    // it holds the current keys. Shutdown, the end of the process and a fatal signal wait for it too.
    static void FlushKeysFile();
    static void RecordException(const std::string& type, const std::string& message);
    static void LogEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& params);
};

} // namespace Sdk
