// Escape (the phone's back button) as a player uses it: mid-level it pauses and asks, on a window it closes the
// window, with nothing to close it asks whether to quit; and a data directory that cannot be written says so on
// the main screen.
#include "AdsSupport.h"
#include "GameFixture.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/ui/Text.h"

#include "game/interface/BackButtonController.h"
#include "game/mechanics/PlayerController.h"
#include "game/services/ads/MopubAdsManager.h"

#include <sqlite3.h>

#include <fstream>

using namespace Brindlemoss::Casual::SDK;
using Brindlemoss::Services::MopubAdsManager;

namespace
{

// The cubes stand near the start of a long track: the ball gathers some within moments, and plenty
// of track is left, so the level is still running when a test presses back.
constexpr const char* LONG_LEVEL = R"({"target": 3, "length": 200,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}]})";

// Drives the game through its input and reads the result from the scene. The helpers take paths
// below Canvas and depend on the main scene being loaded, so StartMainScene has to come first.
class BackButton : public GameFixture
{
protected:
    void TearDown() override
    {
        // The quit request belongs to the application, not to one game, so it would outlive a test
        // that asks to quit and be seen by the next one.
        Engine::Application::ResetQuit();
        GameFixture::TearDown();
    }

    // The path must name an object of the scene, as the result of Find is used directly. Hidden
    // windows are looked up this way too.
    Engine::GameObject& Ui(const std::string& path) { return *H().World().Find("Canvas/" + path); }

    // Looks at the window's Panel, not at its root: the panel is what is switched on and off, and
    // being active in the hierarchy also takes the parents into account.
    bool Shown(const std::string& window) { return Ui(window + "/Panel").ActiveInHierarchy(); }

    std::string Title() { return Ui("QuitWindow/Panel/Card/Title").GetComponent<Engine::Text>()->GetText(); }

    std::string QuitLabel()
    {
        return Ui("QuitWindow/Panel/Card/QuitButton/Label").GetComponent<Engine::Text>()->GetText();
    }

    void PressBack()
    {
        // The press goes in through the input, as from a real key. The half second after it gives
        // the game time to react and the window time to open or close before a test looks.
        H().World().GetInput().Back();
        H().StepSeconds(0.5f);
    }

    void TapButton(const std::string& path)
    {
        // Taps the middle of the button on the screen instead of calling its handler, so the way
        // from touch to button is tested as well. The object at path needs a Graphic.
        H().Tap(Ui(path).GetComponent<Engine::Graphic>()->ScreenRect().Center());
        H().StepSeconds(0.5f);
    }
};

} // namespace

TEST_F(BackButton, MidLevelItPausesAndAsksAndTheLevelWaitsForATapAfterwards)
{
    TestLevels::Put("Test80_meadow", LONG_LEVEL);
    GameManager& game = StartMainScene({"Test80_meadow"});
    // The first tap starts the level; a second later it must be running, or the back press would
    // meet the main screen.
    H().Tap({270, 300});
    H().StepSeconds(1.0f);
    ASSERT_FALSE(game.GameOver);

    PressBack();
    EXPECT_TRUE(game.Gui->LevelPaused);
    EXPECT_TRUE(Shown("QuitWindow"));
    EXPECT_EQ(Title(), "Paused");
    EXPECT_EQ(QuitLabel(), "Quit to home");
    EXPECT_FALSE(game.Gui->UnpauseHelperShown()) << "the question is all that shows of the pause";
    EXPECT_FALSE(Engine::Application::QuitRequested()) << "Escape no longer quits at once";

    // A press beside the question's buttons belongs to the question, not to the level behind it.
    H().Tap({270, 880});
    H().StepSeconds(0.3f);
    EXPECT_TRUE(game.Gui->LevelPaused);

    // The second press takes the question away but not the pause. Going on at once would surprise
    // a player who only dismissed a window.
    PressBack();
    EXPECT_FALSE(Shown("QuitWindow"));
    EXPECT_TRUE(game.Gui->LevelPaused) << "the level waits for the player's tap";
    EXPECT_TRUE(game.Gui->UnpauseHelperShown()) << "and says so now that the question is gone";
    H().Tap({270, 300});
    H().StepSeconds(0.3f);
    EXPECT_FALSE(game.Gui->LevelPaused);
}

