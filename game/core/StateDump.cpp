/*
 * Copies selected GameManager fields into a JSON object and returns it as text, without changing
 * the game state.
 */
#include "game/core/StateDump.h"

#include <nlohmann/json.hpp>

#include "game/core/GameManager.h"

namespace Brindlemoss::Casual::SDK
{

std::string DumpGameState(const GameManager& game)
{
    // ordered_json keeps the keys in the order listed here, where the plain json type would sort
    // them by name.
    const nlohmann::ordered_json state{
        {"CurrentLevel", game.CurrentLevel},
        {"CurrentScore", game.CurrentScore},
        {"BestScore", game.BestScore},
        {"CoinsCount", game.CoinsCount},
        {"KeysCount", game.KeysCount},
        {"CurrentSkin", game.CurrentSkin},
        {"SecondarySkin", game.SecondarySkin},
        {"UnlockedSkins", game.UnlockedSkins},
        {"CurrentAccumulationProgress", game.CurrentAccumulationProgress},
        {"CurrentDay", game.CurrentDay},
        {"LastDailyReward", GameManager::DateToString(game.LastDailyReward)},
        {"VibrationMuted", game.VibrationMuted},
        {"SoundsMuted", game.SoundsMuted},
        {"MusicMuted", game.MusicMuted},
    };
    // Without an indent argument the result is a single line.
    return state.dump();
}

} // namespace Brindlemoss::Casual::SDK
