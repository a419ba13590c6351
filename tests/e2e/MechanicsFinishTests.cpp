/*
 * Plays short levels up to the gate at their end and checks what the gate decides, and how the
 * chest finish behind it runs and pays. GateLevel writes the level text, StartLevels loads the
 * scene with it once per test, and ReplaceLevel swaps in a new text for each row of a table. From
 * there a tap starts the level and the game is stepped until a particle, a flag or the coin total
 * shows that the stage under test was reached. Coins, particle history and pulses carry on from
 * row to row, so the tables compare them with values taken just before the start tap.
 */
#include "MechanicsFixture.h"

#include "game/mechanics/ChestComponent.h"

namespace
{

class GateAndChest : public MechanicsFixture
{};

// Builds a level of fixed length 16 whose cubes stand in a single column, so GateLevel(12, 12)
// puts twelve rows of one cube on the track and asks for all twelve. The bonus flag does two
// things: it marks the level as a bonus and switches the preset from Default to Preset_7.
std::string GateLevel(int cubes, int target, bool bonus = false)
{
    std::string pieces;
    // Without cubes the text stays empty and the level gets an empty pieces list, not a piece of
    // zero rows.
    if (cubes > 0)
    {
        pieces = R"({"type": "cubes", "z": 4, "rows": )" + std::to_string(cubes) + R"(, "columns": 1, "spacing": 0.2})";
    }
    return R"({"preset": ")" + std::string(bonus ? "Preset_7" : "Default") + R"(", "target": )" +
           std::to_string(target) + R"(, "bonus": )" + (bonus ? "true" : "false") + R"(, "length": 16, "pieces": [)" +
           pieces + "]}";
}

} // namespace

