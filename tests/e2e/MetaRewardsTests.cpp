// The daily calendar, the ads chests and the prize machine in the real main scene, driven by taps.
#include "AdsSupport.h"
#include "GameFixture.h"

#include "engine/platform/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include "game/meta/PrizeMachineController.h"
#include "game/services/AutoPlayer.h"
#include "game/services/ads/MopubAdsManager.h"

#include <array>
#include <cstdio>
#include <regex>

using namespace Brindlemoss::Casual::SDK;
using Engine::LocalDateTime;

namespace
{

// Holds 10 cubes (2 rows of 5) against a target of 3. The cubes do not have to be collected: the
// tests here win by calling LevelCompleted.
constexpr const char* END_LEVEL = R"({"target": 3, "length": 30,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}]})";

// Adds to GameFixture a fixed clock, two small levels, and helpers that find UI objects by their
// path under Canvas and press them with real taps. A test writes the store first, then calls
// Start, then changes fields of the running GameManager.
class MetaRewards : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The times used by the calendar test are counted from this moment: 5 January 2027,
        // 10:00:00.
        Engine::Clock::SetFake(LocalDateTime{2027, 1, 5, 10, 0, 0});
        TestLevels::Put("Test90_meadow", END_LEVEL);
        TestLevels::Put("Test91_meadow", END_LEVEL);
    }

    void TearDown() override
    {
        GameFixture::TearDown();
        // The fake clock is static state shared by the whole process, so it is cleared here to
        // keep it from carrying over into the next test. The fixture is torn down first, still
        // under the fake time.
        Engine::Clock::SetFake(std::nullopt);
    }

    // Two templates with different names let a test tell by the level object's name that the game
    // has moved on: the first win leads from Test90_meadow to Test91_meadow.
    GameManager& Start() { return StartMainScene({"Test90_meadow", "Test91_meadow"}); }

    // The first tap starts the level; a few frames later it is won.
    void WinTheLevel(GameManager& game)
    {
        H().Tap({270, 300});
        H().Step(5);
        // Ends the level directly, so the win depends neither on steering nor on how many cubes
        // the ball met in those five frames.
        game.LevelCompleted(false, false, 0);
    }

    // Throws on a path that does not exist instead of returning null. A check such as
    // EXPECT_FALSE(Visible(path)) therefore cannot pass just because the path is misspelt, and the
    // message names the path.
    Engine::GameObject& Ui(const std::string& path)
    {
        Engine::GameObject* object = H().World().Find("Canvas/" + path);
        if (!object)
        {
            throw std::runtime_error("no Canvas/" + path);
        }
        return *object;
    }

    // A window counts as shown when its Panel child is active: Shown("Dailies") looks at
    // Canvas/Dailies/Panel, not at Canvas/Dailies.
    bool Shown(const std::string& window) { return Ui(window + "/Panel").ActiveInHierarchy(); }

    // True only if the object and its parents are active. It says nothing of transparency, which
    // is why one test also reads the group alpha.
    bool Visible(const std::string& path) { return Ui(path).ActiveInHierarchy(); }

    // Taps a button where a finger would, once it can be pressed; false when it never could within the time.
    bool TapButton(const std::string& path, float waitSeconds = 0.5f)
    {
        auto* button = Ui(path).GetComponent<Engine::Button>();
        // A missing Button fails at once, without waiting. Otherwise frames are stepped until
        // CanPress, the built-in player's own test, accepts the button or the time runs out.
        if (!button ||
            !H().StepUntil([&] { return Brindlemoss::Services::AutoPlayer::CanPress(*button); }, waitSeconds))
        {
            return false;
        }
        // The rectangle is read after the wait, so the tap lands where the button is now and not
        // where it was when the wait began.
        H().Tap(Ui(path).GetComponent<Engine::Graphic>()->ScreenRect().Center());
        // Gives the game two frames to react, so that callers can check the result straight away.
        // A true result means the tap was made, not that it had an effect.
        H().Step(2);
        return true;
    }

    // Needs a started game. The returned reference is to the shared ads manager, whose
    // RewardedReady flag tests later clear or wait for.
    Brindlemoss::Services::MopubAdsManager& VideoReady(GameManager& game)
    {
        game.CurrentAdsProvider = AdsProvider::MoPub;
        auto& ads = *Brindlemoss::Services::MopubAdsManager::Instance();
        // This has to be EXPECT: the ASSERT macros return without a value, which does not compile
        // in a function that returns a reference. After a timeout the test goes on, marked as
        // failed.
        EXPECT_TRUE(H().StepUntil([&] { return ads.RewardedReady; }, 30.0f));
        return ads;
    }

    // Counts the lines that contain the text, so a line with it twice still counts once. The match
    // is literal: the fields must be given in the order and spacing in which they are logged.
    int TimesReported(const std::string& event)
    {
        int times = 0;
        for (const auto& line : AnalyticsLines())
        {
            times += line.find(event) != std::string::npos ? 1 : 0;
        }
        return times;
    }

    bool Reported(const std::string& event) { return TimesReported(event) > 0; }

    // A GameManager reference taken before this call belongs to the closed run. Fetch it again
    // through GameManager::Instance() afterwards.
    void Restart()
    {
        // A new run of the game on the same store.
        Close();
        Open();
        Start();
    }
};

} // namespace

