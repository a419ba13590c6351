// The daily calendar, the ads chest and the prize machine as a player sees them in the window, each drawn twice
// (with and without the interface) so that the windows' texts can be told from the world behind them.
// BRINDLEMOSS_SCREENSHOT_DIR=<dir> keeps the pictures for a look by eye.
#include "MainSceneFixture.h"

#include "engine/host/Harness.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/services/AutoPlayer.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/ads/MopubAdsManager.h"

#include "../e2e/AdsSupport.h"
#include "sdk/analytics/GameAnalytics.h"
#include "support/TempDir.h"

#include <functional>
#include <stdexcept>

namespace
{

using Engine::Color;
using namespace ScreenshotChecks;
using GameManager = Brindlemoss::Casual::SDK::GameManager;

// Drives the real main scene through the harness and judges the pixels it draws. Each test starts
// the scene, brings a window up by playing or tapping, and calls Shoot before it measures
// anything. The label and panel checks read _picture and _world as the last Shoot left them, so a
// tap calls for a new shot before the next check. Boxes are measured from the top, so a larger Y
// lies lower on the screen.
class MetaWindowsScreenshot : public MainSceneFixture
{
protected:
    void SetUp() override
    {
        MainSceneFixture::SetUp();
        // The clock is fixed before a test calls Start, so the scene begins at 10:00 on 5 January
        // 2027. The saves below that set "lreward" name 9:00 on that same day, one hour earlier.
        Engine::Clock::SetFake(Engine::LocalDateTime{2027, 1, 5, 10, 0, 0});
    }

    void TearDown() override
    {
        MainSceneFixture::TearDown();
        // The fake time is static and would carry over into later tests. It goes last, so the
        // scene is still torn down under the fixed time.
        Engine::Clock::SetFake(std::nullopt);
    }

    // Needs a started scene, since it uses _game and the ads manager's instance. The assertion
    // ends only this helper on a timeout: the test is marked failed but runs on.
    void VideoReady()
    {
        _game->CurrentAdsProvider = Brindlemoss::Casual::SDK::AdsProvider::MoPub;
        auto& ads = *Brindlemoss::Services::MopubAdsManager::Instance();
        ASSERT_TRUE(_harness->StepUntil([&] { return ads.RewardedReady; }, 30.0f));
    }

    // Taps once in the level, lets five steps pass, then calls LevelCompleted directly, so no test
    // depends on the ball reaching the end.
    void WinTheLevel()
    {
        _harness->Tap({Width() * 0.5f, Height() * 0.3f});
        _harness->Step(5);
        _game->LevelCompleted(false, false, 0);
    }

    // Returns false when the object does not become pressable in time, so callers wrap it in
    // ASSERT_TRUE and stop there. The object must carry a Graphic, whose centre is where the tap
    // lands.
    bool Tap(const std::string& path, float waitSeconds = 3.0f)
    {
        if (!_harness->StepUntil([&] { return Pressable(path); }, waitSeconds))
        {
            return false;
        }
        _harness->Tap(Ui(path).GetComponent<Engine::Graphic>()->ScreenRect().Center());
        // Two steps let the game take in the tap before the caller looks at the result.
        _harness->Step(2);
        return true;
    }

    // A label is there to read, in its own colour, and inside the box that holds it.
    void ExpectLabel(const std::string& path, const std::string& inside)
    {
        // Names the object in a failure message, as the lines below are shared by many labels.
        SCOPED_TRACE(path);
        const Engine::GameObject& object = Ui(path);
        const auto* text = object.GetComponent<Engine::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->GetText().empty());
        const Box box = ScreenBox(object, _picture);
        // Glyphs fill little of their box, so the limits are low. In a box of 2000 pixels more
        // than 80 must differ from the bare world, and more than 40 must be near the text's own
        // colour.
        EXPECT_GT(DifferingShare(_picture, _world, box), 0.04);
        EXPECT_GT(Share(_picture, box, Near(text->GetColor(), 0.15f)), 0.02) << "'" << text->GetText() << "'";
        const Box outer = ScreenBox(Ui(inside), _picture);
        // The small slack keeps rounding from failing a label that ends exactly on its holder's
        // edge.
        EXPECT_GE(box.X0, outer.X0 - 1e-3f);
        EXPECT_LE(box.X1, outer.X1 + 1e-3f);
        EXPECT_GE(box.Y0, outer.Y0 - 1e-3f);
        EXPECT_LE(box.Y1, outer.Y1 + 1e-3f);
    }

    // A panel shows in its colour over most of its box.
    void ExpectPanel(const std::string& path, const char* colour, double share = 0.5)
    {
        SCOPED_TRACE(path);
        // Callers pass a lower share, 0.3 or 0.4, where the panel's own colour need not fill half
        // the box.
        EXPECT_GT(Share(_picture, ScreenBox(Ui(path), _picture), Near(Hex(colour), 0.12f)), share);
    }
};

} // namespace