TEST_F(GateAndChest, OrdinaryGateOpensOnlyAtTheTargetAndOtherwiseFailsWithTheLoweredRetryTarget)
{
    struct Case
    {
        const char* Name;
        int Cubes;
        int Target;
        bool Opens;
        // Since 1 also means "not lowered", a run that ends with one cube cannot be told from one
        // that ends with none.
        int ChangedMaximum; // what the gate leaves in ChangedLevelMaximum (1: not lowered)
        int RetryTarget;    // the progress maximum of the retry
    };

    // A failed gate lowers the retry to what was brought: 37 of 120 makes 37 the next maximum.
    // With one cube or none the value stays 1, so the retry asks for the full 5 again.
    const Case cases[] = {
        {"exactly the target", 12, 12, true, 1, 12},
        {"37 of 120", 37, 120, false, 37, 37},
        {"one cube", 1, 5, false, 1, 5},
        {"no cube", 0, 5, false, 1, 5},
    };
    // This text only gets the scene loaded. Each case replaces it under the same name before
    // playing.
    StartLevels({{"Test30_meadow", GateLevel(1, 1)}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ReplaceLevel("Test30_meadow", GateLevel(c.Cubes, c.Target));
        Engine::Animator& door = *Game().CurrentLevelGO->Find("Track/Gate/Door")->GetComponent<Engine::Animator>();
        // The histories keep growing over the cases, so each case looks for an increase. Asking
        // only whether a GateSmash exists would succeed at once from the second case on.
        const int smashes = Particles("GateSmash");
        const int buzzes = Pulses("level_end");
        const int ends = Game().LastCompletionReason;
        TapToStart();
        ASSERT_TRUE(H().StepUntil([&] { return Particles("GateSmash") > smashes; }, 5.0f));
        EXPECT_EQ(Holder().CurrentCollectible, c.Cubes);
        EXPECT_EQ(Pulses("level_end"), buzzes + 1) << "the gate buzzes whether it opens or not";
        EXPECT_FALSE(Root().GetComponent<Brindlemoss::Casual::Ball::NewMover>()->enabledMovement)
            << "steering is locked from the gate on";
        if (c.Opens)
        {
            EXPECT_EQ(door.CurrentStateName(0), "GateOpen");
            EXPECT_FALSE(Game().GameOver) << "the ball rolls on into the gambling run";
            // Still the reason from before the tap, so passing an open gate has not reported any
            // completion yet.
            EXPECT_EQ(Game().LastCompletionReason, ends);
            // Ended here so that the next case starts from a finished level.
            Game().LevelCompleted(false, false, 0);
            // The checks below are for a failed level only.
            continue;
        }
        EXPECT_EQ(door.CurrentStateName(0), "GateClosed");
        EXPECT_TRUE(Game().GameOver);
        EXPECT_TRUE(Game().LastCompletionFailed);
        // Reason 1 is the loss at the gate for want of cubes. A win leaves 0, and a ball that fell
        // off the track leaves 2.
        EXPECT_EQ(Game().LastCompletionReason, 1);
        EXPECT_EQ(Game().Gui->LastResult(), 1);
        EXPECT_EQ(Game().ChangedLevelMaximum, c.ChangedMaximum);
        // This call sets up the retry as well as returning its maximum, so it comes after the
        // checks on the finished level. ReplaceLevel puts ChangedLevelMaximum back to 1 before the
        // next case, which keeps a lowered 37 from reaching it.
        EXPECT_EQ(Game().NextLevel(true, false, false), c.RetryTarget);
    }
}

TEST_F(GateAndChest, BonusLevelWithoutCubesWinsAtTheChestAndPaysTheChestReward)
{
    // No cubes against a target of 10 would fail an ordinary gate, so only the bonus flag can open
    // this one. The second level gives the win somewhere to go on to.
    StartLevels({{"Test31_b", GateLevel(0, 10, true)}, {"Test32_meadow", GateLevel(3, 3)}});
    ASSERT_TRUE(Level().IsBonusLevel);
    auto& chest = *Level().Chest;
    const int coinsBefore = Game().CoinsCount;
    TapToStart();
    ASSERT_TRUE(H().StepUntil([&] { return Particle("GateSmash"); }, 5.0f));

    // The gate opens for a bonus level whatever the cube count, and the finish begins at once.
    EXPECT_EQ(Game().CurrentLevelGO->Find("Track/Gate/Door")->GetComponent<Engine::Animator>()->CurrentStateName(0),
              "GateOpen");
    EXPECT_EQ(Holder().CurrentCollectible, 0);
    EXPECT_TRUE(Player().finishChestRunning);
    EXPECT_FALSE(Game().Gui->ScoreShown());
    EXPECT_FLOAT_EQ(Track().Speed(), 0.0f) << "the track halts behind the gate";
    EXPECT_TRUE(BallBody().IsKinematic());
    EXPECT_FALSE(BallBody().UseGravity());
    EXPECT_EQ(BallAnimator().CurrentStateName(0), "BallMoveToChest");
    EXPECT_TRUE(chest.opened);
    EXPECT_FLOAT_EQ(chest.FillWeight(), chest.minBlendshapeValue);
    EXPECT_EQ(chest.chestCapAnimator->CurrentStateName(0), "ChestOpen");
    EXPECT_TRUE(chest.particles->ActiveSelf());
    EXPECT_FALSE(Game().GameOver) << "the win comes a second after the chest opens";

    ASSERT_TRUE(H().StepUntil([&] { return Game().GameOver; }, 2.0f));
    EXPECT_FALSE(Game().LastCompletionFailed);
    EXPECT_EQ(Game().LastCompletionReason, 0);
    EXPECT_EQ(Game().CurrentLevel, 2);
    // The coins arrive some time after the win, so the total is waited for and not read at once.
    ASSERT_TRUE(H().StepUntil([&] { return Game().CoinsCount == coinsBefore + Game().ChestFinishReward; }, 4.0f));
    EXPECT_EQ(Game().ChestFinishReward, 10);
    // One more second gives a second payout the chance to show up in the total.
    H().StepSeconds(1.0f);
    EXPECT_EQ(Game().CoinsCount, coinsBefore + 10) << "the chest pays once";
    // The saved total has to agree with the one in memory.
    EXPECT_EQ(H().Prefs().GetInt("coins"), coinsBefore + 10);
    EXPECT_TRUE(Particle("WinChest"));
    EXPECT_TRUE(Particle("WinEffect"));
    EXPECT_EQ(Pulses("win"), 1);
    const Engine::Vec3 ball = Player().GetTransform().Position();
    const Engine::Vec3 inChest = chest.GetTransform().Position();
    EXPECT_NEAR(ball.z, inChest.z, 0.6f) << "the ball was carried into the chest";
    EXPECT_NEAR(ball.x, inChest.x, 0.9f);
    EXPECT_TRUE(BallBody().IsKinematic()) << "the ball stays in the chest until the next level";

    // The next level's reset gives the ball its physics back on the track.
    Game().Gui->NextLevel(false);
    H().Step(30);
    EXPECT_FALSE(Player().finishChestRunning);
    EXPECT_FALSE(BallBody().IsKinematic());
    EXPECT_TRUE(BallBody().UseGravity());
    EXPECT_NEAR(Player().GetTransform().Position().z, 0.0f, 1e-4f);
    EXPECT_NEAR(Player().GetTransform().Position().y, 0.3f, 0.05f) << "back on the ground at the start";
}

TEST_F(GateAndChest, TheBallLandsInTheChestWhateverSizePulseThePlayerRootHoldsAtTheGate)
{
    // The size pulse stops decaying once the finish runs; the move into the chest must not grow with it.
    const float scales[] = {1.0f, 1.4f};
    StartLevels({{"Test35_b", GateLevel(0, 1, true)}});
    for (const float scale : scales)
    {
        SCOPED_TRACE(testing::Message() << "root scale " << scale);
        ReplaceLevel("Test35_b", GateLevel(0, 1, true));
        TapToStart();
        // Held at that size up to the gate, as a run of cubes or a size pad just before it would leave it.
        ASSERT_TRUE(H().StepUntil(
            [&] {
                // The scale is set again on each check because the pulse would otherwise decay.
                // Once the finish runs the test leaves it alone, so what follows works on the size
                // held at the gate.
                if (!Player().finishChestRunning)
                {
                    Root().GetTransform().SetLocalScale(Engine::Vec3(scale));
                }
                return Player().finishChestRunning;
            },
            5.0f));
        // The lossy scale includes the root's: 0.6 for a root at 1.0 and 0.84 for one at 1.4.
        const float clump = Player().GetTransform().LossyScale().x;
        EXPECT_NEAR(clump, 0.6f * scale, 0.02f) << "the ball shows the size it had at the gate";
        ASSERT_TRUE(H().StepUntil([&] { return Game().GameOver; }, 3.0f));
        const Engine::Vec3 ball = Player().GetTransform().Position();
        const Engine::Vec3 inChest = Level().Chest->GetTransform().Position();
        EXPECT_NEAR(ball.z, inChest.z, 0.6f) << "the move ends in the chest, not past it";
    }
}

TEST_F(GateAndChest, ABonusChestPaysMoreForMoreCubes)
{
    struct Case
    {
        int Cubes;
        int PerCoin;
        // Only whole groups of cubes count: 7 cubes at 3 per coin pay 10 + 2 = 12, while 2 cubes
        // at 3 add nothing.
        int Paid;
    };
    // 10 coins of its own, and one for every PerCoin cubes the ball brings in (none when PerCoin is 0).
    const Case cases[] = {{0, 3, 10}, {2, 3, 10}, {3, 3, 11}, {7, 3, 12}, {7, 0, 10}, {8, 2, 14}};
    StartLevels({{"Test34_b", GateLevel(0, 1, true)}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Cubes << " cubes, a coin for every " << c.PerCoin);
        Game().ChestCubesPerCoin = c.PerCoin;
        ReplaceLevel("Test34_b", GateLevel(c.Cubes, 1, true));
        const int coinsBefore = Game().CoinsCount;
        TapToStart();
        ASSERT_TRUE(H().StepUntil([&] { return Game().GameOver; }, 8.0f));
        EXPECT_EQ(Holder().CurrentCollectible, c.Cubes);
        EXPECT_EQ(Game().GetChestReward(), c.Paid);
        // Waits for the first rise, not for the exact sum, and then lets more time pass, so that a
        // wrong amount or a repeated payment fails the comparison below.
        ASSERT_TRUE(H().StepUntil([&] { return Game().CoinsCount > coinsBefore; }, 4.0f));
        H().StepSeconds(1.5f);
        EXPECT_EQ(Game().CoinsCount, coinsBefore + c.Paid) << "the chest pays once, what it promised";
    }
}

TEST_F(GateAndChest, WithTheChestMechanicOffTheBonusGateOpensOnlyWhenPassedButTheChestFinishStillRuns)
{
    StartLevels({{"Test33_b", GateLevel(0, 10, true)}});
    // Both settings go in before ReplaceLevel because the level's reset acts on them. Removal is
    // switched off as well, since the finish needs a chest to run into.
    Game().FinishMovementToChestMechanicEnabled = false;
    Game().DestroyChestIfMechanicDisabled = false;
    ReplaceLevel("Test33_b", GateLevel(0, 10, true));
    const int coinsBefore = Game().CoinsCount;
    TapToStart();
    ASSERT_TRUE(H().StepUntil([&] { return Particle("GateSmash"); }, 5.0f));
    // With the mechanic off the bonus no longer opens the gate by itself, and 0 cubes of 10 do not
    // pass it.
    EXPECT_EQ(Game().CurrentLevelGO->Find("Track/Gate/Door")->GetComponent<Engine::Animator>()->CurrentStateName(0),
              "GateClosed");
    EXPECT_TRUE(Player().finishChestRunning);
    ASSERT_TRUE(H().StepUntil([&] { return Game().GameOver; }, 2.0f));
    EXPECT_FALSE(Game().LastCompletionFailed) << "a bonus level is never failed at its gate";
    ASSERT_TRUE(H().StepUntil([&] { return Game().CoinsCount == coinsBefore + Game().ChestFinishReward; }, 4.0f));
}

TEST_F(GateAndChest, ResetRemovesTheChestOnlyWhenTheMechanicIsOffAndRemovalIsOn)
{
    struct Case
    {
        bool MechanicEnabled;
        bool DestroyIfDisabled;
        bool ChestStays;
    };

    // All four combinations of the two switches; only mechanic off with removal on takes the chest
    // away.
    const Case cases[] = {{true, true, true}, {true, false, true}, {false, false, true}, {false, true, false}};
    StartLevels({{"Test34_b", GateLevel(0, 10, true)}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mechanic " << c.MechanicEnabled << ", destroy " << c.DestroyIfDisabled);
        Game().FinishMovementToChestMechanicEnabled = c.MechanicEnabled;
        Game().DestroyChestIfMechanicDisabled = c.DestroyIfDisabled;
        // The reset inside this call is what applies the two switches, so they have to be set
        // first.
        ReplaceLevel("Test34_b", GateLevel(0, 10, true));
        EXPECT_EQ(static_cast<bool>(Level().Chest), c.ChestStays);
        EXPECT_FALSE(Player().finishChestRunning);
    }
}
