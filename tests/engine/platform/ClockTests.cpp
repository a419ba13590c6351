/*
 * Checks the clock in its three states, fake, started and real, together with the date arithmetic
 * and the parser next to it. A fake time wins over a start time, and with neither set the real
 * clock is read. Both settings are static and outlive a test, so the fixture clears them after
 * each one. Tests that turn local time into Unix seconds fix the time zone first, because the
 * result depends on it.
 */
#include "engine/platform/Clock.h"

#include "support/ScopedTimeZone.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace
{

using Engine::Clock;
using Engine::LocalDateTime;

class ClockTest : public testing::Test
{
protected:
    // Runs even when an assertion ends the test early, so a fake or started time cannot leak into
    // the next test.
    void TearDown() override
    {
        Clock::SetFake(std::nullopt);
        Clock::SetStart(std::nullopt);
    }
};

TEST_F(ClockTest, FakeTimeStandsStillUntilCleared)
{
    const LocalDateTime fake{1999, 12, 31, 23, 59, 59};
    Clock::SetFake(fake);
    EXPECT_EQ(Clock::Now(), fake);
    EXPECT_EQ(Clock::Now(), fake);

    Clock::SetFake(std::nullopt);
    LocalDateTime now = Clock::Now();
    EXPECT_NE(now, fake);
    EXPECT_GT(now.Year, 1999);
}

TEST_F(ClockTest, FakeLocalTimeConvertsToUnixSecondsThroughTheTimeZone)
{
    // Zones in POSIX form: the offset is how far behind UTC local time is, so "XXX-3" is three hours ahead.
    struct Case
    {
        std::string name;
        const char* zone;
        LocalDateTime local;
        double unixSeconds;
    };

    // Noon three hours ahead of UTC is 09:00 UTC, so its Unix time is 10800 s smaller; behind UTC
    // it is larger.
    const std::vector<Case> cases = {
        {"UTC", "UTC0", {2024, 3, 5, 12, 0, 0}, 1709640000.0},
        {"three hours ahead of UTC", "XXX-3", {2024, 3, 5, 12, 0, 0}, 1709640000.0 - 3 * 3600},
        {"five hours behind UTC", "YYY5", {2024, 3, 5, 12, 0, 0}, 1709640000.0 + 5 * 3600},
        {"leap day, last second", "UTC0", {2024, 2, 29, 23, 59, 59}, 1709251199.0},
        {"last second of a century", "UTC0", {1999, 12, 31, 23, 59, 59}, 946684799.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedTimeZone zone(c.zone);
        Clock::SetFake(c.local);
        // Whole seconds of this size fit a double exactly, so no tolerance is needed.
        EXPECT_EQ(Clock::NowUnixSeconds(), c.unixSeconds);
    }
}

TEST_F(ClockTest, RealNowAgreesWithRealUnixSeconds)
{
    // Brackets Now() between two readings of the seconds, so a tick in between cannot fail it.
    ScopedTimeZone zone("XXX-3");
    // Now() holds whole seconds only. Without the floor, a reading of 100.7 would lie after a
    // Now() of 100 and fail the check.
    double before = std::floor(Clock::NowUnixSeconds());
    LocalDateTime now = Clock::Now();
    double after = std::floor(Clock::NowUnixSeconds());

    // Feeds the real local time back as a fake one, so that it is converted to seconds through the
    // same time zone.
    Clock::SetFake(now);
    double nowSeconds = Clock::NowUnixSeconds();
    EXPECT_GE(nowSeconds, before);
    EXPECT_LE(nowSeconds, after);
}

TEST_F(ClockTest, AStartTimeRunsOnWithTheGivenElapsedSeconds)
{
    double elapsed = 0.0;
    // The callback reads elapsed by reference, so the test moves time on by assigning to it,
    // without waiting.
    Clock::SetStart(LocalDateTime{2027, 1, 5, 23, 59, 50}, [&] { return elapsed; });
    EXPECT_EQ(Clock::Now(), (LocalDateTime{2027, 1, 5, 23, 59, 50}));
    // 9.9 s count as 9, giving 23:59:59; rounding up would already land on the next day.
    elapsed = 9.9;
    EXPECT_EQ(Clock::Now(), (LocalDateTime{2027, 1, 5, 23, 59, 59})) << "whole seconds only";
    elapsed = 10.0;
    EXPECT_EQ(Clock::Now(), (LocalDateTime{2027, 1, 6, 0, 0, 0})) << "across midnight";

    Clock::SetFake(LocalDateTime{2030, 6, 1, 8, 0, 0});
    EXPECT_EQ(Clock::Now().Year, 2030) << "a fake time wins while it is set";
    Clock::SetFake(std::nullopt);
    // The start time was only covered by the fake one and goes on when that is cleared.
    EXPECT_EQ(Clock::Now().Year, 2027);
    Clock::SetStart(std::nullopt);
    EXPECT_GT(Clock::Now().Year, 2023) << "back on the real clock";
}

TEST_F(ClockTest, WallClockArithmeticCountsCalendarDaysWithoutATimeZone)
{
    struct Case
    {
        std::string name;
        LocalDateTime from;
        int64_t seconds;
        LocalDateTime to;
    };

    // Each row is checked both ways: adding the seconds to the first date must give the second,
    // and the difference must give the seconds back. 86400 + 61 is one day, one minute and one
    // second.
    const std::vector<Case> cases = {
        {"one day", {2027, 1, 5, 10, 0, 0}, 86400, {2027, 1, 6, 10, 0, 0}},
        {"into a leap day", {2028, 2, 28, 12, 0, 0}, 86400, {2028, 2, 29, 12, 0, 0}},
        {"no leap day in 2100", {2100, 2, 28, 12, 0, 0}, 86400, {2100, 3, 1, 12, 0, 0}},
        {"over the year's end", {2026, 12, 31, 23, 59, 59}, 1, {2027, 1, 1, 0, 0, 0}},
        {"backwards", {2027, 3, 1, 0, 0, 0}, -1, {2027, 2, 28, 23, 59, 59}},
        {"from the smallest date", {1, 1, 1, 0, 0, 0}, 86400 + 61, {1, 1, 2, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Engine::AddSeconds(c.from, c.seconds), c.to);
        EXPECT_EQ(Engine::SecondsBetween(c.from, c.to), c.seconds);
    }
    // The same wall clock whatever the zone: a day is always 86400 s of it, even over a daylight-saving change.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Clocks in this zone go forward in the early hours of 28 March 2027, so only 23 hours really
    // pass. The wall clock still counts 86400 s, not 82800.
    EXPECT_EQ(Engine::SecondsBetween(LocalDateTime{2027, 3, 27, 10, 0, 0}, LocalDateTime{2027, 3, 28, 10, 0, 0}),
              86400);
}

TEST_F(ClockTest, IsoDatesParseAndOthersAreRefused)
{
    struct Case
    {
        const char* text;
        std::optional<LocalDateTime> parsed;
    };

    // A T or a space may part date and time, and missing seconds count as 0. Fields out of range,
    // a 29 February outside a leap year, single digits and a trailing Z are refused as a whole,
    // not corrected to a nearby date.
    const std::vector<Case> cases = {
        {"2027-01-05T23:59:50", LocalDateTime{2027, 1, 5, 23, 59, 50}},
        {"2027-01-05 08:30:00", LocalDateTime{2027, 1, 5, 8, 30, 0}},
        {"2027-01-05T08:30", LocalDateTime{2027, 1, 5, 8, 30, 0}},
        {"2028-02-29T00:00:00", LocalDateTime{2028, 2, 29, 0, 0, 0}},
        {"2027-02-29T00:00:00", std::nullopt},
        {"2027-13-01T00:00:00", std::nullopt},
        {"2027-01-05T24:00:00", std::nullopt},
        {"2027-01-05T23:60:00", std::nullopt},
        {"2027-1-5T23:59:50", std::nullopt},
        {"2027-01-05T23:59:50Z", std::nullopt},
        {"tomorrow", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Engine::ParseIsoDateTime(c.text), c.parsed);
    }
}

} // namespace
