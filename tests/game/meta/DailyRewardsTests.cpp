/*
 * Checks the daily reward calendar from the claim rule in the game state to the window that shows
 * it. A test places the last claim and the day to claim with Claimed, sets the fake clock, and
 * then claims either straight through the game state or through the window. Both routes end in the
 * same stored coins, day and claim time. The clock stands still unless a test moves it, while the
 * window's countdown runs on the harness's frames.
 */
#include "engine/platform/Clock.h"
#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/interface/GuiController.h"
#include "game/meta/DailyDayController.h"
#include "game/meta/DailyWindowController.h"

#include <gtest/gtest.h>

using namespace Brindlemoss::Casual::SDK;
using Engine::LocalDateTime;

namespace
{

// The central game state with a seven-day calendar (a skin on days 3 and 7) and a window of seven days, on a
// clock the test sets.
class DailyRewards : public ::testing::Test
{
protected:
    static constexpr int SKIN_DAY_3 = 33;
    static constexpr int SKIN_DAY_7 = 34;

    // Starts at 10:00 on 5 January 2027, with one day controller for each of the seven calendar
    // days. The window's and days' fields are filled by hand before the step runs the first frame.
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        Engine::Clock::SetFake(LocalDateTime{2027, 1, 5, 10, 0, 0});
        Engine::Runtime& world = _harness.World();
        _game = world.CreateObject("Managers")->AddComponent<GameManager>();
        _game->DailyRewardActive = true;
        // The second number is the coins of a coin day or the skin's index on a skin day. The
        // third is what a skin day pays in coins when it does not give its skin, such as 150 on
        // day 3.
        _game->DailyRewards = {{false, 40, 0},  {false, 60, 0},  {true, SKIN_DAY_3, 150}, {false, 100, 0},
                               {false, 150, 0}, {false, 200, 0}, {true, SKIN_DAY_7, 300}};
        Engine::GameObject* window = world.CreateObject("Dailies");
        _window = window->AddComponent<DailyWindowController>();
        _window->ButtonsGroup = world.CreateObject("Buttons", window);
        _window->OneButtonGroup = world.CreateObject("OneButton", window);
        _window->CounterGroup = world.CreateObject("CounterGroup", window);
        _window->Counter = world.CreateObject("Counter", window)->AddComponent<Engine::Text>();
        for (int n = 1; n <= 7; ++n)
        {
            Engine::GameObject* dayObject = world.CreateObject("Day" + std::to_string(n), window);
            auto* day = dayObject->AddComponent<DailyDayController>();
            dayObject->AddComponent<Engine::CanvasGroup>();
            day->DayNumber = n;
            day->ActiveDayBG = world.CreateObject("Active", dayObject);
            day->NotActiveDayBG = world.CreateObject("NotActive", dayObject);
            day->CoinsGroup = world.CreateObject("Coins", dayObject);
            day->CarGroup = world.CreateObject("Car", dayObject);
            day->CoinsReward = world.CreateObject("Amount", dayObject)->AddComponent<Engine::Text>();
            _window->Days.push_back(day);
            _days.push_back(day);
        }
        _harness.Step();
    }

    // The fake clock is global and would outlive the fixture, so it is removed for the tests that
    // run afterwards.
    void TearDown() override { Engine::Clock::SetFake(std::nullopt); }

    // Here day is the one to be claimed next, not the one claimed at the given time. Nothing is
    // written to the preferences.
    void Claimed(LocalDateTime at, int day)
    {
        _game->LastDailyReward = at;
        _game->CurrentDay = day;
    }

    Engine::Harness _harness;
    GameManager* _game = nullptr;
    DailyWindowController* _window = nullptr;
    std::vector<DailyDayController*> _days;
};

} // namespace

