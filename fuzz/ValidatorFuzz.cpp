// The level validator on any level file that reads.
#include "FuzzSupport.h"

#include "game/core/LevelBuilder.h"
#include "game/core/LevelValidator.h"

using namespace Brindlemoss::Casual::SDK;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::QuietLogs quiet;
    std::string error;
    // The name is part of what the validator checks: the first line of the input names the level.
    const std::string_view text = Fuzz::Text(data, size);
    const size_t newline = text.find('\n');
    const std::string name =
        newline == std::string_view::npos ? "Level01_meadow" : std::string(text.substr(0, newline));
    const std::string_view body = newline == std::string_view::npos ? text : text.substr(newline + 1);
    if (auto level = ParseLevelFile(body, name, error))
    {
        ValidateLevel(*level, {"meadow", "forest", "desert"});
    }
    return 0;
}
