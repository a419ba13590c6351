/*
 * Plays the main scene through its windows, tapping buttons by path and comparing labels, animator
 * states, panel visibility and stored preferences with what a player should see. Tests that need
 * their own levels register them before StartMainScene, which loads the scene and steps it once.
 * Runs are mostly ended by calling LevelCompleted directly, and the clock is then stepped to just
 * before and just after a window is due. Localization is shared by the whole process, so the
 * fixture resets it around each test.
 */
#include "GameFixture.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDump.h"

#include "game/feedback/AudioManager.h"
#include "game/interface/ScoreController.h"
#include "game/services/BrindlemossLocalization.h"
#include "game/services/ads/MopubAdsManager.h"
#include "AdsSupport.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

// The tests finish this level by calling LevelCompleted themselves, so its target and pieces never
// have to be played through.
constexpr const char* END_LEVEL = R"({"target": 3, "length": 30,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}, {"type": "coins", "z": 9, "count": 3}]})";

class Interface : public GameFixture
{
protected:
    void SetUp() override
    {
        // The base class prepares the fresh store first; the reset then drops any language an
        // earlier test had loaded.
        GameFixture::SetUp();
        Brindlemoss::Services::BrindlemossLocalization::Reset();
    }

    void TearDown() override
    {
        Engine::Application::SetSystemLanguageOverride("");
        Brindlemoss::Services::BrindlemossLocalization::Reset();
        // The base teardown comes last because it destroys the harness and shuts analytics down.
        GameFixture::TearDown();
    }

    // Paths are relative to the canvas and must name an existing object, since the result is
    // dereferenced at once. Inactive objects are found too, which lets tests ask about hidden
    // elements.
    Engine::GameObject& Ui(const std::string& path) { return *H().World().Find("Canvas/" + path); }

    std::string Label(const std::string& path) { return Ui(path).GetComponent<Engine::Text>()->GetText(); }

    std::string_view State(const std::string& path)
    {
        return Ui(path).GetComponent<Engine::Animator>()->CurrentStateName(0);
    }

    // Looks at the window's Panel child, not at the window object, and counts a panel as hidden
    // when any of its parents is inactive. Nested groups work the same way:
    // "WinWindow/Panel/ContinueGroup" checks the Panel inside that group.
    bool Shown(const std::string& window) { return Ui(window + "/Panel").ActiveInHierarchy(); }

    // Taps the centre of a button the way a finger would.
    void TapButton(const std::string& path)
    {
        auto* graphic = Ui(path).GetComponent<Engine::Graphic>();
        ASSERT_NE(graphic, nullptr);
        H().Tap(graphic->ScreenRect().Center());
    }
};

} // namespace

TEST_F(Interface, MainScreenShowsTheLevelInTheDeviceLanguage)
{
    // The override has to be in place before Initialize, and both come before the scene loads and
    // fills its labels.
    Engine::Application::SetSystemLanguageOverride("Russian");
    Brindlemoss::Services::BrindlemossLocalization::Initialize();
    // Written before StartMainScene opens the harness, so the game finds level 3 in its store when
    // it starts.
    WriteStore([](Engine::PreferencesStore& p) { p.SetInt("clevel", 3); });
    StartMainScene();
    H().Step(30);
    EXPECT_EQ(Label("MainScreen/Panel/BaseHeader/LevelText"), "уровень 3");
    EXPECT_EQ(Label("MainScreen/Panel/TapToStart"), "Нажми, чтобы начать");
    const std::string dump = Engine::DumpVisibleUi(H().World());
    EXPECT_NE(dump.find("\"path\":\"/Canvas/MainScreen/Panel/BaseHeader/LevelText\""), std::string::npos);
    EXPECT_EQ(dump.find("/Canvas/WinWindow/Panel"), std::string::npos) << "hidden windows are not listed";
}