TEST_F(MetaRewards, AFreshStartShowsTheCalendarAndADayLaterTheNextDay)
{
    // Must be set before Start, because the calendar is expected to be up as soon as the main
    // scene is.
    DailyRewardDue = true;
    GameManager& game = Start();
    ASSERT_TRUE(Shown("Dailies"));
    EXPECT_FALSE(game.Gui->ReadyToStart) << "the calendar hides the main screen";
    EXPECT_TRUE(Visible("Dailies/Panel/Card/Days/Day1/ActiveBG"));
    ASSERT_TRUE(TapButton("Dailies/Panel/Card/ButtonsGroup/ClaimButton"));
    EXPECT_EQ(game.CoinsCount, 40);
    EXPECT_TRUE(Visible("Dailies/Panel/Card/CounterGroup"));
    // rfind with position 0 is a starts-with test. The last digit is left out, so 23:59:50 to
    // 23:59:59 pass and the few frames since the claim do not matter.
    EXPECT_EQ(Ui("Dailies/Panel/Card/CounterGroup/Counter")
                  .GetComponent<Engine::Text>()
                  ->GetText()
                  .rfind("NEW IN 23:59:5", 0),
              0u);
    ASSERT_TRUE(TapButton("Dailies/Panel/Card/CloseButton"));
    H().StepSeconds(0.5f);
    EXPECT_FALSE(Shown("Dailies"));
    EXPECT_TRUE(game.Gui->ReadyToStart);

    // One second short of a day after the time set in SetUp. The clock is moved before Restart
    // because the new run decides at its start whether the calendar is due.
    Engine::Clock::SetFake(LocalDateTime{2027, 1, 6, 9, 59, 59});
    Restart();
    EXPECT_FALSE(Shown("Dailies")) << "23:59:59 later nothing is due";
    // Read from the new run's manager: the 40 coins came back from the store, and the restart paid
    // nothing more.
    EXPECT_EQ(GameManager::Instance()->CoinsCount, 40);

    Engine::Clock::SetFake(LocalDateTime{2027, 1, 6, 10, 0, 0});
    Restart();
    ASSERT_TRUE(Shown("Dailies")) << "24:00:00 later day 2 is due";
    EXPECT_TRUE(Visible("Dailies/Panel/Card/Days/Day2/ActiveBG"));
    EXPECT_FALSE(Visible("Dailies/Panel/Card/Days/Day1/ActiveBG"));
}

