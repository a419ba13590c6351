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

    // Texts the game writes itself: formats whose {0} is a number, and the messages that explain a run.
    static constexpr const char* BONUS_LEVEL = "bonus_level";
    static constexpr const char* DAY_FORMAT = "day";
    static constexpr const char* DAILY_COUNTDOWN_FORMAT = "new_in";
    static constexpr const char* SCORE_FORMAT = "score_format";
    static constexpr const char* HINT_CUBES_FORMAT = "hint_cubes";
    static constexpr const char* HINT_COPTER = "hint_copter";
    static constexpr const char* HINT_CHAPTER = "hint_chapter";
    static constexpr const char* HINT_GATE_FORMAT = "hint_gate";
    static constexpr const char* LOSE_OBSTACLE = "lose_obstacle";
    static constexpr const char* LOSE_FELL = "lose_fell";
    static constexpr const char* LOSE_CUBES = "lose_cubes";
    static constexpr const char* COINS_KEPT_NOTE = "coins_kept_note";
    static constexpr const char* TARGET_LOWERED_FORMAT = "target_lowered";
};

} // namespace Brindlemoss::Services
