/*
 * Follows a session through the main scene: fresh start, tap, run, win or loss, and the next
 * level. Tests either play a short custom track by stepping frames or call StartGame,
 * LevelCompleted and NextLevel directly, then read the game's state, the saved preferences and the
 * analytics lines. GameOver is true whenever no run is in progress, including before the first
 * tap. A win advances and saves the level number at once, while the next level's object appears
 * only after NextLevel and a further step.
 */
#include "GameFixture.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Log.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

// The end piece at z 14 lies behind the cubes and well inside the length of 30, so the ball meets
// it before the track runs out.
constexpr const char* END_LEVEL = R"({"preset": "Default", "target": 5, "length": 30,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}, {"type": "end", "z": 14}]})";

const Engine::Vec2 SCREEN_CENTRE{270.0f, 480.0f};

} // namespace

TEST_F(GameFixture, FreshStoreStartsLevelOneAndWritesNothing)
{
    // Set before StartMainScene, which prepares the store the game starts from.
    DailyRewardDue = true; // a store exactly as a fresh install has it
    GameManager& game = StartMainScene();
    EXPECT_EQ(game.CurrentLevel, 1);
    EXPECT_EQ(game.CoinsCount, 0);
    EXPECT_EQ(game.CurrentSkin, 10);
    EXPECT_EQ(game.UnlockedSkins, std::vector<int>{10});
    EXPECT_TRUE(game.GameOver);
    ASSERT_TRUE(game.CurrentLevelGO);
    EXPECT_EQ(game.CurrentLevelGO->Name(), "Level01_meadow");
    ASSERT_TRUE(game.CurrentPlayerController);
    EXPECT_EQ(game.CurrentPlayerController->GetGameObject().Tag(), "Player");
    // Runs on for a while before looking, so that a write made in a later frame would be caught as
    // well.
    H().Step(60);
    EXPECT_TRUE(H().Prefs().Keys().empty()) << "a fresh install keeps an empty store until something changes";
}

TEST_F(GameFixture, TapStartsTheTrackAndEndTriggerCompletesTheLevel)
{
    TestLevels::Put("Test01_meadow", END_LEVEL);
    TestLevels::Put("Test02_meadow", END_LEVEL);
    GameManager& game = StartMainScene({"Test01_meadow", "Test02_meadow"});
    Engine::Animator* track = game.CurrentLevelGO->GetComponent<Engine::Animator>();
    ASSERT_NE(track, nullptr);
    H().Step(30);
    EXPECT_EQ(track->CurrentStateName(0), "LevelIdle") << "the level waits for the start tap";
    // Kept so that the track's movement can be measured against it; z falls as the track comes
    // closer.
    const float restZ = game.CurrentLevelGO->GetTransform().Position().z;

    H().Tap(SCREEN_CENTRE);
    EXPECT_FALSE(game.GameOver);
    EXPECT_TRUE(game.LevelStarted);
    EXPECT_EQ(track->CurrentStateName(0), "GameRotation");
    H().Step(10);
    EXPECT_LT(game.CurrentLevelGO->GetTransform().Position().z, restZ) << "the track comes towards the ball";

    ASSERT_TRUE(H().StepUntil([&] { return game.GameOver; }, 10.0f)) << "the end trigger reaches the ball";
    EXPECT_FALSE(game.LevelStarted);
    // 0 stands for a win here; a lost run reports 1.
    EXPECT_EQ(game.Gui->LastResult(), 0);
    EXPECT_EQ(game.CurrentLevel, 2);
    // Already saved at completion, before the player continues, so quitting on the win window
    // would not lose the level.
    EXPECT_EQ(H().Prefs().GetInt("clevel"), 2);
    const float ballY = game.CurrentPlayerController->GetTransform().Position().y;
    EXPECT_NEAR(ballY, 0.3f, 0.05f) << "the ball rode on the track";

    // The interface's continue: the next level is put in place.
    game.Gui->NextLevel(false);
    // The new level is looked at one frame after NextLevel.
    H().Step();
    EXPECT_EQ(game.CurrentLevelGO->Name(), "Test02_meadow");
    EXPECT_EQ(H().Prefs().GetInt("clevel"), 2);

    const auto lines = AnalyticsLines();
    // Guards the index below: the size is unsigned, so subtracting 2 from a shorter list would
    // wrap around.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(R"("status":"Start","progression01":"Level 1")"), std::string::npos);
    EXPECT_NE(lines.back().find(R"("status":"Complete","progression01":"Level 1","progression02":"Reason 2")"),
              std::string::npos);
}