TEST_F(MetaRewards, TheTripleClaimPaysOnlyOnceTheVideoWasWatched)
{
    DailyRewardDue = true;
    GameManager& game = Start();
    VideoReady(game);
    // Day 1 is worth 40 coins, so the tripled offer reads 3 * 40 = 120.
    EXPECT_EQ(Ui("Dailies/Panel/Card/ButtonsGroup/ClaimX3Button/Label").GetComponent<Engine::Text>()->GetText(),
              "x3: 120");
    ASSERT_TRUE(TapButton("Dailies/Panel/Card/ButtonsGroup/ClaimX3Button"));
    EXPECT_EQ(game.CoinsCount, 0) << "nothing while the video plays";
    ASSERT_TRUE(AdsSupport::WatchRewardedToEnd(H()));
    H().Step(2);
    EXPECT_EQ(game.CoinsCount, 3 * 40);
    // The tripled claim uses up the day just as the plain one does, so the calendar moves from day
    // 1 to day 2.
    EXPECT_EQ(game.CurrentDay, 2);
    EXPECT_TRUE(Visible("Dailies/Panel/Card/CounterGroup"));
    EXPECT_TRUE(Reported(R"("currency":"Rewarded","amount":1.0,"item_type":"add_coins")"));
}

TEST_F(MetaRewards, AThirdLevelWonWithAVideoReadyEndsInTheChestWhichCreditsTheRunAndAdvances)
{
    // Written before Start so that the run begins on level 3. The chest is offered on multiples of
    // three, and only with a video ready.
    WriteStore([](Engine::PreferencesStore& p) { p.SetInt("clevel", 3); });
    GameManager& game = Start();
    game.AdsChestsMechanicEnabled = true;
    VideoReady(game);
    H().Tap({270, 300});
    H().Step(5);
    // The run's coins are set by hand between the start tap and the win, which is why WinTheLevel
    // is not used here.
    game.CurrentCoinsCollected = 12;
    game.LevelCompleted(false, false, 0);
    H().Step(2);
    ASSERT_TRUE(Shown("AdsChests"));
    // The waits add up: 1.8 s is still under the two seconds, 0.4 s more makes 2.2 s and brings
    // the skip button, and another 1.5 s makes 3.7 s. That is past the 3.5 s after which other
    // tests here find the win window open.
    H().StepSeconds(1.8f);
    EXPECT_FALSE(Visible("AdsChests/Panel/SkipButton")) << "no skip in the first two seconds";
    H().StepSeconds(0.4f);
    EXPECT_TRUE(Visible("AdsChests/Panel/SkipButton"));
    H().StepSeconds(1.5f);
    EXPECT_FALSE(Shown("WinWindow")) << "the chest takes the win window's place";

    ASSERT_TRUE(TapButton("AdsChests/Panel/OpenButton"));
    EXPECT_FALSE(Visible("AdsChests/Panel/SkipButton")) << "the buttons go while the video plays";
    ASSERT_TRUE(AdsSupport::WatchRewardedToEnd(H()));
    H().Step(2);
    ASSERT_TRUE(Visible("AdsChests/Panel/ContinueButton"));
    EXPECT_TRUE(Reported(R"("currency":"Rewarded","amount":1.0,"item_type":"ads_chests")"));
    const bool coins = Visible("AdsChests/Panel/Card/CoinsReward");
    // Exactly one of the two prizes may show: the check fails both when neither is visible and
    // when both are.
    EXPECT_NE(coins, Visible("AdsChests/Panel/Card/SkinReward"));
    // Taken after the chest has paid, so a coin prize is already included and the later difference
    // is just the 12 coins of the run.
    const int afterChest = game.CoinsCount;
    EXPECT_EQ(game.CurrentLevel, 4) << "the won level counts";

    ASSERT_TRUE(TapButton("AdsChests/Panel/ContinueButton"));
    H().StepSeconds(0.5f);
    EXPECT_FALSE(Shown("AdsChests"));
    EXPECT_EQ(game.CoinsCount, afterChest + 12) << "the run's coins are credited as after any win";
    EXPECT_EQ(game.CurrentCoinsCollected, 0);
    EXPECT_EQ(game.CurrentLevelGO->Name(), "Test91_meadow") << "the next level is in place";
    EXPECT_TRUE(game.Gui->ReadyToStart);
}

