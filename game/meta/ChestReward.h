#pragma once

#include "engine/scene/TypeRegistry.h"

#include <string>
#include <utility>
#include <vector>

namespace Brindlemoss::Casual::SDK
{

enum class RewardType
{
    Gold = 0,
    Skin = 1,
};

// One weighted prize of the prize machine or the ads chests. The range of draw values is worked out before
// every draw over the prizes still in play.
struct ChestReward
{
    // The range a prize that is out of play gets: no draw reaches it.
    static constexpr int USED_MINIMAL_CHANCE = -1000000;
    static constexpr int USED_MAXIMAL_CHANCE = -1000;

    SDK::RewardType RewardType = SDK::RewardType::Gold;
    int Value = 0; // coins, or a skin index
    int Weight = 1;
    int MinimalChance = 0;
    int MaximalChance = 0;
    bool AlreadyUsed = false;

    void MarkAsUsed() { AlreadyUsed = true; }

    void Default() { AlreadyUsed = false; }

    bool Contains(int value) const { return !AlreadyUsed && value >= MinimalChance && value <= MaximalChance; }

    static void Reflect(Engine::StructFields<ChestReward>& f)
    {
        f.Field("RewardType", &ChestReward::RewardType)
            .Field("Value", &ChestReward::Value)
            .Field("Weight", &ChestReward::Weight);
    }
};

// Gives every prize its range in list order: a used one logs "Reward {0} {1} was used" and gets the unreachable
// range, a remaining one the next Weight values. Returns the last value handed out (-1 when none).
int AssignChances(std::vector<ChestReward>& rewards);

// The remaining prizes' whole range, first to last value; empty (first > last) when none remains.
std::pair<int, int> RemainingRange(const std::vector<ChestReward>& rewards);

// The first prize whose range holds the value, or -1.
int FindReward(const std::vector<ChestReward>& rewards, int value);

// A content problem of a prize list ("" when there is none): weights below 1, a skin prize that names no skin.
std::string CheckRewards(const std::vector<ChestReward>& rewards, const std::string& owner);

} // namespace Brindlemoss::Casual::SDK

namespace Engine
{

template <>
struct EnumNames<Brindlemoss::Casual::SDK::RewardType>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Brindlemoss::Casual::SDK::RewardType> Values[] = {
        {"Gold", Brindlemoss::Casual::SDK::RewardType::Gold}, {"Skin", Brindlemoss::Casual::SDK::RewardType::Skin}};
};

} // namespace Engine
