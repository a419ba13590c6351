/*
 * Turns a list of weighted prizes into back-to-back integer ranges, so that one evenly drawn
 * integer picks a prize in proportion to its weight. AssignChances stores the ranges,
 * RemainingRange gives the span to draw from and FindReward maps the drawn value back to a list
 * position. The last two read what AssignChances stored, so it has to run again once a prize is
 * used or restored.
 */
#include "game/meta/ChestReward.h"

#include "game/core/SdkLogger.h"

namespace Brindlemoss::Casual::SDK
{

using Services::SdkLogger;

int AssignChances(std::vector<ChestReward>& rewards)
{
    int end = -1;
    for (size_t i = 0; i < rewards.size(); ++i)
    {
        ChestReward& reward = rewards[i];
        if (reward.AlreadyUsed)
        {
            SdkLogger::Info(SdkLogger::Format("Reward {0} {1} was used", static_cast<int>(i), reward.Value));
            reward.MinimalChance = ChestReward::USED_MINIMAL_CHANCE;
            reward.MaximalChance = ChestReward::USED_MAXIMAL_CHANCE;
            continue;
        }
        // Weights 3, 2 and 5 give 0..2, 3..4 and 5..9, with 9 returned. With the middle prize used
        // the last one gets 3..7, so no gap is left between the prizes in play.
        reward.MinimalChance = end + 1;
        reward.MaximalChance = reward.MinimalChance + reward.Weight - 1;
        end = reward.MaximalChance;
    }
    return end;
}

std::pair<int, int> RemainingRange(const std::vector<ChestReward>& rewards)
{
    int first = 0;
    int last = -1;
    bool any = false;
    for (const ChestReward& reward : rewards)
    {
        if (reward.AlreadyUsed)
        {
            continue;
        }
        if (!any)
        {
            first = reward.MinimalChance;
            any = true;
        }
        last = reward.MaximalChance;
    }
    return {first, last};
}

int FindReward(const std::vector<ChestReward>& rewards, int value)
{
    for (size_t i = 0; i < rewards.size(); ++i)
    {
        if (rewards[i].Contains(value))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string CheckRewards(const std::vector<ChestReward>& rewards, const std::string& owner)
{
    for (size_t i = 0; i < rewards.size(); ++i)
    {
        // A weight of 0 would put the maximum one below the minimum, a range no value can fall
        // into.
        if (rewards[i].Weight < 1)
        {
            return owner + ": prize " + std::to_string(i) + " has weight " + std::to_string(rewards[i].Weight) +
                   "; every prize needs a weight of at least 1";
        }
        if (rewards[i].RewardType == RewardType::Gold && rewards[i].Value < 0)
        {
            return owner + ": prize " + std::to_string(i) + " pays " + std::to_string(rewards[i].Value) + " coins";
        }
    }
    return {};
}

} // namespace Brindlemoss::Casual::SDK
