/*
 * Exercises the coins, keys and score gathered during a run and how they reach the saved totals.
 * The fixture links a manager to a player and clears GameOver, since pickups count only while it
 * is false. Run amounts stay apart from the saved totals until a save call moves them over,
 * whereas direct rewards are stored at once. Delayed rewards are also stored at once, and only the
 * displayed count lags behind.
 */
#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/mechanics/PlayerController.h"

#include <gtest/gtest.h>

using namespace Brindlemoss::Casual::SDK;
using Brindlemoss::Casual::Ball::PlayerController;

namespace
{

class RunCurrencies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        Engine::GameObject* managers = _harness.World().CreateObject("Managers");
        _game = managers->AddComponent<GameManager>();
        _player = _harness.World().CreateObject("Ball")->AddComponent<PlayerController>();
        _harness.Step();
        // Set after the step, so these values hold whatever start-up did to the same fields.
        _game->CurrentPlayerController = _player;
        _game->GameOver = false;
    }

    Engine::Harness _harness;
    GameManager* _game = nullptr;
    PlayerController* _player = nullptr;
};

} // namespace

// The bonus joins the run's coins before tripling and is then taken off once: 14 collected with a
// jackpot of 50 gives 3 * 64 - 50 = 142.
TEST_F(RunCurrencies, MultipliedCoinsMultiplyTheRunTogetherWithTheLevelEndBonus)
{
    struct Case
    {
        const char* Name;
        int Collected;
        GamblingRewardsEnum Reward;
        int Expected;
    };

    const Case cases[] = {
        {"jackpot counts as 50", 14, GamblingRewardsEnum::Jackpot, 3 * (14 + 50) - 50},
        {"tier 3", 10, GamblingRewardsEnum::Tier3, 3 * (10 + 10) - 10},
        {"nothing at all", 0, GamblingRewardsEnum::Tier0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        _game->CurrentCoinsCollected = c.Collected;
        _player->CurrentGamblingReward = c.Reward;
        EXPECT_EQ(_game->GetMultipliedCurrentCoinsCount(), c.Expected);
    }
    // The last table row left zero coins and Tier0 behind, so the jackpot case is set up again
    // before saving.
    _game->CurrentCoinsCollected = 14;
    _player->CurrentGamblingReward = GamblingRewardsEnum::Jackpot;
    EXPECT_EQ(_game->GetGamblingReward(), 50);
    _game->SaveCollectedCoins(true);
    EXPECT_EQ(_game->CoinsCount, 142);
    EXPECT_EQ(_game->CurrentCoinsCollected, 0);
    EXPECT_EQ(_harness.Prefs().GetInt("coins"), 142);
}

// The cap of 3 applies twice. Four pickups leave 3 in the run, and saving those onto the 2 already
// held gives 3 instead of 5.
TEST_F(RunCurrencies, KeysStopAtTheCapInTheRunAndWhenSaved)
{
    _game->KeysCount = 2;
    for (int i = 0; i < 4; ++i)
    {
        _game->IncreaseKeys();
    }
    EXPECT_EQ(_game->CurrentKeysCollected, 3);
    _game->SaveCollectedKeys();
    EXPECT_EQ(_game->KeysCount, 3);
    EXPECT_EQ(_harness.Prefs().GetInt("keys"), 3);

    Engine::LogCapture log;
    _game->KeysCount = 0;
    _game->DecreaseKeys();
    _game->DecreaseAdsKeys();
    EXPECT_EQ(_game->KeysCount, 0);
    EXPECT_EQ(_game->AdsKeysCount, 0);
    // Gathers errors alone, so the comparison fixes their exact text and order while lines of
    // other levels are ignored.
    std::vector<std::string> errors;
    for (const auto& line : log.Lines())
    {
        if (line.Level == Engine::LogLevel::Error)
        {
            errors.push_back(line.Text);
        }
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"Keys decreasing failed: result value is less than zero",
                                                "AdsKeys decreasing failed: result value is less than zero"}));
}

TEST_F(RunCurrencies, PickupsAfterTheLevelEndedCountForNothing)
{
    _game->GameOver = true;
    _game->IncreaseScore(false);
    _game->IncreaseCoins(true);
    _game->IncreaseKeys();
    EXPECT_EQ(_game->CurrentScore, 0);
    EXPECT_EQ(_game->CurrentCoinsCollected, 0);
    EXPECT_EQ(_game->CurrentKeysCollected, 0);
    _game->IncreaseCoinsAndSave(100);
    EXPECT_EQ(_game->CoinsCount, 100) << "saved rewards are not gated";

    // Reopening the run shows that the zeros above came from the gate. Only sums are checked: one
    // call of each kind gives 6 points and 22 coins.
    _game->GameOver = false;
    _game->IncreaseScore(false);
    _game->IncreaseScore(true);
    _game->IncreaseCoins(false);
    _game->IncreaseCoins(true);
    EXPECT_EQ(_game->CurrentScore, 6);
    EXPECT_EQ(_game->CurrentCoinsCollected, 22);
}

TEST_F(RunCurrencies, DelayedCoinsAreStoredWhenGrantedAndTheCountUpOnlyShowsThemArriving)
{
    struct Case
    {
        const char* Name;
        float After; // seconds after the grant
        // A range, so the test does not depend on exact step timing. At 1.4 s about (1.4 - 1.0) /
        // 0.05 = 8 coins have arrived, and all 20 are in by 2.0 s.
        int ShownLow;
        int ShownHigh;
    };

    // 20 coins, shown one every 0.05 s after a 1 s pause.
    const Case cases[] = {
        {"at once", 0.0f, 0, 0},
        {"in the pause", 0.9f, 0, 0},
        {"while they count in", 1.4f, 1, 19},
        {"once counted", 2.5f, 20, 20},
    };
    _game->IncreaseCoinsAndSaveDelayed(20, nullptr, 1.0f, 0.05f);
    float elapsed = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // After counts from the grant, so only the difference is stepped, such as 0.5 s between
        // 0.9 and 1.4. Rows must therefore stay in ascending order.
        if (c.After > elapsed)
        {
            _harness.StepSeconds(c.After - elapsed);
            elapsed = c.After;
        }
        EXPECT_EQ(_game->CoinsCount, 20) << "the player's from the grant";
        EXPECT_EQ(_harness.Prefs().GetInt("coins"), 20) << "stored from the grant";
        EXPECT_GE(_game->CoinsShown(), c.ShownLow);
        EXPECT_LE(_game->CoinsShown(), c.ShownHigh);
        EXPECT_EQ(_game->CoinsStillCounting(), 20 - _game->CoinsShown());
    }
}

TEST_F(RunCurrencies, DelayedCoinsStillCountingWhenTheSceneGoesAreKept)
{
    _game->IncreaseCoinsAndSaveDelayed(50, nullptr, 1.0f, 0.05f);
    _harness.StepSeconds(1.3f);
    // Confirms the count is still under way, as 50 coins need about 3.5 s. Without this the test
    // could pass with nothing left to count.
    EXPECT_GT(_game->CoinsStillCounting(), 0);
    // After this _game must not be used, so the final check reads only the store.
    _harness.World().Destroy(&_game->GetGameObject());
    _harness.Step();
    EXPECT_EQ(_harness.Prefs().GetInt("coins"), 50);
}