TEST_F(MetaWindowsScreenshot, TheDailyWindowShowsTheWeekWithTheDayToClaimThenTheCountdown)
{
    // No save is prepared and nothing is tapped: the daily window has to come up by itself.
    Start();
    _harness->StepSeconds(0.5f);
    Shoot("daily_window");
    const std::string card = "Dailies/Panel/Card";
    ExpectLabel(card + "/Title", card);
    ExpectPanel(card + "/Days/Day1/ActiveBG", "#ffd166");
    // The title's lower edge must be at or above the upper edge of the first day.
    EXPECT_LE(ScreenBox(Ui(card + "/Title"), _picture).Y1, ScreenBox(Ui(card + "/Days/Day1"), _picture).Y0)
        << "the title stands clear of the days";
    for (int day = 1; day <= 7; ++day)
    {
        const std::string tile = card + "/Days/Day" + std::to_string(day);
        ExpectLabel(tile + "/DayLabel", tile);
        // Day 1 is the one to claim and was checked with its active background, so days 2 to 7
        // must show the inactive one.
        if (day > 1)
        {
            ExpectPanel(tile + "/NotActiveBG", "#e3eaf2", 0.3);
        }
    }
    ExpectLabel(card + "/Days/Day1/CoinsGroup/Amount", card + "/Days/Day1");
    ExpectLabel(card + "/Days/Day3/CarGroup/Label", card + "/Days/Day3");
    ExpectLabel(card + "/ButtonsGroup/ClaimButton/Label", card + "/ButtonsGroup/ClaimButton");
    ExpectLabel(card + "/ButtonsGroup/ClaimX3Button/Label", card + "/ButtonsGroup/ClaimX3Button");
    ExpectPanel(card + "/ButtonsGroup/ClaimButton", "#2ec27e");

    ASSERT_TRUE(Tap(card + "/ButtonsGroup/ClaimButton"));
    _harness->StepSeconds(0.3f);
    Shoot("daily_window_countdown");
    // After the claim the counter is readable and the claim button can no longer be pressed, while
    // the active background moves on to day 2.
    ExpectLabel(card + "/CounterGroup/Counter", card);
    EXPECT_FALSE(Pressable(card + "/ButtonsGroup/ClaimButton"));
    ExpectPanel(card + "/Days/Day2/ActiveBG", "#ffd166");
    // Day 1 is behind now: faded, its label no longer in its full colour as the days still to come are.
    const auto full = Near(Hex("#073b4c"), 0.1f);
    // Day 4 serves as the measure instead of a fixed number: if 10% of its label box is in full
    // colour, day 1 must stay below 5%.
    EXPECT_LT(Share(_picture, ScreenBox(Ui(card + "/Days/Day1/DayLabel"), _picture), full),
              0.5 * Share(_picture, ScreenBox(Ui(card + "/Days/Day4/DayLabel"), _picture), full));
}

TEST_F(MetaWindowsScreenshot, TheAdsChestShowsTheClosedChestThenWhatItHeld)
{
    Start([](Engine::PreferencesStore& p) {
        p.SetInt("clevel", 3);
        p.SetString("lreward", "1/5/2027 9:00:00 AM");
    });
    // The rewarded video is made ready before the win, because opening the chest leads to one.
    VideoReady();
    WinTheLevel();
    _harness->StepSeconds(2.5f);
    Shoot("ads_chests");
    const std::string card = "AdsChests/Panel/Card";
    ExpectLabel(card + "/Title", card);
    ExpectLabel(card + "/Chest/Hint", card);
    ExpectPanel(card + "/Chest/Body", "#a0522d", 0.3);
    ExpectLabel("AdsChests/Panel/OpenButton/Label", "AdsChests/Panel/OpenButton");
    ExpectLabel("AdsChests/Panel/SkipButton/Label", "AdsChests/Panel/SkipButton");
    ExpectPanel("AdsChests/Panel/OpenButton", "#f77f00");

    ASSERT_TRUE(Tap("AdsChests/Panel/OpenButton"));
    // The prize is looked at only after the video has been watched to its end.
    ASSERT_TRUE(AdsSupport::WatchRewardedToEnd(*_harness));
    _harness->Step(2);
    Shoot("ads_chests_prize");
    // The chest may give coins or a skin, so the test checks the label of whichever is active.
    const bool coins = Ui(card + "/CoinsReward").ActiveInHierarchy();
    ExpectLabel(coins ? card + "/CoinsReward/Amount" : card + "/SkinReward/Label", card);
    ExpectLabel("AdsChests/Panel/ContinueButton/Label", "AdsChests/Panel/ContinueButton");
    // The same brown had to cover more than 30% of this box while the chest was closed.
    EXPECT_LT(Share(_picture, ScreenBox(Ui(card + "/Chest/Body"), _picture), Near(Hex("#a0522d"), 0.12f)), 0.05)
        << "the chest is open";
}

