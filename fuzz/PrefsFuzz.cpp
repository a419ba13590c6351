// The preferences store as the game reads it at start-up: each input line "key=value" is stored (as an integer
// when it reads as one, otherwise as a text) and a GameManager starts on the store.
#include "FuzzSupport.h"

#include "engine/host/Harness.h"
#include "engine/platform/Prefs.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"

#include <charconv>

using namespace Brindlemoss::Casual::SDK;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (Brindlemoss::RegisterGameComponents(), true);
    (void)registered;
    Fuzz::QuietLogs quiet;
    Engine::Harness harness;
    std::string_view text = Fuzz::Text(data, size);
    while (!text.empty())
    {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
        {
            continue;
        }
        const std::string key(line.substr(0, eq));
        const std::string_view value = line.substr(eq + 1);
        int number = 0;
        const auto [at, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (ec == std::errc() && at == value.data() + value.size())
        {
            harness.Prefs().SetInt(key, number);
        }
        else
        {
            harness.Prefs().SetString(key, std::string(value));
        }
    }
    GameManager* game = harness.World().CreateObject("Managers")->AddComponent<GameManager>();
    harness.Step();
    // What a level's bookkeeping does with the loaded values.
    game->IncreaseCoinsAndSave(1000);
    game->IncreaseScore(true);
    return 0;
}
