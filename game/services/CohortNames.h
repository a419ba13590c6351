/*
 * Holds the cohort identifiers as text constants and turns an identifier into a cohort number.
 * Just two of the identifiers have a number of their own; the other constants share the default
 * with unknown names. A new cohort that needs its own number therefore needs a branch in
 * GetCohortInt as well as a constant.
 */
#pragma once

#include <string>

namespace Brindlemoss::Services
{

// The known A/B cohort identifiers and their cohort numbers.
struct CohortNames
{
    static constexpr const char* SINGLE_LEVELS_30 = "v182ads30";
    static constexpr const char* SINGLE_LEVELS_45 = "v182ads45";
    static constexpr const char* COMPOSITE_LEVELS_30 = "v183ads30";
    static constexpr const char* COMPOSITE_LEVELS_45 = "v183ads45";
    static constexpr const char* HARD_LOW_SPEED = "v182hard_lowSpeed_fxd";
    static constexpr const char* HARD_HIGH_SPEED = "v182hard_highSpeed_fxd";
    static constexpr const char* EASY_LOW_SPEED = "v182easy_lowSpeed_fxd";
    static constexpr const char* EASY_HIGH_SPEED = "v182easy_highSpeed_fxd";
    static constexpr const char* LOW_SPEED_CHEST = "v182easy_lowSp_chest";
    static constexpr const char* HIGH_SPEED_CHEST = "v182easy_highSp_chest";
    static constexpr const char* HIGH_SPEED_CLEANING = "v182easy_highSp_cleaning";
    static constexpr const char* HIGH_SPEED_SHUFFLE = "v182easy_highSp_shuffle";
    static constexpr const char* HIGH_SPEED_BOTH = "v182easy_highSp_both";
    static constexpr const char* GAMBL_GATES_PRESET = "gambling_gates_preset";
    static constexpr const char* GAMBL_NOGATES_PRESET = "gambling_no_gates_preset";
    static constexpr const char* GAMBL_GATES_RANDOM = "gambling_gates_random";
    static constexpr const char* GAMBL_NOGATES_RANDOM = "gambling_no_gates_random";
    // The control cohort has no branch below and gets its 1 from the default.
    static constexpr const char* CONTROL = "control";
    static constexpr const char* NO_GATES = "no_gates";
    static constexpr const char* SIMPLIFIED = "simplified";

    // 3 for "simplified", 2 for "no_gates", 1 for anything else.
    static int GetCohortInt(const std::string& cohort)
    {
        // The cohort is a std::string, so this compares characters, not pointers. The match is
        // exact and case-sensitive: "Simplified" gives 1, not 3.
        if (cohort == SIMPLIFIED)
        {
            return 3;
        }
        // The whole name must match, so "gambling_no_gates_preset" gives 1 although it contains
        // "no_gates".
        return cohort == NO_GATES ? 2 : 1;
    }
};

} // namespace Brindlemoss::Services
