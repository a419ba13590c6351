/*
 * Simulates a service that needs time to start. Init opens the record and schedules its
 * completion, which marks the service ready, writes a line and runs the callback; activations
 * before that are dropped.
 */
#include "sdk/analytics/Social.h"

#include "sdk/Dispatcher.h"
#include "sdk/ServiceRecord.h"

namespace Sdk
{

namespace
{

struct ServiceState
{
    bool Initialized = false;
    bool Initializing = false;
    uint64_t Session = 0;
    ServiceRecord Record;
};

ServiceState& State()
{
    static ServiceState state;
    return state;
}

} // namespace

void Social::Init(const std::filesystem::path& dataDir, std::function<void()> onInitComplete)
{
    ServiceState& s = State();
    // A second call while starting or running is ignored, and its callback is not kept.
    if (s.Initializing || s.Initialized)
    {
        return;
    }
    s.Initializing = true;
    s.Record.Open(dataDir / "analytics" / "social.jsonl");
    const uint64_t session = s.Session;
    Dispatcher::After(INIT_SECONDS, [session, done = std::move(onInitComplete)] {
        ServiceState& now = State();
        // Shutdown raises the session number, so a completion scheduled before it finds a mismatch
        // and stops, even if Init was called again.
        if (now.Session != session || !now.Initializing)
        {
            return;
        }
        now.Initializing = false;
        now.Initialized = true;
        now.Record.Write({{"event", "initialize"}});
        // Called last, so the callback can already use ActivateApp.
        if (done)
        {
            done();
        }
    });
}

void Social::Shutdown()
{
    ServiceState& s = State();
    const uint64_t session = s.Session;
    s.Record.Close();
    s = ServiceState{};
    s.Session = session + 1;
}

bool Social::IsInitialized()
{
    return State().Initialized;
}

void Social::ActivateApp()
{
    ServiceState& s = State();
    if (s.Initialized)
    {
        s.Record.Write({{"event", "activate_app"}});
    }
}

} // namespace Sdk
