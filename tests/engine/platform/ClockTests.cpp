#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include "support/ScopedTimeZone.h"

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
    void TearDown() override { Clock::SetFake(std::nullopt); }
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
        EXPECT_EQ(Clock::NowUnixSeconds(), c.unixSeconds);
    }
}

TEST_F(ClockTest, RealNowAgreesWithRealUnixSeconds)
{
    // Brackets Now() between two readings of the seconds, so a tick in between cannot fail it.
    ScopedTimeZone zone("XXX-3");
    double before = std::floor(Clock::NowUnixSeconds());
    LocalDateTime now = Clock::Now();
    double after = std::floor(Clock::NowUnixSeconds());

    Clock::SetFake(now);
    double nowSeconds = Clock::NowUnixSeconds();
    EXPECT_GE(nowSeconds, before);
    EXPECT_LE(nowSeconds, after);
}

} // namespace