TEST_F(BackButton, OutsideALevelItClosesTheWindowOnTopOrAsksWhetherToQuit)
{
    struct Case
    {
        const char* Name;
        // Brings the main scene into the state in which back is pressed.
        std::function<void(GameManager&)> Before;
        const char* ClosedWindow; // nullptr: the question opens
    };

    // The first two windows may simply be closed. With nothing open, and over the lose window,
    // back has nothing it may close, so the quit question comes instead.
    const Case cases[] = {
        {"the settings window", [](GameManager& g) { g.Gui->OpenSettings(true); }, "Settings"},
        {"the skins window", [](GameManager& g) { g.Gui->ShowHideSkins(true); }, "Skins"},
        {"the main screen with nothing open", [](GameManager&) {}, nullptr},
        {"the lose window, which needs an answer", [](GameManager& g) { g.LevelCompleted(true, false, 1); }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TestLevels::Put("Test81_meadow", LONG_LEVEL);
        GameManager& game = StartMainScene({"Test81_meadow"});
        c.Before(game);
        H().StepSeconds(2.0f);
        if (c.ClosedWindow)
        {
            // Makes sure the window was open to begin with; otherwise finding it closed after the
            // press would prove nothing.
            ASSERT_TRUE(Shown(c.ClosedWindow));
        }
        PressBack();
        if (c.ClosedWindow)
        {
            EXPECT_FALSE(Shown(c.ClosedWindow));
            EXPECT_FALSE(Shown("QuitWindow"));
            EXPECT_TRUE(Shown("MainScreen"));
        }
        else
        {
            EXPECT_TRUE(Shown("QuitWindow"));
            // The title tells the two questions apart: "Paused" over a running level, this one
            // outside it.
            EXPECT_EQ(Title(), "Quit the game?");
        }
        EXPECT_FALSE(Engine::Application::QuitRequested());
    }
}

// The question over a level: each of its buttons does what it says with one tap.
TEST_F(BackButton, MidLevelResumeGoesOnAtOnceAndQuitToHomeLeavesTheLevelForTheMainScreen)
{
    struct Case
    {
        const char* Name;
        const char* Button;
        bool Playing; // the level runs on after the tap
    };

    const Case cases[] = {
        {"Resume", "QuitWindow/Panel/Card/ResumeButton", true},
        {"Quit to home", "QuitWindow/Panel/Card/QuitButton", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TestLevels::Put("Test82_meadow", LONG_LEVEL);
        GameManager& game = StartMainScene({"Test82_meadow"});
        const int level = game.CurrentLevel;
        H().Tap({270, 300});
        H().StepSeconds(1.0f);
        ASSERT_FALSE(game.GameOver);
        PressBack();
        ASSERT_TRUE(Shown("QuitWindow"));
        Engine::Animator& track = *game.CurrentLevelGO->GetComponent<Engine::Animator>();
        // The level moves by the speed of its animator, so a speed of 0 is the pause itself and
        // not just a window drawn over a running track.
        ASSERT_FLOAT_EQ(track.Speed(), 0.0f) << "paused";

        TapButton(c.Button);
        EXPECT_FALSE(Shown("QuitWindow"));
        EXPECT_FALSE(Engine::Application::QuitRequested()) << "neither button ends the program mid-level";
        EXPECT_FALSE(game.Gui->LevelPaused);
        EXPECT_FALSE(game.Gui->UnpauseHelperShown());
        EXPECT_EQ(game.CurrentLevel, level) << "no level is won or skipped";
        if (c.Playing)
        {
            EXPECT_FALSE(game.GameOver);
            // Looks the animator up again through the game instead of using the reference taken
            // before the tap.
            EXPECT_GT(game.CurrentLevelGO->GetComponent<Engine::Animator>()->Speed(), 0.0f) << "the track moves";
            EXPECT_FALSE(Shown("MainScreen"));
        }
        else
        {
            EXPECT_TRUE(game.GameOver);
            EXPECT_TRUE(game.Gui->ReadyToStart);
            EXPECT_TRUE(Shown("MainScreen"));
            EXPECT_FALSE(Shown("LoseWindow")) << "leaving is not losing";
            // The same level waits for its start tap, and plays from it.
            H().Tap({270, 300});
            // The tap in the same place as at the beginning must start the level again, which
            // shows that quitting left it ready and not merely hidden behind the main screen.
            H().StepSeconds(0.5f);
            EXPECT_FALSE(game.GameOver);
        }
        Close();
        Open();
    }
}

// A level left from the pause ends for analytics, as a failure with its own reason, so that its start has an end;
// the streak stands as it did when the level started, without the points of the attempt given up.
TEST_F(BackButton, QuitToHomeEndsTheLevelForAnalyticsAndLeavesTheStreakAsItStarted)
{
    struct Case
    {
        const char* Name;
        const char* Button;
        int Ends; // level-end records of the level left
    };

    const Case cases[] = {
        {"Resume", "QuitWindow/Panel/Card/ResumeButton", 0},
        {"Quit to home", "QuitWindow/Panel/Card/QuitButton", 1},
    };
    constexpr int STREAK = 40;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The streak must be in the store before the scene starts, because the game takes its
        // score from there at the start; the assertion below checks that it did.
        WriteStore([](Engine::PreferencesStore& p) { p.SetInt("cscore", STREAK); });
        TestLevels::Put("Test82_meadow", LONG_LEVEL);
        GameManager& game = StartMainScene({"Test82_meadow"});
        ASSERT_EQ(game.CurrentScore, STREAK);
        H().Tap({270, 300});
        // Waits until the score has really passed 40, for at most 3 seconds. Without a point
        // gained, putting the streak back could not be told from leaving it alone.
        ASSERT_TRUE(H().StepUntil([&] { return game.CurrentScore > STREAK; }, 3.0f)) << "the ball gathers cubes";
        const int gathered = game.CurrentScore;
        PressBack();
        TapButton(c.Button);

        int ends = 0;
        int otherEnds = 0;
        for (const std::string& line : AnalyticsLines())
        {
            const bool end = line.find(R"("status":"Fail")") != std::string::npos ||
                             line.find(R"("status":"Complete")") != std::string::npos;
            // Names status, level and reason in one fragment. A failure with another reason is an
            // end but not this one, and counts in otherEnds.
            const bool left = line.find(R"("status":"Fail","progression01":"Level 1","progression02":"Reason 4")") !=
                              std::string::npos;
            // Leaving the level should give ends 1 and otherEnds 0. A second record of the same
            // kind would make ends 2, and a normal loss beside it would make otherEnds 1.
            ends += left ? 1 : 0;
            otherEnds += end && !left ? 1 : 0;
        }
        EXPECT_EQ(ends, c.Ends) << "a level left unfinished ends once, as a failure with reason 4";
        EXPECT_EQ(otherEnds, 0);
        if (c.Ends > 0)
        {
            EXPECT_EQ(game.LastCompletionReason, GameManager::LEFT_LEVEL_REASON);
            EXPECT_EQ(game.CurrentScore, STREAK) << "the streak as the level started";
            // The streak has to be back in three places: in the game, on the score label and, with
            // the next check, in the store. With 43 gathered, all three show 40 again.
            EXPECT_EQ(Ui("Score/Panel/ScoreText").GetComponent<Engine::Text>()->GetText(), std::to_string(STREAK));
            EXPECT_EQ(H().Prefs().GetInt("cscore"), STREAK);
        }
        else
        {
            // Not an equality, because the ball rolls on while TapButton steps its half second and
            // may gather more.
            EXPECT_GE(game.CurrentScore, gathered) << "a resumed level keeps what it gathered";
        }
        Close();
        Open();
    }
}

// A level revived at its checkpoint waits, paused, for its tap: the back press there is a pause like any in a level.
TEST_F(BackButton, ARevivedLevelWaitingAtItsCheckpointIsPausedLikeALevelBeingPlayed)
{
    struct Case
    {
        const char* Name;
        const char* Button;
        bool Playing; // the level goes on from the checkpoint after the tap
    };

    const Case cases[] = {
        {"Resume", "QuitWindow/Panel/Card/ResumeButton", true},
        {"Quit to home", "QuitWindow/Panel/Card/QuitButton", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TestLevels::Put("Test82_meadow", LONG_LEVEL);
        GameManager& game = StartMainScene({"Test82_meadow"});
        game.CurrentAdsProvider = AdsProvider::MoPub;
        // The revive is paid with a video, so one must be ready before the level is lost.
        ASSERT_TRUE(H().StepUntil([] { return MopubAdsManager::Instance()->RewardedReady; }, 3.0f));
        H().Tap({270, 300});
        H().StepSeconds(1.0f);
        // The order matters: the checkpoint is set while the level runs, then the level is lost,
        // and the revive takes the player back to that checkpoint.
        game.CurrentPlayerController->ActivateCheckpoint(0.2f, false);
        game.LevelCompleted(true, false, 1);
        // Leaves the lose window time to come up with its revive button before that is tapped.
        H().StepSeconds(2.5f);
        TapButton("LoseWindow/Panel/ReviveGroup/Panel/ReviveButton");
        ASSERT_TRUE(AdsSupport::WatchRewardedToEnd(H()));
        H().StepSeconds(1.0f);
        // The starting point of this test: paused with the hint to tap showing, although nobody
        // has pressed back yet.
        ASSERT_TRUE(game.Gui->LevelPaused) << "the revived level waits for its tap";
        ASSERT_TRUE(game.Gui->UnpauseHelperShown());

        PressBack();
        ASSERT_TRUE(Shown("QuitWindow"));
        EXPECT_EQ(Title(), "Paused");
        EXPECT_EQ(QuitLabel(), "Quit to home");
        EXPECT_FALSE(game.Gui->UnpauseHelperShown()) << "the question is all that shows of the pause";

        TapButton(c.Button);
        EXPECT_FALSE(Shown("QuitWindow"));
        EXPECT_FALSE(Engine::Application::QuitRequested()) << "neither button ends the program";
        EXPECT_FALSE(game.Gui->LevelPaused);
        EXPECT_FALSE(game.Gui->UnpauseHelperShown());
        if (c.Playing)
        {
            EXPECT_TRUE(game.LevelStarted) << "one tap on Resume goes on from the checkpoint";
            EXPECT_FALSE(game.GameOver);
        }
        else
        {
            // Quitting here has to undo the revive as well: the level is neither started nor
            // waiting at the checkpoint, but back at its beginning.
            EXPECT_FALSE(game.LevelStarted);
            EXPECT_TRUE(game.Gui->ReadyToStart);
            EXPECT_TRUE(Shown("MainScreen"));
            EXPECT_FALSE(game.CurrentPlayerController->ReviveActive) << "the level waits at its start";
        }
        Close();
        Open();
    }
}

TEST_F(BackButton, QuitOnTheQuestionEndsTheProgramAndResumeOnlyClosesIt)
{
    StartMainScene();
    PressBack();
    EXPECT_EQ(QuitLabel(), "Quit the game");
    TapButton("QuitWindow/Panel/Card/ResumeButton");
    EXPECT_FALSE(Shown("QuitWindow"));
    EXPECT_FALSE(Engine::Application::QuitRequested());
    // Resume closed the question, so it has to be opened again before its other button can be
    // tried.
    PressBack();
    TapButton("QuitWindow/Panel/Card/QuitButton");
    EXPECT_TRUE(Engine::Application::QuitRequested());
}

TEST_F(BackButton, AStoreThatCannotBeSavedShowsTheNoticeOnTheMainScreen)
{
    StartMainScene();
    H().Step(2);
    EXPECT_FALSE(Ui("MainScreen/Panel/SavingOffNotice").ActiveInHierarchy()) << "a writable store: no notice";

    // A file where the data directory's parent should be: nothing can be saved below it.
    std::ofstream(DataDir() / "blocker") << "not a directory";
    Engine::HarnessOptions options;
    options.DataDir = DataDir() / "blocker" / "data";
    // A second game beside the fixture's, with its own data directory. Its objects are looked up
    // in its own world, because Ui searches the fixture's.
    Engine::Harness unsaved(options);
    ASSERT_TRUE(unsaved.LoadScene("main_scene_182_easy"));
    unsaved.Step(2);
    Engine::GameObject* notice = unsaved.World().Find("Canvas/MainScreen/Panel/SavingOffNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->ActiveInHierarchy());
    EXPECT_NE(unsaved.World()
                  .Find("Canvas/MainScreen/Panel/SavingOffNotice/Label")
                  ->GetComponent<Engine::Text>()
                  ->GetText()
                  .find("saved"),
              std::string::npos);
}

TEST_F(BackButton, TheNoticeComesWhenWritesStartFailingInPlayAndGoesOnceTheyAreSaved)
{
    GameManager& game = StartMainScene();
    H().Step(2);
    ASSERT_FALSE(Ui("MainScreen/Panel/SavingOffNotice").ActiveInHierarchy());

    // Another copy of the game holds the store's write lock while the player flips a setting.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((DataDir() / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so from
    // here on the game's own writes to the file fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Engine::LogCapture log;
    TapButton("MainScreen/Panel/SettingsButton");
    TapButton("Settings/Panel/Card/VibrationRow/VibrationSwitch");
    TapButton("Settings/Panel/Card/CloseButton");
    // The flush reports failure while the lock is held, but the changed setting must stay in
    // memory for a later try.
    EXPECT_FALSE(H().Prefs().Flush());
    H().Step(2);
    EXPECT_TRUE(game.VibrationMuted) << "the game plays on from memory";
    EXPECT_TRUE(Ui("MainScreen/Panel/SavingOffNotice").ActiveInHierarchy());
    // Exactly one error line may name the key, so the log must not fill up with the same failure.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "\"vibration\""), 1) << log.Joined();

    // Gives the lock back without having changed anything, so what the store holds afterwards was
    // written by the game.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same pending change is written now, with no further tap on the switch, and the notice
    // has to go by itself within the next two frames.
    EXPECT_TRUE(H().Prefs().Flush());
    H().Step(2);
    EXPECT_FALSE(Ui("MainScreen/Panel/SavingOffNotice").ActiveInHierarchy());
    // Opens the store anew from its directory, so the value comes from the file and not from the
    // running game's memory.
    EXPECT_EQ(Engine::PreferencesStore::Open(DataDir())->GetInt("vibration"), 1) << "what memory held is on disk";
}
