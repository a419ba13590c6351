/*
 * Gives the game's shared choices fixed integer values, together with a small record of a skin's
 * colours. For six of the enumerations it also specialises Engine::EnumNames with a constexpr
 * table of text and value pairs, so a name found in a scene file can be matched to its enumerator.
 * AdsType and AdsPlacement turn into text through the ToString overloads, and AdsStatus has
 * neither. A new enumerator in one of the six needs its own pair in the table below.
 */
#pragma once

#include <utility>

#include "engine/scene/TypeRegistry.h"

// Enumerations shared across the game, with the names scene files may use for them.
namespace Brindlemoss::Casual::SDK
{

enum class AdsType
{
    Rewarded = 0,
    Interstitial = 1,
    Banner = 2,
};

enum class AdsPlacement
{
    none = 0,
    after_level = 1,
    skip_or_revive = 2,
    coins = 3,
    add_coins = 4,
    color = 5,
    keys = 6,
    ads_chests = 7,
    skin = 8,
};

enum class AdsProvider
{
    NoAds = 0,
    IronSource = 1,
    MoPub = 2,
    Hexmoor = 3,
};

enum class AdsStatus
{
    Complete = 0,
    NotAvailable = 1,
};

// The value 3 for CoinsAndKeys is also Coins | Keys (1 | 2), so renumbering one of them breaks
// that relation.
enum class CurrencyTypeEnum
{
    NoCurrency = 0,
    Coins = 1,
    Keys = 2,
    CoinsAndKeys = 3,
};

enum class SkinUniqueness
{
    Common = 0,
    PrizeMachine = 1,
    SurpriseChest = 2,
    Accumulation = 3,
};

enum class LoseAdsMechanicType
{
    Skip = 0,
    Revive = 1,
};

enum class WinAdsMechanicType
{
    CoinsMultiply = 0,
    Accumulation = 1,
};

// The values have gaps (0, 1, 5, 10, 20, 30, 70), so they cannot serve as array indexes or be
// stepped through by adding one.
enum class GamblingRewardsEnum
{
    Tier0 = 0,
    Tier1 = 1,
    Tier2 = 5,
    Tier3 = 10,
    Tier4 = 20,
    Tier5 = 30,
    Jackpot = 70,
};

const char* ToString(AdsType type);
const char* ToString(AdsPlacement placement);

// A skin's colour state: the selected colour and which of the three colours are owned.
class SkinState
{
public:
    // The defaults agree with one another: colour 1 is selected and FirstColor is the one flag
    // set.
    int CurrentColor = 1;
    bool FirstColor = true;
    bool SecondColor = false;
    bool ThirdColor = false;
};

} // namespace Brindlemoss::Casual::SDK

namespace Engine
{

// The specialisations must stand in the template's own namespace and be seen before code uses
// EnumNames for the type; a use before that would pick the primary template.
template <>
struct EnumNames<Brindlemoss::Casual::SDK::AdsProvider>
{
    static constexpr bool Defined = true;
    // A static constexpr member is implicitly inline, so this header can be included in many
    // source files without duplicate definitions.
    static constexpr std::pair<const char*, Brindlemoss::Casual::SDK::AdsProvider> Values[] = {
        {"NoAds", Brindlemoss::Casual::SDK::AdsProvider::NoAds}, {"IronSource", Brindlemoss::Casual::SDK::AdsProvider::IronSource},
        {"MoPub", Brindlemoss::Casual::SDK::AdsProvider::MoPub}, {"Hexmoor", Brindlemoss::Casual::SDK::AdsProvider::Hexmoor}};
};

template <>
struct EnumNames<Brindlemoss::Casual::SDK::CurrencyTypeEnum>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Brindlemoss::Casual::SDK::CurrencyTypeEnum> Values[] = {
        {"NoCurrency", Brindlemoss::Casual::SDK::CurrencyTypeEnum::NoCurrency}, {"Coins", Brindlemoss::Casual::SDK::CurrencyTypeEnum::Coins},
        {"Keys", Brindlemoss::Casual::SDK::CurrencyTypeEnum::Keys}, {"CoinsAndKeys", Brindlemoss::Casual::SDK::CurrencyTypeEnum::CoinsAndKeys}};
};

template <>
struct EnumNames<Brindlemoss::Casual::SDK::SkinUniqueness>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Brindlemoss::Casual::SDK::SkinUniqueness> Values[] = {
        {"Common", Brindlemoss::Casual::SDK::SkinUniqueness::Common}, {"PrizeMachine", Brindlemoss::Casual::SDK::SkinUniqueness::PrizeMachine},
        {"SurpriseChest", Brindlemoss::Casual::SDK::SkinUniqueness::SurpriseChest}, {"Accumulation", Brindlemoss::Casual::SDK::SkinUniqueness::Accumulation}};
};

template <>
struct EnumNames<Brindlemoss::Casual::SDK::LoseAdsMechanicType>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Brindlemoss::Casual::SDK::LoseAdsMechanicType> Values[] = {{"Skip", Brindlemoss::Casual::SDK::LoseAdsMechanicType::Skip},
                                                                              {"Revive", Brindlemoss::Casual::SDK::LoseAdsMechanicType::Revive}};
};

// "Accumulation" is also a SkinUniqueness name, with value 3 there and 1 here; separate tables per
// type keep the two apart.
template <>
struct EnumNames<Brindlemoss::Casual::SDK::WinAdsMechanicType>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Brindlemoss::Casual::SDK::WinAdsMechanicType> Values[] = {
        {"CoinsMultiply", Brindlemoss::Casual::SDK::WinAdsMechanicType::CoinsMultiply}, {"Accumulation", Brindlemoss::Casual::SDK::WinAdsMechanicType::Accumulation}};
};

template <>
struct EnumNames<Brindlemoss::Casual::SDK::GamblingRewardsEnum>
{
    static constexpr bool Defined = true;
    // Position in the list is not the value: "Tier2" is the third entry but stands for 5.
    static constexpr std::pair<const char*, Brindlemoss::Casual::SDK::GamblingRewardsEnum> Values[] = {
        {"Tier0", Brindlemoss::Casual::SDK::GamblingRewardsEnum::Tier0}, {"Tier1", Brindlemoss::Casual::SDK::GamblingRewardsEnum::Tier1},
        {"Tier2", Brindlemoss::Casual::SDK::GamblingRewardsEnum::Tier2}, {"Tier3", Brindlemoss::Casual::SDK::GamblingRewardsEnum::Tier3},
        {"Tier4", Brindlemoss::Casual::SDK::GamblingRewardsEnum::Tier4}, {"Tier5", Brindlemoss::Casual::SDK::GamblingRewardsEnum::Tier5},
        {"Jackpot", Brindlemoss::Casual::SDK::GamblingRewardsEnum::Jackpot}};
};

} // namespace Engine