TEST_F(Interface, WinShowsTheWindowAfterThreeSecondsAndContinueCreditsAndAdvances)
{
    TestLevels::Put("Test70_meadow", END_LEVEL);
    TestLevels::Put("Test71_meadow", END_LEVEL);
    GameManager& game = StartMainScene({"Test70_meadow", "Test71_meadow"});
    game.CurrentAdsProvider = AdsProvider::NoAds; // the plain continue of a game without advertisements
    H().Tap({270, 300});
    H().StepSeconds(0.3f);
    EXPECT_FALSE(Shown("MainScreen")) << "the start hides the main screen";
    // The run's coins are set by hand, which fixes the expected reward without collecting
    // anything.
    game.CurrentCoinsCollected = 14;
    game.LevelCompleted(false, false, 0);
    // The two waits bracket the three-second delay: still hidden at 2.9 s, shown by 3.2 s.
    H().StepSeconds(2.9f);
    EXPECT_FALSE(Shown("WinWindow"));
    H().StepSeconds(0.3f);
    EXPECT_TRUE(Shown("WinWindow"));
    EXPECT_EQ(Label("WinWindow/Panel/Card/RewardText"), "+14") << "coins of the run plus the gambling reward";
    EXPECT_TRUE(Shown("WinWindow/Panel/ContinueGroup")) << "no ads: the plain continue button";

    TapButton("WinWindow/Panel/ContinueGroup/Panel/ContinueButton");
    H().Step(30);
    // The coins reach both the running total and the store, and the second level is already built,
    // all from the one continue tap.
    EXPECT_EQ(game.CoinsCount, 14);
    EXPECT_EQ(H().Prefs().GetInt("coins"), 14);
    EXPECT_EQ(game.CurrentLevelGO->Name(), "Test71_meadow");
    EXPECT_FALSE(Shown("WinWindow"));
    EXPECT_TRUE(Shown("MainScreen"));
    EXPECT_TRUE(game.Gui->ReadyToStart);
}

TEST_F(Interface, LossShowsTheLoseWindowAfterOneAndAHalfSecondsAndRestartRebuilds)
{
    TestLevels::Put("Test72_meadow", END_LEVEL);
    GameManager& game = StartMainScene({"Test72_meadow"});
    H().Tap({270, 300});
    // The handle becomes empty when its object is destroyed. The rebuilt level has the same name,
    // so this is what proves that it is a new copy.
    Engine::Handle<Engine::GameObject> firstCopy = game.CurrentLevelGO;
    // True as the first argument makes this a loss; the winning tests pass false.
    game.LevelCompleted(true, false, 1);
    // Brackets the delay of one and a half seconds: hidden at 1.4 s, shown by 1.6 s.
    H().StepSeconds(1.4f);
    EXPECT_FALSE(Shown("LoseWindow"));
    H().StepSeconds(0.2f);
    EXPECT_TRUE(Shown("LoseWindow"));
    EXPECT_TRUE(Shown("LoseWindow/Panel/ContinueGroup")) << "no revive: the restart button, no offer";
    EXPECT_FALSE(Shown("LoseWindow/Panel/ReviveGroup"));

    TapButton("LoseWindow/Panel/ContinueGroup/Panel/RestartButton");
    H().Step(30);
    EXPECT_FALSE(firstCopy) << "the level is built again from its start";
    EXPECT_EQ(game.CurrentLevelGO->Name(), "Test72_meadow");
    EXPECT_EQ(game.CurrentLevel, 1);
    EXPECT_TRUE(Shown("MainScreen"));
}

