// settings.json of the data directory (merged over the shipped one), and the same text as the crash
// reporter's own settings file.
#include "FuzzSupport.h"
#include "ServiceFileFuzz.h"

#include "game/services/BuildSettings.h"

#include "sdk/ServiceRecord.h"

using Brindlemoss::Services::BuildSettings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::QuietLogs quiet;
    const auto dir = Fuzz::DataDirWith("settings.json", data, size);
    BuildSettings::Load(dir);
    BuildSettings::Get(BuildSettings::PRIVACY_URL);
    Sdk::ReadJsonFlag(Sdk::ReadJsonObject(dir / "settings.json"), "crash_collection", false, dir / "settings.json");
    BuildSettings::Reset();
    return 0;
}
