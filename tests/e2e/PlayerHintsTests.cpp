// What the game tells the player about a run, played through touches on the real main scene: the first-time
// hints and that each comes once for good, why a level was lost, what a lost run costs, the lowered target of a
// retry, one name for a level, the labels of the score, and the daily calendar's words.
#include "game/interface/PlayerHints.h"

#include "MechanicsFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include "game/services/AutoPlayer.h"
#include "game/services/BrindlemossLocalization.h"

using Brindlemoss::Casual::SDK::PlayerHints;
using Brindlemoss::Services::BrindlemossLocalization;

namespace
{

using Hint = PlayerHints::Hint;

// Where the steering finger goes down: on the track, clear of every button.
constexpr Engine::Vec2 FINGER{270.0f, 560.0f};

// Five cubes in a column on the ball's lane, then the gate: a run that does not steer brings five.
constexpr const char* FIVE_CUBE_GATE = R"({"preset": "Default", "target": 12, "length": 16,
    "pieces": [{"type": "cubes", "z": 4, "rows": 5, "columns": 1, "spacing": 0.2}]})";

std::string WallLevel(bool coins)
{
    return std::string(R"({"preset": "Default", "target": 5, "length": 30, "pieces": [)") +
           (coins ? R"({"type": "coins", "z": 3, "count": 3, "spacing": 0.6}, )" : "") +
           R"({"type": "wall", "z": 9}]})";
}

class Messages : public MechanicsFixture
{
protected:
    void SetUp() override
    {
        MechanicsFixture::SetUp();
        BrindlemossLocalization::Reset();
    }

    void TearDown() override
    {
        Engine::Application::SetSystemLanguageOverride("");
        BrindlemossLocalization::Reset();
        MechanicsFixture::TearDown();
    }

    Engine::GameObject& Ui(const std::string& path)
    {
        Engine::GameObject* object = H().World().Find("Canvas/" + path);
        if (!object)
        {
            throw std::runtime_error("no Canvas/" + path);
        }
        return *object;
    }

    std::string Label(const std::string& path) { return Ui(path).GetComponent<Engine::Text>()->GetText(); }

    bool Visible(const std::string& path) { return Ui(path).ActiveInHierarchy(); }

    bool Shown(const std::string& window) { return Visible(window + "/Panel"); }

    // Taps a button where a finger would, once it can be pressed.
    void TapButton(const std::string& path)
    {
        auto* button = Ui(path).GetComponent<Engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(H().StepUntil([&] { return Brindlemoss::Services::AutoPlayer::CanPress(*button); }, 1.0f)) << path;
        H().Tap(Ui(path).GetComponent<Engine::Graphic>()->ScreenRect().Center());
        H().Step(2);
    }

    bool Up(const std::string& window)
    {
        return Shown(window) && Ui(window).GetComponent<Engine::Animator>()->CurrentStateName(0) == "ShowWindow";
    }

    bool LoseWindowUp(float seconds = 15.0f)
    {
        return H().StepUntil([&] { return Up("LoseWindow") && Up("LoseWindow/Panel/ContinueGroup"); }, seconds);
    }

    // Restarts from the lose window and waits for the start screen to have appeared, the lose window gone.
    void Restart()
    {
        TapButton("LoseWindow/Panel/ContinueGroup/Panel/RestartButton");
        ASSERT_TRUE(H().StepUntil(
            [&] { return !Shown("LoseWindow") && Game().Gui->ReadyToStart && Game().Gui->MainScreenSettled(); }, 2.0f));
    }

    PlayerHints& Hints() { return *PlayerHints::Instance(); }

    // Stores every hint but these as already shown, so that a test sees only its own.
    void OnlyHintsLeft(std::initializer_list<Hint> left)
    {
        WriteStore([&](Engine::PreferencesStore& store) {
            for (size_t i = 0; i < PlayerHints::HINT_COUNT; ++i)
            {
                if (std::find(left.begin(), left.end(), static_cast<Hint>(i)) == left.end())
                {
                    store.SetInt(PlayerHints::HINT_SHOWN_KEYS[i], 1);
                }
            }
        });
    }
};