// A day means 24 full hours since the last claim, not a new calendar date: 23:59:50 to 00:00:10 is
// twenty seconds and gives nothing. The limit itself counts as due.
TEST_F(DailyRewards, DueExactlyOneFullDayAfterTheLastClaim)
{
    struct Case
    {
        const char* Name;
        LocalDateTime Last;
        LocalDateTime Now;
        bool Due;
    };

    // Year 1 stands for a claim that was never made and is far enough back to be due. With the
    // clock set back, the time passed is negative, so the reward stays closed however large the
    // gap is.
    const Case cases[] = {
        {"never claimed", {1, 1, 1, 0, 0, 0}, {2027, 1, 5, 10, 0, 0}, true},
        {"one second before", {2027, 1, 5, 10, 0, 0}, {2027, 1, 6, 9, 59, 59}, false},
        {"exactly a day later", {2027, 1, 5, 10, 0, 0}, {2027, 1, 6, 10, 0, 0}, true},
        {"one second after", {2027, 1, 5, 10, 0, 0}, {2027, 1, 6, 10, 0, 1}, true},
        {"just past midnight is not a new day", {2027, 1, 5, 23, 59, 50}, {2027, 1, 6, 0, 0, 10}, false},
        {"across midnight, a second short", {2027, 1, 5, 23, 59, 50}, {2027, 1, 6, 23, 59, 49}, false},
        {"across midnight, a full day", {2027, 1, 5, 23, 59, 50}, {2027, 1, 6, 23, 59, 50}, true},
        {"across the year's end", {2026, 12, 31, 12, 0, 0}, {2027, 1, 1, 12, 0, 0}, true},
        {"across February's end", {2028, 2, 28, 8, 0, 0}, {2028, 2, 29, 7, 59, 59}, false},
        {"clock set back before the claim", {2027, 1, 5, 10, 0, 0}, {2027, 1, 3, 10, 0, 0}, false},
        {"clock set back, still more than a day on", {2027, 1, 5, 10, 0, 0}, {2027, 1, 4, 10, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Engine::Clock::SetFake(c.Now);
        Claimed(c.Last, 2);
        EXPECT_EQ(_game->IsDailyRewardAvailable(), c.Due);
    }
}

TEST_F(DailyRewards, AClaimPaysOnceStoresDayAndTimeAndTheNextIsDueADayLater)
{
    // Two days and two hours before the fake time, so the reward is due; 5 coins plus the 100 of
    // day 4 make 105.
    Claimed({2027, 1, 3, 8, 0, 0}, 4); // day 4 pays 100
    _game->CoinsCount = 5;
    _game->GetDailyReward(false);
    EXPECT_EQ(_game->CoinsCount, 105);
    EXPECT_EQ(_game->CurrentDay, 5);
    EXPECT_EQ(_harness.Prefs().GetInt("coins"), 105);
    EXPECT_EQ(_harness.Prefs().GetInt("cday"), 5);
    // The stored time is the clock's time at the claim, not the previous claim plus a day, so a
    // late claim moves the next one back as well.
    EXPECT_EQ(_harness.Prefs().GetString("lreward"), "1/5/2027 10:00:00 AM");

    // The clock has not moved since the claim, so both the plain and the multiplied claim are
    // refused and the day stays at 5.
    _game->GetDailyReward(false);
    _game->GetDailyReward(true);
    EXPECT_EQ(_game->CoinsCount, 105) << "nothing more until a day has passed";
    EXPECT_EQ(_game->CurrentDay, 5);

    // Exactly 24 hours after the claim. Day 5 is worth 150, which the multiplied claim triples to
    // 450, making 555 coins.
    Engine::Clock::SetFake(LocalDateTime{2027, 1, 6, 10, 0, 0});
    _game->GetDailyReward(true);
    EXPECT_EQ(_game->CoinsCount, 105 + 3 * 150) << "day 5 multiplied by the video";
}

// CurrentDay keeps counting past 7, and the calendar day is found by remainder: day 10 gives (10 -
// 1) % 7 = 2, the third entry. The full count still matters, because a skin is given in days 1 to
// 7 alone; later passes pay the entry's coins even when the skin is not owned.
TEST_F(DailyRewards, SkinDaysGiveTheSkinOnTheFirstPassAndCoinsOtherwise)
{
    struct Case
    {
        const char* Name;
        int CurrentDay;
        bool SkinOwned;
        int Coins;         // coins paid by the plain claim
        bool SkinUnlocked; // the day's skin is owned afterwards
    };

    const Case cases[] = {
        {"first pass, skin not owned", 3, false, 0, true},
        {"first pass, skin owned already: its coins", 3, true, 150, true},
        {"second pass: coins", 10, false, 150, false},
        {"day 7 of the first pass", 7, false, 0, true},
        {"day 8 starts over at day 1", 8, false, 40, false},
        {"day 14 is day 7 again, now coins", 14, false, 300, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Picks the skin to look at afterwards. Day 14 gives 13 % 7 = 6, the seventh entry, so its
        // skin is checked; days that are not a seventh day look at the skin of day 3, coin days
        // included.
        const int skin = (c.CurrentDay - 1) % 7 == 6 ? SKIN_DAY_7 : SKIN_DAY_3;
        _game->UnlockedSkins = {10};
        if (c.SkinOwned)
        {
            _game->UnlockedSkins.push_back(skin);
        }
        _game->CoinsCount = 0;
        // The claim in the previous case set the last claim to the present fake time, so it is
        // moved back here or the next claim would be refused.
        Claimed({2027, 1, 1, 0, 0, 0}, c.CurrentDay);
        Engine::LogCapture log;
        _game->GetDailyReward(false);
        EXPECT_EQ(_game->CoinsCount, c.Coins);
        EXPECT_EQ(_game->IsSkinUnlocked(skin), c.SkinUnlocked || c.SkinOwned);
        EXPECT_EQ(_game->CurrentDay, c.CurrentDay + 1) << "the day advances whatever it paid";
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << log.Joined();
    }
}

TEST_F(DailyRewards, TheLastClaimTimeRoundTripsToTheSecond)
{
    // Midnight and noon are both written as 12 in a 12-hour text and differ by AM or PM alone.
    // Year 1 is included because a player who has never claimed has that time.
    const LocalDateTime times[] = {{2027, 1, 5, 0, 0, 0},    {2027, 1, 5, 12, 0, 0},  {2027, 12, 31, 23, 59, 59},
                                   {2028, 2, 29, 11, 59, 1}, {2027, 7, 14, 13, 5, 9}, {1, 1, 1, 0, 0, 0}};
    for (const LocalDateTime& t : times)
    {
        const std::string text = GameManager::DateToString(t);
        SCOPED_TRACE(text);
        LocalDateTime back{};
        ASSERT_TRUE(GameManager::StringToDate(text, back));
        EXPECT_EQ(back, t);
    }
}

TEST_F(DailyRewards, CountdownShowsHoursMinutesAndSecondsLeft)
{
    struct Case
    {
        float Seconds;
        const char* Text;
    };

    // Fractions are cut off, not rounded, so 9.7 seconds shows as 09. Negative time shows as zero.
    // Hours have no leading zero and do not wrap at 24: two days and an hour is 176400 seconds,
    // shown as 49 hours.
    const Case cases[] = {
        {5 * 3600 + 3 * 60 + 9, "NEW IN 5:03:09"},
        {5 * 3600 + 3 * 60 + 9.7f, "NEW IN 5:03:09"},
        {86399, "NEW IN 23:59:59"},
        {59, "NEW IN 0:00:59"},
        {0, "NEW IN 0:00:00"},
        {-3, "NEW IN 0:00:00"},
        {2 * 86400 + 3600, "NEW IN 49:00:00"}, // a clock set back: the whole wait, not its last day
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DailyWindowController::CountdownText(c.Seconds), c.Text) << c.Seconds;
    }
}

// Follows one window through a whole cycle: a due skin day, its claim, the countdown, and the next
// day coming due. The steps build on each other, so their order matters.
TEST_F(DailyRewards, TheWindowHighlightsTheDayToClaimFadesEarlierDaysAndPicksItsButtons)
{
    // 25 hours before the fake time, so day 3 is due when the window is filled.
    Claimed({2027, 1, 4, 9, 0, 0}, 3);
    _window->InitializeDailies(_game->DailyRewards);
    ASSERT_TRUE(_window->CalendarUsable());
    for (DailyDayController* day : _days)
    {
        SCOPED_TRACE(day->DayNumber);
        const bool toClaim = day->DayNumber == 3;
        EXPECT_EQ(day->ActiveDayBG->ActiveSelf(), toClaim);
        EXPECT_EQ(day->NotActiveDayBG->ActiveSelf(), !toClaim);
        EXPECT_FLOAT_EQ(day->Canvas->Alpha, day->DayNumber < 3 ? 0.7f : 1.0f);
        const bool skinDay = day->DayNumber == 3 || day->DayNumber == 7;
        EXPECT_EQ(day->CarGroup->ActiveSelf(), skinDay);
        EXPECT_EQ(day->CoinsGroup->ActiveSelf(), !skinDay);
    }
    // The list starts at zero, so entry 2 is day 3.
    EXPECT_EQ(_days[2]->CoinsReward->GetText(), "150") << "a skin day's label carries the coins of later passes";
    EXPECT_TRUE(_window->OneButtonGroup->ActiveSelf()) << "a skin day has one claim button";
    EXPECT_FALSE(_window->ButtonsGroup->ActiveSelf());
    EXPECT_FALSE(_window->CounterGroup->ActiveSelf());

    _window->GetReward(false);
    EXPECT_TRUE(_game->IsSkinUnlocked(SKIN_DAY_3));
    EXPECT_TRUE(_window->CounterGroup->ActiveSelf()) << "claimed: the countdown to the next day";
    EXPECT_FALSE(_window->OneButtonGroup->ActiveSelf());
    EXPECT_TRUE(_window->TimerStarted);
    // The claim was made at the frozen clock's present time, so the wait starts at exactly 24
    // hours.
    EXPECT_EQ(_window->Counter->GetText(), "NEW IN 24:00:00");
    _harness.StepSeconds(1.5f);
    // 86400 - 1.5 leaves 86398.5 seconds, cut down to 23:59:58. The fake clock has not moved, so a
    // countdown read from it would still show 24:00:00.
    EXPECT_EQ(_window->Counter->GetText(), "NEW IN 23:59:58") << "the countdown runs on frame time";
    EXPECT_FLOAT_EQ(_days[2]->Canvas->Alpha, 0.7f);
    EXPECT_TRUE(_days[3]->ActiveDayBG->ActiveSelf()) << "day 4 is next";

    // Due again while the window is up: the countdown's end brings the buttons back.
    Engine::Clock::SetFake(LocalDateTime{2027, 1, 6, 10, 0, 0});
    // Both changes are needed. The zero ends the countdown on the next frame, and the clock, now a
    // full day after the claim, makes the reward due when the window looks again.
    _window->TimeLeft = 0.0f;
    _harness.Step();
    // Day 4 pays coins, so the group with the plain and multiplied choices appears rather than the
    // single button of a skin day.
    EXPECT_TRUE(_window->ButtonsGroup->ActiveSelf());
    EXPECT_FALSE(_window->CounterGroup->ActiveSelf());
}

TEST_F(DailyRewards, TheMultipliedClaimWithoutAVideoGrantsNothing)
{
    _game->CurrentAdsProvider = AdsProvider::MoPub; // no ads driver in this scene: no video is ever ready
    // Day 1 is due, so the missing video is what stops this claim, not the waiting time.
    Claimed({2027, 1, 1, 0, 0, 0}, 1);
    _window->InitializeDailies(_game->DailyRewards);
    _window->GetReward(true);
    EXPECT_EQ(_game->CoinsCount, 0);
    EXPECT_EQ(_game->CurrentDay, 1);
    EXPECT_TRUE(_window->ButtonsGroup->ActiveSelf()) << "the offer stays as it was";
}

// The window has seven day slots, so it must refuse a calendar that is empty or longer than that.
// A refused calendar also blocks claims through the window, even when the game state counts the
// reward as due.
TEST_F(DailyRewards, ACalendarTheWindowCannotDrawIsReportedAndStaysClosed)
{
    struct Case
    {
        const char* Name;
        std::vector<DailyRewardEntity> Calendar;
        const char* Error;
    };

    const std::vector<Case> cases = {
        {"no days", {}, "has no days"},
        {"more days than the window draws", std::vector<DailyRewardEntity>(9, {false, 10, 0}), "draws only 7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        _game->DailyRewards = c.Calendar;
        _game->CoinsCount = 7;
        // Never claimed, so the time rule would allow a claim and only the refused calendar can
        // hold it back.
        Claimed({1, 1, 1, 0, 0, 0}, 1);
        Engine::LogCapture log;
        _window->InitializeDailies(c.Calendar);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, c.Error), 1) << log.Joined();
        EXPECT_FALSE(_window->CalendarUsable());
        _window->GetReward(false);
        EXPECT_EQ(_game->CoinsCount, 7) << "nothing is paid or lost";
        EXPECT_EQ(_game->CurrentDay, 1);
    }
    // The last claim is still in year 1, so nothing but the empty calendar keeps the reward from
    // being due. The day is looked up by remainder of the calendar's length, which has to be
    // checked for zero first.
    _game->DailyRewards.clear();
    EXPECT_FALSE(_game->IsDailyRewardAvailable()) << "an empty calendar has nothing due (no division by zero)";
    _game->GetDailyReward(false);
    EXPECT_EQ(_game->CurrentDay, 1);
}
