// remote_config.json as the game-analytics stand-in reads it from the data directory.
#include "FuzzSupport.h"

#include "sdk/analytics/GameAnalytics.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brindlemoss-fuzz-remote-" + std::to_string(getpid()));
    Fuzz::QuietLogs quiet;
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "remote_config.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Sdk::GameAnalytics::Initialize(dir);
    Sdk::GameAnalytics::GetRemoteConfigsValueAsString("cohort", "control");
    Sdk::GameAnalytics::Shutdown();
    return 0;
}