constexpr const char* HINT_WINDOWS[] = {"HintCubes", "HintCopter", "HintChapter", "HintGate"};

} // namespace

// Each hint comes up the first time its idea shows up on the track, says it in words, and goes after its time;
// the next launch, the same level shows it no more.
TEST_F(Messages, EachFirstTimeHintShowsOnceForGood)
{
    struct Case
    {
        const char* Name;
        Hint Which;
        const char* Level;
        const char* Text;
    };

    const Case cases[] = {
        {"the cube target of level 1", Hint::Cubes, FIVE_CUBE_GATE, "Collect 12 cubes"},
        {"a copter", Hint::Copter, R"({"preset": "Default", "target": 5, "length": 40, "pieces": [
            {"type": "copter", "z": 14, "path": 1}]})",
         "The copter drops cubes: collect them!"},
        {"a chapter end", Hint::Chapter, R"({"preset": "Default", "target": 5, "length": 40, "pieces": [
            {"type": "cubes", "z": 4, "rows": 3, "columns": 3}, {"type": "chapter", "z": 10}]})",
         "Chapter end: the copter takes your cubes. Collect new ones!"},
        {"a closed gate", Hint::Gate, FIVE_CUBE_GATE, "The gate opens only with 12 cubes"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const std::string level = "Test4" + std::to_string(n++) + "_meadow";
        const std::string window = HINT_WINDOWS[static_cast<size_t>(c.Which)];
        const char* key = PlayerHints::HINT_SHOWN_KEYS[static_cast<size_t>(c.Which)];
        OnlyHintsLeft({c.Which});

        StartLevels({{level, c.Level}});
        TapToStart();
        ASSERT_TRUE(H().StepUntil([&] { return Hints().ShownHint() == static_cast<int>(c.Which); }, 8.0f));
        H().Step(3);
        EXPECT_TRUE(Shown(window));
        EXPECT_EQ(Label(window + "/Panel/Bubble/Label"), c.Text);
        EXPECT_EQ(H().Prefs().GetInt(key), 1) << "stored the moment it is shown";
        H().StepSeconds(PlayerHints::HINT_SECONDS + 0.5f);
        EXPECT_EQ(Hints().ShownHint(), -1);
        EXPECT_NE(Ui(window).GetComponent<Engine::Animator>()->CurrentStateName(0), "ShowWindow");

        // A new launch on the same store: the whole level again, and the hint stays away.
        Close();
        StartLevels({{level, c.Level}});
        TapToStart();
        bool again = false;
        H().StepUntil(
            [&] {
                again = again || Hints().ShownHint() == static_cast<int>(c.Which);
                return Game().GameOver;
            },
            15.0f);
        EXPECT_FALSE(again);
        Close();
        WriteStore([](Engine::PreferencesStore& store) {
            for (const char* k : PlayerHints::HINT_SHOWN_KEYS)
            {
                store.DeleteKey(k);
            }
        });
    }
}