TEST_F(Interface, SettingsSwitchesFlipStoreAndAnimate)
{
    GameManager& game = StartMainScene();
    H().Step(5);
    TapButton("MainScreen/Panel/SettingsButton");
    H().Step(30);
    ASSERT_TRUE(Shown("Settings"));
    EXPECT_FALSE(Shown("MainScreen"));
    EXPECT_EQ(State("Settings/Panel/Card/MusicRow/MusicSwitch"), "SwitcherTurnOnIdle");

    // Earlier taps may already have played sounds, so the later check compares against this count
    // instead of a fixed number.
    const int tapsBefore = AudioManager::Instance()->SoundsPlayed();
    TapButton("Settings/Panel/Card/MusicRow/MusicSwitch");
    H().Step(2);
    EXPECT_TRUE(game.MusicMuted);
    // The stored value is a mute flag: 1 means the music is off.
    EXPECT_EQ(H().Prefs().GetInt("music"), 1);
    // Two frames after the tap the switch is still moving; twenty more bring it to its resting
    // state.
    EXPECT_EQ(State("Settings/Panel/Card/MusicRow/MusicSwitch"), "SwitcherTurnOff");
    H().Step(20);
    EXPECT_EQ(State("Settings/Panel/Card/MusicRow/MusicSwitch"), "SwitcherTurnOffIdle");
    EXPECT_GT(AudioManager::Instance()->SoundsPlayed(), tapsBefore) << "the tap sound";

    TapButton("Settings/Panel/Card/SoundRow/SoundSwitch");
    TapButton("Settings/Panel/Card/VibrationRow/VibrationSwitch");
    // No Step comes between these taps and the checks, so the tap call alone must carry the change
    // into the store.
    EXPECT_EQ(H().Prefs().GetInt("sound"), 1);
    EXPECT_EQ(H().Prefs().GetInt("vibration"), 1);
    TapButton("Settings/Panel/Card/CloseButton");
    H().Step(30);
    EXPECT_FALSE(Shown("Settings"));
    EXPECT_TRUE(Shown("MainScreen"));
    EXPECT_TRUE(game.Gui->ReadyToStart);
}

TEST_F(Interface, KeySlotsAlwaysShowThreeSlots)
{
    GameManager& game = StartMainScene();

    struct Case
    {
        int Saved;
        int Collected;
        int Filled;
    };

    // Saved and collected keys are added and capped at the three slots: 1 + 1 fills two, while 3 +
    // 2 = 5 still fills three. In each slot exactly one of the on and off images must be active.
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 2}, Case{3, 2, 3}})
    {
        game.KeysCount = c.Saved;
        game.CurrentKeysCollected = c.Collected;
        game.Gui->UpdateKeys();
        for (int slot = 0; slot < 3; ++slot)
        {
            SCOPED_TRACE(testing::Message() << c.Saved + c.Collected << " keys, slot " << slot);
            EXPECT_EQ(Ui("Currency/Panel/Keys/KeyOn" + std::to_string(slot)).ActiveSelf(), slot < c.Filled);
            EXPECT_EQ(Ui("Currency/Panel/Keys/KeyOff" + std::to_string(slot)).ActiveSelf(), slot >= c.Filled);
        }
    }
    game.CoinsCount = 120;
    game.CurrentCoinsCollected = 7;
    game.Gui->UpdateCoins(false);
    EXPECT_EQ(Label("Currency/Panel/Coins/CoinsCount"), "127") << "saved coins plus this run's";
}

TEST_F(Interface, WindowsPlayAStateOnlyWhenItChangesSomething)
{
    GameManager& game = StartMainScene();
    H().Step(2);
    GuiController& gui = *game.Gui;
    Engine::Animator& settings = *gui.SettingsAnimator;
    Engine::Animator& screen = *gui.MainScreenAnimator;

    gui.ShowHideSettings(false);
    H().Step();
    EXPECT_EQ(settings.CurrentStateName(0), "IdleWindow") << "hiding a window that never opened plays nothing";
    gui.ShowHideMainScreen(true);
    H().Step();
    EXPECT_EQ(screen.CurrentStateName(0), "IdleWindow") << "the main screen rests shown";

    gui.ShowHideSettings(true);
    H().StepSeconds(0.1f);
    // About six frames of the animation have run here. A restart would put the time back to
    // roughly one frame after the next Step, well below this value.
    const float midway = settings.NormalizedTime(0);
    gui.ShowHideSettings(true);
    H().Step();
    EXPECT_GT(settings.NormalizedTime(0), midway) << "showing a showing window does not restart it";

    gui.ShowHideMainScreen(false);
    H().StepSeconds(0.1f);
    const float hiding = screen.NormalizedTime(0);
    gui.ShowHideMainScreen(false);
    H().Step();
    EXPECT_EQ(screen.CurrentStateName(0), "HideWindow");
    EXPECT_GT(screen.NormalizedTime(0), hiding);

    // While the rate window is up, nothing brings the main screen back.
    gui.ShowHideRateApp(true);
    gui.ShowHideMainScreen(true);
    // Half a second is enough for the main screen to appear if the call had been obeyed.
    H().StepSeconds(0.5f);
    EXPECT_FALSE(Shown("MainScreen"));
    EXPECT_TRUE(Shown("RateApp"));
}

