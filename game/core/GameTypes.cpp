/*
 * Turns ad types and placements into fixed texts. The returned pointers refer to string literals,
 * so callers may keep them and must not free them.
 */
#include "game/core/GameTypes.h"

namespace Brindlemoss::Casual::SDK
{

const char* ToString(AdsType type)
{
    switch (type)
    {
        case AdsType::Rewarded:
            return "Rewarded";
        case AdsType::Interstitial:
            return "Interstitial";
        case AdsType::Banner:
            return "Banner";
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new enumerator has no case.
    return "Rewarded";
}

const char* ToString(AdsPlacement placement)
{
    switch (placement)
    {
        case AdsPlacement::none:
            return "none";
        case AdsPlacement::after_level:
            return "after_level";
        case AdsPlacement::skip_or_revive:
            return "skip_or_revive";
        case AdsPlacement::coins:
            return "coins";
        case AdsPlacement::add_coins:
            return "add_coins";
        case AdsPlacement::color:
            return "color";
        case AdsPlacement::keys:
            return "keys";
        case AdsPlacement::ads_chests:
            return "ads_chests";
        case AdsPlacement::skin:
            return "skin";
    }
    // A value outside the enumerators reads the same as AdsPlacement::none.
    return "none";
}

} // namespace Brindlemoss::Casual::SDK