TEST_F(MetaRewards, SkippingTheChestAlsoMovesOnAndOtherLevelsShowTheWinWindow)
{
    // 6 is a multiple of three and the following 7 is not, so one run covers both a level with a
    // chest and one without.
    WriteStore([](Engine::PreferencesStore& p) { p.SetInt("clevel", 6); });
    GameManager& game = Start();
    game.AdsChestsMechanicEnabled = true;
    VideoReady(game);
    WinTheLevel(game);
    H().Step(2);
    ASSERT_TRUE(Shown("AdsChests"));
    // The skip button appears only after two seconds, so the default wait of half a second would
    // be too short.
    ASSERT_TRUE(TapButton("AdsChests/Panel/SkipButton", 2.5f));
    H().StepSeconds(0.5f);
    EXPECT_FALSE(Shown("AdsChests"));
    EXPECT_EQ(game.CurrentLevel, 7);
    EXPECT_TRUE(game.Gui->ReadyToStart);

    // Level 7 is not a multiple of three: the win window as usual (as on level 3 with no video ready).
    WinTheLevel(game);
    H().StepSeconds(3.5f);
    EXPECT_FALSE(Shown("AdsChests"));
    EXPECT_TRUE(Shown("WinWindow"));
}

TEST_F(MetaRewards, AChestVideoThatCannotBeShownBringsTheButtonsBackAndPaysNothing)
{
    WriteStore([](Engine::PreferencesStore& p) { p.SetInt("clevel", 3); });
    GameManager& game = Start();
    auto& ads = VideoReady(game);
    WinTheLevel(game);
    H().Step(2);
    ASSERT_TRUE(Shown("AdsChests"));
    ads.RewardedReady = false; // the video went away between the offer and the tap
    ASSERT_TRUE(TapButton("AdsChests/Panel/OpenButton"));
    EXPECT_TRUE(Visible("AdsChests/Panel/OpenButton")) << "the offer stands again";
    EXPECT_TRUE(Visible("AdsChests/Panel/SkipButton")) << "and the way out with it";
    // Zero is exact: the run itself picked up no coins and the chest paid none.
    EXPECT_EQ(game.CoinsCount, 0);
    EXPECT_FALSE(Reported(R"("currency":"Rewarded","amount":1.0,"item_type":"ads_chests")"));
    ASSERT_TRUE(TapButton("AdsChests/Panel/SkipButton"));
    H().StepSeconds(0.5f);
    EXPECT_EQ(game.CurrentLevel, 4);
    EXPECT_TRUE(game.Gui->ReadyToStart);
}

TEST_F(MetaRewards, WithoutAVideoReadyTheThirdLevelShowsTheWinWindow)
{
    // The same level as in the chest test, so the missing video is the only reason left for the
    // win window to appear.
    WriteStore([](Engine::PreferencesStore& p) { p.SetInt("clevel", 3); });
    GameManager& game = Start();
    game.CurrentAdsProvider = AdsProvider::NoAds; // no video is ever ready
    WinTheLevel(game);
    H().StepSeconds(3.5f);
    EXPECT_FALSE(Shown("AdsChests"));
    EXPECT_TRUE(Shown("WinWindow"));
}

