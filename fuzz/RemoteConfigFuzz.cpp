// remote_config.json as the game-analytics stand-in serves it, a moment after it starts.
#include "FuzzSupport.h"
#include "ServiceFileFuzz.h"

#include "engine/scene/Runtime.h"

#include "sdk/Dispatcher.h"
#include "sdk/analytics/GameAnalytics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::QuietLogs quiet;
    Engine::Runtime world;
    Sdk::GameAnalytics::Initialize(Fuzz::DataDirWith("remote_config.json", data, size));
    // Gives the configuration at most 40 frames of 1/30 s, about 1.33 simulated seconds, and stops
    // sooner once it is ready. An input that never becomes ready still ends.
    for (int frame = 0; frame < 40 && !Sdk::GameAnalytics::IsRemoteConfigsReady(); ++frame)
    {
        world.Frame(1.0f / 30.0f);
    }
    Sdk::GameAnalytics::GetRemoteConfigsValueAsString("cohort", "control");
    // Leaves no analytics or dispatcher state for the next input in this process.
    Sdk::GameAnalytics::Shutdown();
    Sdk::Dispatcher::Reset();
    return 0;
}
