#pragma once

namespace Brindlemoss::Services
{

// Keys of the localization tables that code looks up directly. The praise phrases share the percent key.
struct LocalizationKeys
{
    static constexpr const char* LEVEL = "level";
    static constexpr const char* TAP_AND_HOLD = "tap_and_hold";
    static constexpr const char* TAP = "tap";
    static constexpr const char* BEST_SCORE_FORMAT = "best";
    static constexpr const char* LEVEL_PASSED_FORMAT = "cleared";
    static constexpr const char* LEVEL_PERCENT_FORMAT = "percent_completed";
    static constexpr const char* AMAZING = "percent_completed";
    static constexpr const char* PERFECT = "percent_completed";
    static constexpr const char* GREAT = "percent_completed";
    static constexpr const char* REWARD_TEXT_FORMAT = "reward_text_format";
    static constexpr const char* WIN_A_SKIN = "win_a_skin";
    static constexpr const char* NEW_SKIN = "new_skin";
};

} // namespace Brindlemoss::Services