TEST_F(Interface, BonusLevelHeaderAndScoreStayHidden)
{
    TestLevels::Put("Test73_b", R"({"target": 1, "bonus": true, "preset": "Preset_7",
        "pieces": [{"type": "cubes", "z": 5}]})");
    GameManager& game = StartMainScene({"Test73_b"});
    H().Step(30);
    EXPECT_FALSE(Ui("MainScreen/Panel/BaseHeader").ActiveSelf());
    EXPECT_TRUE(Ui("MainScreen/Panel/BonusHeader").ActiveSelf());
    EXPECT_FALSE(Shown("Score"));
    game.Gui->ShowHideScore(true);
    H().Step(30);
    EXPECT_FALSE(Shown("Score")) << "showing the score on a bonus level does nothing";
}

TEST_F(Interface, MultiplyOfferPaysOnlyAfterTheVideoWasWatched)
{
    TestLevels::Put("Test74_b",
                    R"({"target": 1, "bonus": true, "preset": "Preset_7", "pieces": [{"type": "cubes", "z": 5}]})");
    TestLevels::Put("Test75_meadow", END_LEVEL);
    GameManager& game = StartMainScene({"Test74_b", "Test75_meadow"});
    game.CurrentAdsProvider = AdsProvider::MoPub;
    auto& ads = *Brindlemoss::Services::MopubAdsManager::Instance();
    // Gives the rewarded video time to load; the multiply offer depends on one being ready when
    // the win window opens.
    H().StepSeconds(3.0f);
    ASSERT_TRUE(ads.RewardedReady);
    H().Tap({270, 300});
    game.CurrentCoinsCollected = 40;
    game.LevelCompleted(false, false, 0);
    // Passes the three-second delay of the win window.
    H().StepSeconds(3.3f);
    ASSERT_TRUE(Shown("WinWindow/Panel/MultiplyGroup")) << "a video is ready: the offer shows";
    EXPECT_EQ(Label("WinWindow/Panel/Card/RewardText"), "+50") << "40 collected plus the chest's 10";

    TapButton("WinWindow/Panel/MultiplyGroup/Panel/MultiplyButton");
    H().Step(5);
    // Not even the 50 coins on the card are credited yet, so a payment made on the tap would be
    // caught here.
    EXPECT_EQ(game.CoinsCount, 0) << "nothing is paid while the video plays";
    ASSERT_TRUE(AdsSupport::WatchRewardedToEnd(H()));
    H().Step(2);
    // The expected total is 140, which is three times the 50 shown, less 10, and not a plain
    // tripling.
    EXPECT_EQ(game.CoinsCount, 3 * 50 - 10) << "paid once the video closed";
    EXPECT_EQ(game.CurrentLevelGO->Name(), "Test75_meadow");
    bool reported = false;
    for (const auto& line : AnalyticsLines())
    {
        // The fields are matched as one run of text, so their order in the line matters. The
        // reported amount is 1.0 and not the 140 coins paid.
        reported = reported || line.find(R"("category":"resource","flow":"Source","currency":"Rewarded","amount":1.0,)"
                                         R"("item_type":"add_coins","item_id":"add_coins")") != std::string::npos;
    }
    EXPECT_TRUE(reported);
}