TEST_F(MetaRewards, KeysOpenThePrizeMachineAfterAWinAndItsBoxesPay)
{
    WriteStore([](Engine::PreferencesStore& p) { p.SetInt("keys", 3); });
    GameManager& game = Start();
    WinTheLevel(game);
    ASSERT_TRUE(TapButton("WinWindow/Panel/ContinueGroup/Panel/ContinueButton", 4.0f));
    H().StepSeconds(0.5f);
    ASSERT_TRUE(Shown("PrizeMachine"));
    EXPECT_FALSE(Shown("WinWindow"));
    // Each box costs one key, so the three stored keys are gone after Box0, Box1 and Box2.
    for (int box = 0; box < 3; ++box)
    {
        ASSERT_TRUE(TapButton("PrizeMachine/Panel/Main/Boxes/Box" + std::to_string(box))) << box;
        // The prize is drawn at random here, so either kind is accepted.
        EXPECT_TRUE(Visible("PrizeMachine/Panel/Main/Boxes/Box" + std::to_string(box) + "/Coins") ||
                    Visible("PrizeMachine/Panel/Main/Boxes/Box" + std::to_string(box) + "/Skin"));
    }
    EXPECT_EQ(game.KeysCount, 0);
    // The result is ignored on purpose. Whether the button refuses the press or the press does
    // nothing, what counts is that the lid stays on.
    TapButton("PrizeMachine/Panel/Main/Boxes/Box3", 0.2f);
    EXPECT_TRUE(Visible("PrizeMachine/Panel/Main/Boxes/Box3/Lid")) << "no key, no box";
    EXPECT_FALSE(Visible("PrizeMachine/Panel/Main/Boxes/Box3/Coins"));
    ASSERT_TRUE(TapButton("PrizeMachine/Panel/Ads/Cancel/CancelButton", 2.5f)) << "out of keys: the video panel";
    H().StepSeconds(4.0f);
    EXPECT_FALSE(Shown("PrizeMachine"));
    EXPECT_TRUE(game.Gui->ReadyToStart);
    EXPECT_GT(game.CoinsCount, 0);
    EXPECT_EQ(H().Prefs().GetInt("coins"), game.CoinsCount) << "the boxes' coins are stored";
}

TEST_F(MetaRewards, TwoKeyVideosRefillTheMachineAndThenOnlyContinueIsLeft)
{
    WriteStore([](Engine::PreferencesStore& p) { p.SetInt("keys", 3); });
    GameManager& game = Start();
    auto& ads = VideoReady(game);
    WinTheLevel(game);
    ASSERT_TRUE(TapButton("WinWindow/Panel/ContinueGroup/Panel/ContinueButton", 4.0f));
    H().StepSeconds(0.5f);
    ASSERT_TRUE(Shown("PrizeMachine"));
    int box = 0;
    // Three rounds of three keys: the stored ones, then those of two videos, 3 + 2 * 3 = 9 boxes.
    // The box counter is not reset between rounds, so the taps run from Box0 to Box8.
    for (int video = 0; video <= 2; ++video)
    {
        SCOPED_TRACE(video);
        for (int key = 0; key < 3; ++key, ++box)
        {
            ASSERT_TRUE(TapButton("PrizeMachine/Panel/Main/Boxes/Box" + std::to_string(box))) << box;
        }
        if (video == 2)
        {
            break;
        }
        // The flag has to come back before each offer, since the previous video has been used up.
        ASSERT_TRUE(H().StepUntil([&] { return ads.RewardedReady; }, 10.0f)) << "the next video has loaded";
        // After the last box's prize has been on show for a moment.
        ASSERT_TRUE(TapButton("PrizeMachine/Panel/Ads/Card/KeysButton", 3.0f));
        ASSERT_TRUE(AdsSupport::WatchRewardedToEnd(H()));
        H().Step(2);
        // Keys from a video are counted in AdsKeysCount and stored under "adskeys", apart from the
        // ordinary "keys".
        EXPECT_EQ(game.AdsKeysCount, 3);
        EXPECT_EQ(H().Prefs().GetInt("adskeys"), 3) << "kept over a restart until spent";
    }
    EXPECT_EQ(TimesReported(R"("currency":"Rewarded","amount":1.0,"item_type":"keys")"), 2);
    EXPECT_TRUE(TapButton("PrizeMachine/Panel/Main/Hint/ContinueButton")) << "no third video: continue";
    EXPECT_FALSE(Visible("PrizeMachine/Panel/Ads"));
    H().StepSeconds(0.5f);
    EXPECT_FALSE(Shown("PrizeMachine"));
    EXPECT_EQ(game.AdsKeysCount, 0);
}