// The lose window says what ended the run; its count is over the target the counter showed.
TEST_F(Messages, LoseWindowNamesWhatEndedTheRun)
{
    struct Case
    {
        const char* Name;
        std::string Level;
        bool DropTheGround; // the ground gives way under the ball a second in
        const char* Cause;
        const char* Count;
    };

    const Case cases[] = {
        {"a spike wall", WallLevel(false), false, "The ball hit the spikes", "0/5"},
        {"a fall off the track", R"({"preset": "Default", "target": 5, "length": 40, "pieces": []})", true,
         "The ball fell off the track", "0/5"},
        {"too few cubes at the gate", FIVE_CUBE_GATE, false, "Too few cubes to open the gate", "5/12"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        OnlyHintsLeft({});
        StartLevels({{"Test5" + std::to_string(n++) + "_meadow", c.Level}});
        TapToStart();
        if (c.DropTheGround)
        {
            H().StepSeconds(1.0f);
            Game().CurrentLevelGO->Find("Track/Ground")->GetComponent<Engine::BoxCollider>()->SetEnabled(false);
        }
        ASSERT_TRUE(LoseWindowUp());
        EXPECT_TRUE(Visible("LoseWindow/Panel/Card/LoseCause"));
        EXPECT_EQ(Label("LoseWindow/Panel/Card/LoseCause"), c.Cause);
        EXPECT_EQ(Label("LoseWindow/Panel/Card/LoseScore"), c.Count);
        Close();
    }
}

// A lost run that had picked up coins says, once, that coins stay only with a finished level; a lost run
// without coins says nothing and keeps the note for later.
TEST_F(Messages, CoinsNoteComesOnceWithTheFirstLostRunThatHadCoins)
{
    OnlyHintsLeft({});
    StartLevels({{"Test60_meadow", WallLevel(false)}});
    TapToStart();
    ASSERT_TRUE(LoseWindowUp());
    EXPECT_FALSE(Visible("LoseWindow/Panel/Card/CoinsNote")) << "nothing was lost";
    EXPECT_FALSE(H().Prefs().HasKey(PlayerHints::COINS_NOTE_SHOWN_KEY));
    Close();

    StartLevels({{"Test61_meadow", WallLevel(true)}});
    TapToStart();
    ASSERT_TRUE(LoseWindowUp());
    EXPECT_GT(Game().CurrentCoinsCollected, 0);
    EXPECT_TRUE(Visible("LoseWindow/Panel/Card/CoinsNote"));
    EXPECT_EQ(Label("LoseWindow/Panel/Card/CoinsNote"), "Coins are kept only when you finish the level");
    EXPECT_EQ(H().Prefs().GetInt(PlayerHints::COINS_NOTE_SHOWN_KEY), 1);

    Restart();
    TapToStart();
    ASSERT_TRUE(LoseWindowUp());
    EXPECT_GT(Game().CurrentCoinsCollected, 0);
    EXPECT_FALSE(Visible("LoseWindow/Panel/Card/CoinsNote")) << "said once";
}

// A gate reached short of cubes lowers the retry's target: the retry's start screen says so, and the counter,
// the lose window and the notice give one number; a retry back at the level's own target says nothing.
TEST_F(Messages, LoweredTargetIsSaidAndIsTheOneNumberEverywhere)
{
    OnlyHintsLeft({});
    StartLevels({{"Test62_meadow", FIVE_CUBE_GATE}});
    EXPECT_FALSE(Visible("MainScreen/Panel/TargetNotice")) << "a first attempt has its own target";
    EXPECT_EQ(Label("Score/Panel/Progress/Cubes"), "0 / 12");

    // First attempt: hands off, the five cubes of the lane, the gate stays shut.
    TapToStart();
    ASSERT_TRUE(LoseWindowUp());
    EXPECT_EQ(Label("LoseWindow/Panel/Card/LoseScore"), "5/12");
    Restart();
    ASSERT_TRUE(Shown("MainScreen"));
    EXPECT_TRUE(Visible("MainScreen/Panel/TargetNotice"));
    EXPECT_EQ(Label("MainScreen/Panel/TargetNotice"), "Target lowered to 5");
    EXPECT_EQ(Label("Score/Panel/Progress/Cubes"), "0 / 5");

    // Second attempt: steered off the lane at once, the ball brings none; the lose window counts over 5, as the
    // counter did.
    H().TouchDown(FINGER);
    H().Step(2);
    EXPECT_FALSE(Visible("MainScreen/Panel/TargetNotice")) << "the notice goes with the start screen";
    for (int i = 1; i <= 10; ++i)
    {
        H().TouchMove(FINGER + Engine::Vec2{20.0f * static_cast<float>(i), 0.0f});
        H().Step();
    }
    EXPECT_FALSE(Game().GameOver);
    ASSERT_TRUE(H().StepUntil([&] { return Game().GameOver; }, 10.0f));
    H().TouchUp(FINGER + Engine::Vec2{200.0f, 0.0f});
    EXPECT_EQ(Game().LastCompletionReason, 1) << "at the gate";
    ASSERT_TRUE(LoseWindowUp());
    EXPECT_EQ(Label("LoseWindow/Panel/Card/LoseScore"), "0/5");

    // No cube at the gate leaves the level's own target for the next try: nothing to say.
    Restart();
    EXPECT_FALSE(Visible("MainScreen/Panel/TargetNotice"));
    EXPECT_EQ(Label("Score/Panel/Progress/Cubes"), "0 / 12");
}

// A level has one name on its start screen and on its win window; the score and the best carry their labels.
TEST_F(Messages, LevelKeepsOneNameAndTheScoresSayWhatTheyCount)
{
    struct Case
    {
        const char* Name;
        const char* Template;
        std::string Level;
        const char* Header; // the start screen's header that shows
        const char* Caption;
    };

    const Case cases[] = {
        {"an ordinary level", "Test70_meadow", R"({"preset": "Default", "target": 3, "length": 30,
            "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}, {"type": "end", "z": 14}]})",
         "MainScreen/Panel/BaseHeader/LevelText", "level 1"},
        {"a bonus level", "Test71_b",
         R"({"preset": "Preset_7", "target": 10, "bonus": true, "length": 16, "pieces": []})",
         "MainScreen/Panel/BonusHeader/BonusText", "Bonus level"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        OnlyHintsLeft({});
        StartLevels({{c.Template, c.Level}});
        Game().CurrentAdsProvider = Brindlemoss::Casual::SDK::AdsProvider::NoAds;
        H().Step(2);
        ASSERT_TRUE(Visible(c.Header));
        EXPECT_EQ(Label(c.Header), c.Caption);
        TapToStart();
        ASSERT_TRUE(H().StepUntil([&] { return Up("WinWindow") && Up("WinWindow/Panel/Info"); }, 15.0f));
        EXPECT_EQ(Label("WinWindow/Panel/Info/Panel/LevelCaption"), c.Caption);
        const std::string score = std::to_string(Game().CurrentScore);
        EXPECT_EQ(Label("WinWindow/Panel/Info/Panel/ScoreCopy"), "Streak score: " + score);
        EXPECT_EQ(Label("Score/Panel/BestScore"), "Best streak: " + std::to_string(Game().BestScore));
        EXPECT_EQ(Label("Score/Panel/ScoreCaption"), "Streak score");
        Close();
    }
}

// The calendar's captions, its skin days and its countdown are in the player's language.
TEST_F(Messages, DailyCalendarSpeaksThePlayersLanguage)
{
    struct Case
    {
        const char* Language;
        const char* Day3;
        const char* Skin;
        const char* Countdown; // the countdown's words before the time
    };

    const Case cases[] = {
        {"English", "Day 3", "Skin", "NEW IN "},
        {"Russian", "День 3", "Скин", "НАГРАДА ЧЕРЕЗ "},
        {"Japanese", "3日目", "スキン", "次まで "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Language);
        Engine::Application::SetSystemLanguageOverride(c.Language);
        BrindlemossLocalization::Reset();
        BrindlemossLocalization::Initialize();
        Open();
        StartMainScene();
        H().Step(2);
        const std::string days = "Dailies/Panel/Card/Days/";
        EXPECT_EQ(Label(days + "Day3/DayLabel"), c.Day3);
        EXPECT_EQ(Label(days + "Day3/CarGroup/Label"), c.Skin);
        const std::string countdown = Label("Dailies/Panel/Card/CounterGroup/Counter");
        EXPECT_EQ(countdown.rfind(c.Countdown, 0), 0u) << countdown;
        Close();
    }
}
