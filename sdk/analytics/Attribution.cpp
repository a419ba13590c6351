/*
 * Keeps one process-wide state holding the opt-in choice and an event record, and appends a JSON
 * line per event. Initialize must succeed first, because events and consent changes are ignored
 * until then. Events also need the user to be opted in, while the consent changes write their own
 * lines.
 */
#include "sdk/analytics/Attribution.h"

#include "engine/platform/Log.h"

#include "sdk/ServiceRecord.h"

#include <cctype>

namespace Sdk
{

namespace
{

struct ServiceState
{
    bool Initialized = false;
    bool OptedIn = true;
    ServiceRecord Record;
};

ServiceState& State()
{
    static ServiceState state;
    return state;
}

} // namespace

bool Attribution::IsWellFormedKey(const std::string& apiKey)
{
    if (apiKey.size() != 32)
    {
        return false;
    }
    // The unsigned type matters: isdigit is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (unsigned char c : apiKey)
    {
        if (!std::isdigit(c) && !(c >= 'A' && c <= 'Z'))
        {
            return false;
        }
    }
    return true;
}

bool Attribution::Initialize(const std::filesystem::path& dataDir, const std::string& apiKey)
{
    ServiceState& s = State();
    // A repeated call succeeds without looking at the key it was given.
    if (s.Initialized)
    {
        return true;
    }
    // Checked before the record is opened, so a malformed key creates no file.
    if (!IsWellFormedKey(apiKey))
    {
        Engine::Log::Error("attribution: the API key is not 32 upper-case letters and digits; the service stays off");
        return false;
    }
    s.Initialized = true;
    s.Record.Open(dataDir / "analytics" / "attribution.jsonl");
    s.Record.Write({{"event", "initialize"}});
    return true;
}

void Attribution::Shutdown()
{
    State().Record.Close();
    // Back to the defaults, in which the user is opted in.
    State() = ServiceState{};
}

bool Attribution::IsInitialized()
{
    return State().Initialized;
}

void Attribution::AppendAppSubversion(int subversion)
{
    ServiceState& s = State();
    if (s.Initialized && s.OptedIn)
    {
        s.Record.Write({{"event", "app_subversion"}, {"value", subversion}});
    }
}

void Attribution::Connect()
{
    ServiceState& s = State();
    if (s.Initialized && s.OptedIn)
    {
        s.Record.Write({{"event", "connect"}});
    }
}

void Attribution::OptIn()
{
    ServiceState& s = State();
    if (!s.Initialized)
    {
        return;
    }
    s.OptedIn = true;
    s.Record.Write({{"event", "opt_in"}});
}

void Attribution::OptOut()
{
    ServiceState& s = State();
    if (!s.Initialized)
    {
        return;
    }
    // Written before the flag drops, and only on a real change, so repeated opt-outs leave one
    // line.
    if (s.OptedIn)
    {
        s.Record.Write({{"event", "opt_out"}});
    }
    s.OptedIn = false;
}

bool Attribution::OptedIn()
{
    return State().OptedIn;
}

} // namespace Sdk