TEST_F(MetaWindowsScreenshot, ThePrizeMachineShowsNineBoxesTheKeysAndAnOpenedBox)
{
    Start([](Engine::PreferencesStore& p) {
        // Three keys pay for the three boxes opened below: Box4, Box0 and Box8.
        p.SetInt("keys", 3);
        p.SetString("lreward", "1/5/2027 9:00:00 AM");
    });
    WinTheLevel();
    // The prize machine is reached through the win window, whose button gets up to five seconds to
    // become pressable.
    ASSERT_TRUE(Tap("WinWindow/Panel/ContinueGroup/Panel/ContinueButton", 5.0f));
    _harness->StepSeconds(0.5f);
    Shoot("prize_machine");
    const std::string main = "PrizeMachine/Panel/Main";
    ExpectLabel(main + "/Title", "PrizeMachine/Panel");
    ExpectLabel(main + "/Hint/SelectText", main + "/Hint");
    // The hint must lie below Box6, and the next check puts the key marks above Box0.
    EXPECT_GE(ScreenBox(Ui(main + "/Hint"), _picture).Y0, ScreenBox(Ui(main + "/Boxes/Box6"), _picture).Y1)
        << "the hint stands clear of the boxes";
    EXPECT_GE(ScreenBox(Ui(main + "/Boxes/Box0"), _picture).Y0, ScreenBox(Ui(main + "/KeyMarks"), _picture).Y1);
    for (int box = 0; box < 9; ++box)
    {
        const std::string path = main + "/Boxes/Box" + std::to_string(box);
        ExpectPanel(path, "#7b2cbf", 0.4);
        ExpectLabel(path + "/Lid", path);
    }
    for (int key = 0; key < 3; ++key)
    {
        SCOPED_TRACE(key);
        const Box mark = ScreenBox(Ui(main + "/KeyMarks/KeyMark" + std::to_string(key)), _picture);
        // Only a difference from the bare world is asked for, so this check does not depend on the
        // key's colour.
        EXPECT_GT(DifferingShare(_picture, _world, mark), 0.15) << "the key is drawn";
    }

    ASSERT_TRUE(Tap(main + "/Boxes/Box4"));
    _harness->StepSeconds(0.5f);
    Shoot("prize_machine_opened");
    const std::string box = main + "/Boxes/Box4";
    // A box may hold coins or a skin. Coins have an amount to read, while for a skin it is enough
    // that its object is active.
    if (Ui(box + "/Coins").ActiveInHierarchy())
    {
        ExpectLabel(box + "/Coins/Amount", box);
    }
    else
    {
        EXPECT_TRUE(Ui(box + "/Skin").ActiveInHierarchy());
    }
    EXPECT_FALSE(Ui(box + "/Lid").ActiveInHierarchy());
    // Marks are used up from KeyMark0, so that is the one gone after the first box.
    EXPECT_FALSE(Ui(main + "/KeyMarks/KeyMark0").ActiveInHierarchy()) << "one key mark spent";

    // Out of keys: the video panel, and its way out a moment later.
    ASSERT_TRUE(Tap(main + "/Boxes/Box0"));
    // With Box4 already opened, Box0 and Box8 take the last two keys.
    ASSERT_TRUE(Tap(main + "/Boxes/Box8"));
    // The last box's prize is on show before the video panel comes.
    _harness->StepSeconds(0.5f);
    Shoot("prize_machine_last_box");
    // Half a second after the last box the panel must still be hidden, or it would cover the
    // prize.
    EXPECT_FALSE(Ui("PrizeMachine/Panel/Ads").ActiveInHierarchy());
    EXPECT_FALSE(Ui(main + "/Boxes/Box8/Lid").ActiveInHierarchy());
    if (Ui(main + "/Boxes/Box8/Coins").ActiveInHierarchy())
    {
        ExpectLabel(main + "/Boxes/Box8/Coins/Amount", main + "/Boxes/Box8");
    }
    // Waiting for the cancel button, not just the panel, ensures that the way out is usable when
    // the picture is taken.
    ASSERT_TRUE(_harness->StepUntil([&] { return Pressable("PrizeMachine/Panel/Ads/Cancel/CancelButton"); }, 5.0f));
    _harness->StepSeconds(0.4f);
    Shoot("prize_machine_keys_video");
    const std::string card = "PrizeMachine/Panel/Ads/Card";
    ExpectLabel(card + "/Title", card);
    ExpectLabel(card + "/Body", card);
    ExpectLabel(card + "/KeysButton/Label", card + "/KeysButton");
    ExpectLabel("PrizeMachine/Panel/Ads/Cancel/CancelButton/Label", "PrizeMachine/Panel/Ads/Cancel");
    EXPECT_FALSE(Ui(main + "/Boxes/Box0").ActiveInHierarchy()) << "the boxes give way to the panel";
}
