/*
 * Reports crashes, keys and events into a folder that is first checked in the background.
 * CheckAndFixDependenciesAsync starts the check, AwaitCheck polls it through the Dispatcher, and
 * BringUp opens the files and installs the fatal signal report when the folder is usable. Later
 * calls work on one shared ServiceState, and recording needs the service up, the crash switch on
 * and consent passed. Shutdown also invalidates a check still under way.
 */
#include "sdk/crash/CrashReporter.h"

#include "engine/platform/Background.h"
#include "engine/platform/DataFile.h"
#include "engine/platform/Log.h"
#include "engine/scene/Runtime.h"

#include "sdk/Dispatcher.h"
#include "sdk/LaunchConsent.h"
#include "sdk/ServiceRecord.h"
#include "sdk/crash/FatalSignalReport.h"
#include "sdk/crash/KeysFile.h"

#include <future>
#include <memory>

namespace Sdk
{

namespace
{

struct ServiceState
{
    bool Up = false;
    bool CrashCollection = false;
    // Not read from settings.json, so it is off after each start until set.
    bool AnalyticsCollection = false;
    // Goes up by one at each Shutdown. A check remembers the number it began under, and its answer
    // is ignored if the two differ.
    uint64_t Session = 0;
    std::filesystem::path Dir;
    std::map<std::string, std::string> Keys;
    ServiceRecord Record;
};

ServiceState& State()
{
    static ServiceState state;
    return state;
}

// The check the platform makes before it starts: here, that its folder can be written.
DependencyStatus CheckDependencies(const std::filesystem::path& dir)
{
    std::error_code ec;
    // The error is not looked at here: a folder that could not be made shows up in the write test
    // below.
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path probe = dir / ".probe";
    if (!Engine::NotWritableAsFile(probe).empty())
    {
        return DependencyStatus::UnavailableOther;
    }
    {
        // The inner block closes the stream before the probe is removed; some platforms refuse to
        // delete an open file.
        std::ofstream out(probe, std::ios::trunc);
        out << "ok";
        if (!out)
        {
            return DependencyStatus::UnavailableOther;
        }
    }
    std::filesystem::remove(probe, ec);
    return DependencyStatus::Available;
}

// Has to follow each change to Keys. The text is prepared ahead because a signal handler can't
// rely on allocating memory or walking a map.
void RefreshFatalDetails()
{
    std::string text = "custom keys:\n";
    for (const auto& [key, value] : State().Keys)
    {
        text += key + "=" + value + "\n";
    }
    FatalSignalReport::SetDetails(text);
}

void BringUp(const std::filesystem::path& dir)
{
    ServiceState& s = State();
    s.Up = true;
    s.Dir = dir;
    s.Record.Open(dir / "events.jsonl");
    KeysFile::Open(dir / "keys.json");
    s.CrashCollection =
        ReadJsonFlag(ReadJsonObject(dir / "settings.json"), "crash_collection", false, dir / "settings.json");
    // Details are set before arming, so a report has its text from the first moment.
    RefreshFatalDetails();
    FatalSignalReport::Install(dir);
    FatalSignalReport::SetArmed(s.CrashCollection && LaunchConsent::Passed());
}

// The switch kept from an earlier launch counts only once this launch's consent check has passed.
bool Collecting()
{
    const ServiceState& s = State();
    return s.Up && s.CrashCollection && LaunchConsent::Passed();
}

// Polls the background check from the main thread until it has answered.
void AwaitCheck(std::shared_ptr<std::future<DependencyStatus>> check, uint64_t session, std::filesystem::path dir,
                std::function<void(DependencyStatus)> done)
{
    // Headless runs are replayed frame for frame: there the answer comes at the first poll, however slow
    // the disk is.
    const bool headless = Engine::Runtime::HasCurrent() && Engine::Runtime::Current().Options().Headless;
    if (headless)
    {
        check->wait();
    }
    if (check->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    {
        // Queues another poll instead of blocking the main thread.
        Dispatcher::After(0.0, [check, session, dir, done] { AwaitCheck(check, session, dir, done); });
        return;
    }
    const DependencyStatus status = check->get();
    // Shutdown came first: the service stays down and done is not called, so callers can't count
    // on hearing back.
    if (State().Session != session)
    {
        return;
    }
    if (status == DependencyStatus::Available)
    {
        BringUp(dir);
    }
    if (done)
    {
        // Runs after BringUp, so on Available the callback already finds IsUp true.
        done(status);
    }
}

} // namespace

void CrashReporter::CheckAndFixDependenciesAsync(const std::filesystem::path& dataDir,
                                                 std::function<void(DependencyStatus)> done)
{
    const std::filesystem::path dir = dataDir / "crash";
    // Shared because std::function needs a copyable callable and a std::future can only be moved.
    auto check = std::make_shared<std::future<DependencyStatus>>(
        Engine::RunInBackground([dir] { return CheckDependencies(dir); }));
    const uint64_t session = State().Session;
    Dispatcher::After(0.0, [check, session, dir, done = std::move(done)] { AwaitCheck(check, session, dir, done); });
}

void CrashReporter::ConsentCheckPassed()
{
    // Works in either order with BringUp: before it this leaves the report disarmed, and BringUp
    // then checks consent itself.
    FatalSignalReport::SetArmed(Collecting());
}

void CrashReporter::Shutdown()
{
    ServiceState& s = State();
    // Resetting the state would put the number back to 0 and let an old check match again, so it
    // is carried over.
    const uint64_t session = s.Session;
    FatalSignalReport::SetArmed(false);
    s.Record.Close();
    KeysFile::Close();
    s = ServiceState{};
    s.Session = session + 1;
}

bool CrashReporter::IsUp()
{
    return State().Up;
}

void CrashReporter::SetCrashCollectionEnabled(bool enabled)
{
    ServiceState& s = State();
    // A refused call is not saved either; the caller must repeat it once both conditions hold.
    if (!s.Up || !LaunchConsent::Passed())
    {
        return;
    }
    if (s.CrashCollection != enabled)
    {
        // The switch's own line is the last one written when it goes off, the first when it goes on.
        if (!enabled)
        {
            s.Record.Write({{"event", "crash_collection"}, {"enabled", false}});
        }
        s.CrashCollection = enabled;
        if (enabled)
        {
            s.Record.Write({{"event", "crash_collection"}, {"enabled", true}});
        }
    }
    // Up and consent were checked above, so enabled alone decides here. Arming and saving happen
    // even when the value is unchanged.
    FatalSignalReport::SetArmed(enabled);
    WriteFileAtomically(s.Dir / "settings.json", nlohmann::json{{"crash_collection", enabled}}.dump() + "\n");
}

bool CrashReporter::CrashCollectionEnabled()
{
    return State().CrashCollection;
}

void CrashReporter::SetAnalyticsCollectionEnabled(bool enabled)
{
    if (State().Up)
    {
        State().AnalyticsCollection = enabled;
    }
}

bool CrashReporter::AnalyticsCollectionEnabled()
{
    return State().AnalyticsCollection;
}

void CrashReporter::SetCustomKey(const std::string& key, const std::string& value)
{
    SetCustomKeys({{key, value}});
}

void CrashReporter::SetCustomKeys(const std::vector<std::pair<std::string, std::string>>& keys)
{
    ServiceState& s = State();
    // Keys given while not collecting are dropped, not queued.
    if (!Collecting() || keys.empty())
    {
        return;
    }
    for (const auto& [key, value] : keys)
    {
        // A repeated key keeps its last value but gets a record line each time: a=1 then a=2
        // writes two lines and leaves a=2.
        s.Keys[key] = value;
        s.Record.Write({{"event", "key"}, {"key", key}, {"value", value}});
    }
    // One rewrite of the file for the whole set, on the writer's own thread.
    KeysFile::Post(nlohmann::json(s.Keys).dump(1) + "\n");
    RefreshFatalDetails();
}

void CrashReporter::FlushKeysFile()
{
    KeysFile::Flush();
}

const std::map<std::string, std::string>& CrashReporter::CustomKeys()
{
    // This is the live map, not a copy: SetCustomKeys changes it and Shutdown empties it.
    return State().Keys;
}

void CrashReporter::RecordException(const std::string& type, const std::string& message)
{
    ServiceState& s = State();
    if (Collecting())
    {
        s.Record.Write({{"event", "exception"}, {"type", type}, {"message", message}, {"fatal", false}});
    }
}

void CrashReporter::LogEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& params)
{
    ServiceState& s = State();
    // The companion analytics sends only while both switches allow it: consent covers the whole service.
    if (!Collecting() || !s.AnalyticsCollection)
    {
        return;
    }
    // The ordered type keeps the parameters as the caller listed them, where plain json would sort
    // them by name.
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params)
    {
        fields[key] = value;
    }
    s.Record.Write({{"event", "analytics"}, {"name", name}, {"params", fields}});
}

} // namespace Sdk