TEST_F(MetaRewards, TheLastBoxsPrizeStaysInViewUntilATapOrAMomentAndOpenedBoxesKeepTheirPrizesAfterTheVideo)
{
    const struct
    {
        const char* Name;
        bool Tap; // moves on with a tap, or waits
    } cases[] = {{"a tap moves on", true}, {"left to itself", false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Each case needs its own fresh game with closed boxes. The test framework has already run
        // SetUp once, so the loop tears down first, and the last SetUp is matched by the
        // framework's own TearDown.
        TearDown();
        SetUp();
        WriteStore([](Engine::PreferencesStore& p) {
            // Clears what the previous case left behind, so both cases start with just the three
            // keys.
            p.DeleteAll();
            p.SetInt("keys", 3);
        });
        GameManager& game = Start();
        game.WeightForSkin = 0; // coin prizes: each box shows its amount
        auto& ads = VideoReady(game);
        WinTheLevel(game);
        ASSERT_TRUE(TapButton("WinWindow/Panel/ContinueGroup/Panel/ContinueButton", 4.0f));
        H().StepSeconds(0.5f);
        ASSERT_TRUE(Shown("PrizeMachine"));
        // Looks only for coins, which is enough because the skin weight of 0 above rules out skin
        // prizes.
        const auto opened = [&](int box) {
            const std::string path = "PrizeMachine/Panel/Main/Boxes/Box" + std::to_string(box);
            return Visible(path + "/Coins") && !Visible(path + "/Lid");
        };
        for (int box = 0; box < 3; ++box)
        {
            ASSERT_TRUE(TapButton("PrizeMachine/Panel/Main/Boxes/Box" + std::to_string(box))) << box;
        }
        // The third box's prize is on show, the boxes in full, "Out of keys!" not yet.
        for (int frame = 0; frame < 60; ++frame)
        {
            // Stepped one frame at a time, so that a panel flashing up, or the boxes fading, for a
            // single frame is caught too.
            H().Step();
            ASSERT_FALSE(Visible("PrizeMachine/Panel/Ads")) << "frame " << frame;
            ASSERT_GT(Engine::CanvasGroup::GroupAlpha(Ui("PrizeMachine/Panel/Main")), 0.99f) << "frame " << frame;
        }
        EXPECT_TRUE(opened(2));
        if (c.Tap)
        {
            // The tap goes to the title, away from the boxes, and the panel must follow within two
            // frames. Without a tap the other branch gives it 0.6 s more.
            H().Tap(Ui("PrizeMachine/Panel/Main/Title").GetComponent<Engine::Graphic>()->ScreenRect().Center());
            H().Step(2);
        }
        else
        {
            H().StepSeconds(0.6f);
        }
        EXPECT_TRUE(Visible("PrizeMachine/Panel/Ads")) << "then the video panel";
        ASSERT_TRUE(H().StepUntil([&] { return ads.RewardedReady; }, 10.0f));
        ASSERT_TRUE(TapButton("PrizeMachine/Panel/Ads/Card/KeysButton", 2.0f));
        ASSERT_TRUE(AdsSupport::WatchRewardedToEnd(H()));
        H().StepSeconds(1.0f);
        ASSERT_TRUE(Visible("PrizeMachine/Panel/Main")) << "+3 keys: the boxes again";
        for (int box = 0; box < 3; ++box)
        {
            EXPECT_TRUE(opened(box)) << "box " << box << " still shows its prize, not its lid";
        }
        // The first three keys were spent on Box0 to Box2, so Box3 can open only with a key from
        // the video.
        EXPECT_TRUE(TapButton("PrizeMachine/Panel/Main/Boxes/Box3")) << "the new keys open the others";
    }
}

TEST_F(MetaRewards, ASkinWonInThePrizeMachineIsAnnounced)
{
    WriteStore([](Engine::PreferencesStore& p) { p.SetInt("keys", 3); });
    GameManager& game = Start();
    game.WeightForSkin = 1000000; // the first box holds the skin
    WinTheLevel(game);
    ASSERT_TRUE(TapButton("WinWindow/Panel/ContinueGroup/Panel/ContinueButton", 4.0f));
    H().StepSeconds(0.5f);
    ASSERT_TRUE(Shown("PrizeMachine"));
    // Reads the text anew at each call, because the same label changes once the skin is won.
    const auto label = [&] {
        return Ui("PrizeMachine/Panel/Main/SkinOffer/Label").GetComponent<Engine::Text>()->GetText();
    };
    EXPECT_EQ(label(), "Win a skin!");
    ASSERT_TRUE(TapButton("PrizeMachine/Panel/Main/Boxes/Box0"));
    EXPECT_TRUE(Visible("PrizeMachine/Panel/Main/Boxes/Box0/Skin"));
    EXPECT_TRUE(Visible("PrizeMachine/Panel/Main/SkinOffer"));
    EXPECT_EQ(label(), "New skin!");
    // The newest skin is expected at the end of UnlockedSkins, and winning it also puts it on.
    EXPECT_EQ(game.CurrentSkin, game.UnlockedSkins.back()) << "won and worn";
}

namespace
{

// Runs the game binary as a separate process and returns what it printed. The arguments reach the
// shell as they are, so a caller can append shell commands. The exit status is dropped, and if the
// process cannot be started the result is an empty string.
std::string RunGame(const std::string& arguments)
{
    std::string out;
    const std::string command = std::string(BRINDLEMOSS_GAME_BINARY) + " --headless " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    // Lines longer than the buffer arrive in pieces and are joined again, since nothing is added
    // between reads.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe))
    {
        out += buffer.data();
    }
    if (pipe)
    {
        pclose(pipe);
    }
    return out;
}

// Writes the form that --now takes, padded with zeros: 6 January 2027, 9:05:07 becomes
// 2027-01-06T09:05:07.
std::string Iso(const LocalDateTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second);
    return text;
}

} // namespace

