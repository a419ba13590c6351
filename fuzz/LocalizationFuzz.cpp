// Localization tables, served as the device language's table, then looked up.
#include "FuzzSupport.h"

#include "engine/platform/Resources.h"

#include "game/services/BrindlemossLocalization.h"

using Brindlemoss::Services::BrindlemossLocalization;

namespace
{
// Holds the input of the current run. The text source below reads it on each request, so one
// registration serves every later input.
std::string table;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs on the first input only; registering a source on each call would add another one for
    // every input.
    static const bool registered = [] {
        Engine::Resources::AddTextSource([](std::string_view path) -> std::optional<std::string> {
            if (path == "localization/localization_fuzz.json")
            {
                return table;
            }
            return std::nullopt;
        });
        return true;
    }();
    (void)registered;
    Fuzz::QuietLogs quiet;
    table.assign(Fuzz::Text(data, size));
    // Drops text kept from the previous input, so the load below asks the source for the new
    // table.
    Engine::Resources::ClearCache();
    BrindlemossLocalization::Reset();
    BrindlemossLocalization::LoadLocalization("localization_fuzz", [](const std::string&) {});
    BrindlemossLocalization::GetLocalizationText("level");
    return 0;
}