TEST_F(GameFixture, LoweredRetryTargetHoldsUntilAWin)
{
    // Twelve rows of ten make 120 cubes, exactly the target.
    TestLevels::Put("Test03_meadow", R"({"target": 120, "length": 40,
        "pieces": [{"type": "cubes", "z": 10, "rows": 12, "columns": 10, "spacing": 0.15}]})");
    GameManager& game = StartMainScene({"Test03_meadow"});
    LevelController* level = game.CurrentLevelController.Get();
    const int own = level->NeededProgression;
    // The level's own target has to be above 37, or lowering it to 37 would prove nothing.
    ASSERT_GT(own, 37);

    game.StartGame();
    // Comes before the loss, as the retry takes its target from the value stored here.
    game.SetNewMaxLevelValue(37);
    game.LevelCompleted(true, false, 1);
    EXPECT_EQ(game.CurrentScore, 0);
    const int retryMaximum = game.NextLevel(true, false, false);
    H().Step();
    EXPECT_EQ(retryMaximum, 37);
    // Fetched again because NextLevel put a new copy of the level in place, and the old pointer
    // belongs to the previous one.
    level = game.CurrentLevelController.Get();
    // One below the lowered target must not pass and the target itself must, so the comparison
    // includes equality.
    level->CheckWin(36);
    EXPECT_FALSE(level->LevelPassed);
    level->CheckWin(37);
    EXPECT_TRUE(level->LevelPassed) << "the retry asks only for the failed attempt's cubes";

    game.StartGame();
    game.LevelCompleted(false, false, 0);
    // After a win the lowered value no longer applies, and NextLevel returns the level's own
    // target again.
    EXPECT_EQ(game.NextLevel(false, false, false), game.CurrentLevelController->NeededProgression);
    H().Step();
    game.SetNewMaxLevelValue(1);
    EXPECT_EQ(game.ChangedLevelMaximum, 1) << "a single cube leaves the level's own target";
}

TEST_F(GameFixture, SecondCompletionOfAnEndedLevelChangesNothingMore)
{
    GameManager& game = StartMainScene();
    game.StartGame();
    game.LevelCompleted(false, false, 0);
    // The first call has already moved the level from 1 to 2; if this one counted too, both checks
    // would read 3.
    game.LevelCompleted(false, false, 2);
    EXPECT_EQ(game.CurrentLevel, 2);
    EXPECT_EQ(H().Prefs().GetInt("clevel"), 2);
}

TEST_F(GameFixture, ApplicationPauseReportsReasonThree)
{
    StartMainScene();
    H().World().SendApplicationPause(true);
    H().World().SendApplicationPause(false);
    int reasonThree = 0;
    for (const auto& line : AnalyticsLines())
    {
        reasonThree += line.find(R"("progression02":"Reason 3")") != std::string::npos ? 1 : 0;
    }
    // One report for the pause and one for the return, two in all.
    EXPECT_EQ(reasonThree, 2);
}

TEST_F(GameFixture, EndTriggerBeforeTheStartDoesNothing)
{
    GameManager& game = StartMainScene();
    EXPECT_FALSE(game.LevelStarted);
    // Ends of a level that never started are ignored by the end trigger's own rule.
    H().Step(120);
    EXPECT_EQ(game.CurrentLevel, 1);
    EXPECT_TRUE(game.Gui->ReadyToStart);
}

TEST_F(GameFixture, LevelWhoseTrackRunsOutWithoutAnEndCountsAsLostInsteadOfWaitingForEver)
{
    // A ball the track's triggers no longer recognise: nothing on the track can end the level.
    TestLevels::Put("Test01_meadow", R"({"preset": "Default", "target": 5, "length": 10, "speed": 50,
        "pieces": [{"type": "cubes", "z": 4, "rows": 2, "columns": 5}]})");
    GameManager& game = StartMainScene({"Test01_meadow"});
    // The triggers know the ball by its "Player" tag, so without it the cubes and other pieces no
    // longer react.
    game.CurrentPlayerController->GetGameObject().SetTag("Untagged");
    H().Step();
    // Begins capturing just before the tap, so errors logged while the scene loaded are not
    // counted.
    Engine::LogCapture log;
    H().Tap(SCREEN_CENTRE);
    ASSERT_TRUE(H().StepUntil([&] { return game.GameOver; }, 30.0f)) << "the level ends by itself";
    EXPECT_EQ(game.Gui->LastResult(), 1) << "as lost";
    // A loss keeps the level number, so the same level is played again.
    EXPECT_EQ(game.CurrentLevel, 1);
    // Exactly one message: the track's end is noticed once, not again in each later frame.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "did not end when its track did"), 1) << log.Joined();
}
