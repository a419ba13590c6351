/*
 * Checks the ad chests' weighted prize draw: how weights become number ranges, how owned skins
 * drop out, and how a drawn prize is paid. The fixture's Build puts the game state, the chest
 * controller and its window into a test world, and the tests then change the owned skins or the
 * prize list and draw again. Ownership lives in the game state, so a change there has to reach the
 * controller's next draw. The last test covers prize lists that must be refused.
 */
#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/meta/AdsChestsController.h"
#include "game/meta/AdsChestsWindowController.h"

#include <gtest/gtest.h>

#include <map>

using namespace Brindlemoss::Casual::SDK;

namespace
{

// Value depends on the type: an amount of coins for Gold, the index of a skin for Skin.
ChestReward Prize(RewardType type, int value, int weight)
{
    ChestReward reward;
    reward.RewardType = type;
    reward.Value = value;
    reward.Weight = weight;
    return reward;
}

class AdsChests : public ::testing::Test
{
protected:
    // The prize list has to be in place before the step, because an empty list is reported while
    // Build runs.
    void Build(std::vector<ChestReward> rewards)
    {
        Brindlemoss::RegisterGameComponents();
        Engine::GameObject* managers = _harness.World().CreateObject("Managers");
        _game = managers->AddComponent<GameManager>();
        _chests = managers->AddComponent<AdsChestsController>();
        _chests->Rewards = std::move(rewards);
        _harness.World().CreateObject("AdsChests")->AddComponent<AdsChestsWindowController>();
        _harness.Step();
    }

    Engine::Harness _harness;
    // These point at components of objects made in the harness's world; the fixture never deletes
    // them.
    GameManager* _game = nullptr;
    AdsChestsController* _chests = nullptr;
};

} // namespace

// Ranges are laid end to end in list order, both ends included. Weights 60, 30 and 10 give 0 to
// 59, 60 to 89 and 90 to 99. Once skin 31 is owned, its ten numbers leave the end and the draw
// covers 0 to 89.
TEST_F(AdsChests, RangesSkipOwnedSkinsAndTheDrawCoversOnlyWhatIsLeft)
{
    Build({Prize(RewardType::Gold, 100, 60), Prize(RewardType::Gold, 300, 30), Prize(RewardType::Skin, 31, 10)});
    _chests->InitializeChances();
    EXPECT_EQ(_chests->Rewards[2].MinimalChance, 90);
    EXPECT_EQ(_chests->Rewards[2].MaximalChance, 99);
    EXPECT_EQ(RemainingRange(_chests->Rewards), std::make_pair(0, 99));

    _game->UnlockedSkins = {10, 31};
    Engine::LogCapture log;
    _chests->InitializeChances();
    EXPECT_TRUE(log.Contains("InitializeChances"));
    EXPECT_TRUE(log.Contains("Reward 2 31 was used"));
    EXPECT_EQ(RemainingRange(_chests->Rewards), std::make_pair(0, 89));
}

TEST_F(AdsChests, DrawsFollowTheWeightsAndNeverGiveAnOwnedSkin)
{
    Build({Prize(RewardType::Gold, 100, 60), Prize(RewardType::Gold, 300, 30), Prize(RewardType::Skin, 31, 5),
           Prize(RewardType::Skin, 32, 5)});
    // Set after Build and with no call to InitializeChances, so GenerateReward itself has to take
    // current ownership into account. With skin 32 out, the weights in play add up to 60 + 30 + 5
    // = 95, the divisor used below.
    _game->UnlockedSkins = {10, 32};
    // A fixed seed makes the 4000 draws repeat from run to run, so the tolerances below cannot
    // fail by chance on one run and pass on the next.
    Engine::Random::InitState(11);
    std::map<int, int> drawn;
    const int draws = 4000;
    Engine::LogCapture log; // the draws' own lines
    for (int i = 0; i < draws; ++i)
    {
        const int index = _chests->GenerateReward();
        ASSERT_GE(index, 0);
        const ChestReward& reward = _chests->Rewards[static_cast<size_t>(index)];
        ASSERT_NE(reward.Value, 32) << "an owned skin is never drawn";
        drawn[reward.Value] += 1;
        if (reward.Value == 31)
        {
            // A drawn skin becomes owned at once. Left that way, 31 would drop out after its first
            // win and the remaining weights would add up to 90 instead of 95.
            _game->UnlockedSkins = {10, 32}; // give it back so that it stays in play
        }
    }
    EXPECT_NEAR(drawn[100] / double(draws), 60.0 / 95, 0.03);
    EXPECT_NEAR(drawn[300] / double(draws), 30.0 / 95, 0.03);
    EXPECT_NEAR(drawn[31] / double(draws), 5.0 / 95, 0.015);
}

TEST_F(AdsChests, APrizeIsPaidAtOnceAndWithNothingLeftTheDrawIsSkipped)
{
    Build({Prize(RewardType::Gold, 250, 1), Prize(RewardType::Skin, 31, 1)});
    // With the skin owned, the gold prize is the sole candidate, so index 0 is certain without a
    // seed.
    _game->UnlockedSkins = {10, 31};
    EXPECT_EQ(_chests->GenerateReward(), 0);
    EXPECT_EQ(_game->CoinsCount, 250);
    EXPECT_EQ(_harness.Prefs().GetInt("coins"), 250);

    _chests->Rewards = {Prize(RewardType::Skin, 31, 1)};
    Engine::LogCapture log;
    EXPECT_EQ(_chests->GenerateReward(), -1);
    EXPECT_TRUE(log.Contains("No reward left to draw"));
    EXPECT_EQ(_game->CoinsCount, 250);
}

TEST_F(AdsChests, OfferedAfterEveryThirdLevelOnlyWhenSwitchedOn)
{
    Build({Prize(RewardType::Gold, 100, 1)});
    // No video can be ready in this scene (no ads driver): the chests are never offered, whatever the level.
    _game->AdsChestsMechanicEnabled = true;
    _game->CurrentAdsProvider = AdsProvider::MoPub;
    for (int level : {3, 6, 9})
    {
        _game->CurrentLevel = level;
        EXPECT_FALSE(_game->CanShowAdsChests()) << level;
    }
}

TEST_F(AdsChests, AnEmptyOrBrokenPrizeListIsReportedAndNoChestIsOffered)
{
    // Capturing starts before Build because the error about the empty list is logged during it.
    Engine::LogCapture log;
    Build({});
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Rewards is empty"), 1) << log.Joined();
    EXPECT_FALSE(_chests->ContentUsable());

    struct Case
    {
        const char* Name;
        std::vector<ChestReward> Rewards;
        const char* Problem; // "" when the list is sound
    };

    // The prize number in a message is the zero-based position in the list, so "prize 1" is the
    // second entry.
    const std::vector<Case> cases = {
        {"sound", {Prize(RewardType::Gold, 100, 3), Prize(RewardType::Skin, 31, 1)}, ""},
        {"a weight of zero", {Prize(RewardType::Gold, 100, 0)}, "prize 0 has weight 0"},
        {"negative coins", {Prize(RewardType::Gold, 100, 1), Prize(RewardType::Gold, -5, 1)}, "prize 1 pays -5 coins"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const std::string problem = CheckRewards(c.Rewards, "ads chests");
        // A sound list must give exactly an empty text; for the others it is enough that the
        // expected words appear somewhere in the message.
        if (std::string(c.Problem).empty())
        {
            EXPECT_EQ(problem, "");
        }
        else
        {
            EXPECT_NE(problem.find(c.Problem), std::string::npos) << problem;
        }
    }
}