TEST(NowOption, TheCalendarOpensAtAFreshStartAndAgainExactlyADayAfterTheClaim)
{
    TempDir dir;
    // The runs share this directory, so the claim stored by the first is what the later ones start
    // from.
    const std::string data = " --data-dir " + dir.Path().string();
    // A fresh start (consent, loading, the main scene) shows the calendar; the built-in player claims day 1 and plays
    // one level.
    const std::string first = RunGame("--now 2027-01-05T23:59:50 --autoplay 1 --seed 2 --dump-state" + data);
    std::smatch m;
    // The match refers into the searched string and does not copy it, so that string must outlive
    // each use of the match.
    ASSERT_TRUE(std::regex_search(first, m, std::regex("\"CurrentDay\":2,\"LastDailyReward\":\"([^\"]+)\""))) << first;
    LocalDateTime claimed{};
    ASSERT_TRUE(GameManager::StringToDate(m[1], claimed));
    EXPECT_GE(claimed, (LocalDateTime{2027, 1, 5, 23, 59, 50}));
    EXPECT_LE(claimed, (LocalDateTime{2027, 1, 6, 0, 0, 20})) << "claimed in the first seconds of the run";
    ASSERT_TRUE(std::regex_search(first, m, std::regex("\"bank\":([0-9]+)")));
    EXPECT_GE(std::stoi(m[1]), 40) << "the day's coins are in the first level's bank";

    struct Case
    {
        const char* Name;
        int64_t After;
        bool Shown;
    };

    // A day has 24 * 3600 = 86400 seconds, so the two cases lie one second either side of the
    // limit. They are added to the claim time read from the first run, not to its start time.
    const Case cases[] = {{"23:59:59 later", 86399, false}, {"24:00:00 later", 86400, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Straight into the main scene (consent is stored), so that it starts at the given moment.
        const std::string ui = RunGame("--scene main_scene_182_easy --now " +
                                       Iso(Engine::AddSeconds(claimed, c.After)) + " --frames 30 --dump-ui" + data);
        ASSERT_FALSE(ui.empty());
        EXPECT_EQ(ui.find("/Canvas/Dailies/Panel/Card/Title") != std::string::npos, c.Shown);
        EXPECT_EQ(ui.find("/Canvas/Dailies/Panel/Card/Days/Day2/ActiveBG") != std::string::npos, c.Shown);
        // The start prompt and the calendar exclude each other: the dump must hold one and lack
        // the other.
        EXPECT_EQ(ui.find("/Canvas/MainScreen/Panel/TapToStart") != std::string::npos, !c.Shown);
    }
}

TEST(NowOption, ABadDateIsRefusedWithItsReason)
{
    // February has no 30th day. RunGame drops the exit status, so the shell is made to print it
    // into the captured output.
    const std::string out = RunGame("--now 2027-02-30T10:00:00 --frames 1; echo status=$?");
    EXPECT_NE(out.find("status=2"), std::string::npos) << out;
}

TEST_F(MetaRewards, TheBuiltInPlayerTakesOrSkipsTheChestAndItsBankHoldsEveryCoin)
{
    struct Case
    {
        const char* Name;
        bool Take;
    };

    for (const Case c : {Case{"take", true}, Case{"skip", false}})
    {
        SCOPED_TRACE(c.Name);
        // SetUp has already opened a game, so it is closed before the store is written and opened
        // again afterwards.
        Close();
        WriteStore([](Engine::PreferencesStore& p) {
            p.SetInt("clevel", 3);
            // The second case reuses the store of the first, so the coins won there must be reset.
            p.SetInt("coins", 0);
        });
        Open();
        // Reports may pile up over both cases, so only the difference counts. With one report from
        // the first case, the second starts at 1, stays at 1 when the chest is skipped, and gives
        // 0.
        const int chestVideos = TimesReported(R"("currency":"Rewarded","amount":1.0,"item_type":"ads_chests")");
        GameManager& game = StartMainScene();
        game.CurrentAdsProvider = AdsProvider::MoPub;
        auto* player = H().World().CreateObject("AutoPlayer")->AddComponent<Brindlemoss::Services::AutoPlayer>();
        player->LevelsToPlay = 1;
        player->TakeRewardedOffers = c.Take;
        std::vector<Brindlemoss::Services::AutoPlayer::LevelResult> results;
        // The callback stores into a vector local to this pass of the loop, and the wait below
        // ends as soon as the first result arrives.
        player->OnLevel = [&](const Brindlemoss::Services::AutoPlayer::LevelResult& r) {
            results.push_back(r);
        };
        ASSERT_TRUE(H().StepUntil([&] { return !results.empty(); }, 120.0f));
        const auto& result = results.front();
        ASSERT_TRUE(result.Won) << "the built-in player wins level 3";
        EXPECT_EQ(game.CurrentLevel, 4);
        EXPECT_EQ(result.Bank, game.CoinsCount) << "the line's bank is what the player holds";
        EXPECT_EQ(H().Prefs().GetInt("coins"), game.CoinsCount);
        EXPECT_EQ(TimesReported(R"("currency":"Rewarded","amount":1.0,"item_type":"ads_chests")") - chestVideos,
                  c.Take ? 1 : 0);
        // Skipped, the bank is the run's coins and its reward plus what the prize machine paid; taken, a chest
        // prize (100 coins at least, or a skin) comes on top.
        EXPECT_GE(result.Bank, result.Coins + result.Reward);
        if (c.Take)
        {
            // The chest's skin may be any of these four, so one unlocked skin is enough. Otherwise
            // the bank must hold at least 100 coins more than the run and its reward.
            const bool skin = game.IsSkinUnlocked(30) || game.IsSkinUnlocked(31) || game.IsSkinUnlocked(32) ||
                              game.IsSkinUnlocked(33);
            EXPECT_TRUE(skin || result.Bank >= result.Coins + result.Reward + 100);
        }
        EXPECT_TRUE(game.Gui->ReadyToStart);
    }
}
