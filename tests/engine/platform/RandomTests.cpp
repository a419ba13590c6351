/*
 * Checks the seeded random generator and the Perlin noise function, partly by properties and
 * partly by exact pinned numbers. Generators are built from fixed seeds, so a run sees the same
 * draws each time and a failure can be repeated. The static functions share one generator whose
 * state outlives a test, so the test that uses them seeds it first. The noise tests look at
 * lattice points, range, smoothness and the repeat distance, using the generator only to pick
 * sample points.
 */
#include "engine/platform/Random.h"

#include "engine/platform/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using Engine::PerlinNoise;
using Engine::Random;

// One draw of every kind, so that a sequence comparison covers the whole API.
std::vector<double> DrawMixed(Random& random, int count)
{
    std::vector<double> draws;
    for (int i = 0; i < count; ++i)
    {
        // A double holds each of these results exactly, so comparing two lists compares the draws
        // themselves. The order of the calls matters, since each draw moves the generator on.
        draws.push_back(random.NextUInt32());
        draws.push_back(random.NextRange(-50, 50));
        draws.push_back(random.NextRange(-1.0f, 1.0f));
        draws.push_back(random.NextValue());
    }
    return draws;
}

TEST(Random, SameSeedRepeatsTheSequenceAndOtherSeedsDiffer)
{
    Random first(7);
    Random second(7);
    Random other(8);
    std::vector<double> firstDraws = DrawMixed(first, 500);
    EXPECT_EQ(firstDraws, DrawMixed(second, 500));
    EXPECT_NE(firstDraws, DrawMixed(other, 500));

    first.Seed(7);
    EXPECT_EQ(firstDraws, DrawMixed(first, 500)) << "reseeding must restart the sequence";
}

TEST(Random, StaticFunctionsDrawFromTheSharedGenerator)
{
    Random::InitState(1234);
    Random reference(1234);
    for (int i = 0; i < 200; ++i)
    {
        // The reference keeps step only if each static function uses up the shared generator just
        // as its instance counterpart does; one extra draw would shift everything after it.
        ASSERT_EQ(Random::Range(0, 1000), reference.NextRange(0, 1000)) << "draw " << i;
        ASSERT_EQ(Random::Range(-3.0f, 3.0f), reference.NextRange(-3.0f, 3.0f)) << "draw " << i;
        ASSERT_EQ(Random::Value(), reference.NextValue()) << "draw " << i;
        ASSERT_EQ(Random::Shared().NextUInt32(), reference.NextUInt32()) << "draw " << i;
    }
}

// Replays and seeded content depend on these exact numbers on every platform; change them only on purpose.
TEST(Random, KnownSeedGivesPinnedDraws)
{
    Random raw(42);
    std::array<std::uint32_t, 5> rawDraws{};
    std::generate(rawDraws.begin(), rawDraws.end(), [&raw] { return raw.NextUInt32(); });
    EXPECT_EQ(rawDraws,
              (std::array<std::uint32_t, 5>{4076870683U, 2922739962U, 1700172395U, 2620808347U, 1864723394U}));

    Random ranged(42);
    std::array<int, 8> rangeDraws{};
    std::generate(rangeDraws.begin(), rangeDraws.end(), [&ranged] { return ranged.NextRange(0, 10); });
    EXPECT_EQ(rangeDraws, (std::array<int, 8>{9, 6, 3, 6, 4, 4, 7, 5}));

    Random values(42);
    // The three pinned sets agree with one another: 4076870683 / 2^32 is about 0.9492, which is
    // the first value here and gives 9 in the range 0 to 10. The second raw draw gives 0.6805 and
    // 6 in the same way.
    EXPECT_FLOAT_EQ(values.NextValue(), 0.94922048f);
    EXPECT_FLOAT_EQ(values.NextValue(), 0.68050341f);
}

TEST(Random, IntegerRangeExcludesTheUpperEnd)
{
    struct Case
    {
        std::string name;
        int min;
        int max;
    };

    const std::vector<Case> cases = {
        {"small", 0, 3},
        {"around zero", -5, 5},
        {"one value", 7, 8},
        {"top of int", INT_MAX - 3, INT_MAX},
        {"bottom of int", INT_MIN, INT_MIN + 4},
        {"whole int range", INT_MIN, INT_MAX},
        {"empty", 5, 5},
        {"reversed", 10, 3},
        {"reversed extremes", INT_MAX, INT_MIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Random random(99);
        std::vector<int> seen;
        for (int i = 0; i < 4000; ++i)
        {
            int value = random.NextRange(c.min, c.max);
            // With max at or below min there is nothing to choose from, and min comes back: 10 for
            // the range (10, 3).
            if (c.max <= c.min)
            {
                ASSERT_EQ(value, c.min);
                continue;
            }
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
            seen.push_back(value);
        }
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        // Widened before subtracting, because INT_MAX - INT_MIN does not fit in an int.
        auto span = static_cast<std::int64_t>(c.max) - c.min;
        if (span > 0 && span <= 16)
        {
            EXPECT_EQ(static_cast<std::int64_t>(seen.size()), span) << "every value of a small range must come up";
        }
        else if (span > 16)
        {
            // The wide case has about 4.29 billion values, so 4000 draws should hardly repeat;
            // many duplicates would point to lost bits or an overflowing span.
            EXPECT_GT(seen.size(), 3900U) << "a wide range must not collapse onto a few values";
        }
    }
}

TEST(Random, FloatRangeStaysInsideBothEnds)
{
    struct Case
    {
        std::string name;
        float min;
        float max;
    };

    const std::vector<Case> cases = {
        {"unit", 0.0f, 1.0f},        {"around zero", -2.5f, 2.5f}, {"narrow", 0.1f, 0.3f},
        {"huge", -1.0e30f, 1.0e30f}, {"one value", 4.0f, 4.0f},    {"reversed", 3.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Random random(5);
        // Float ranges may be given in either order: (3, 1) draws between 1 and 3, where the
        // integer version would return its min. The upper end is allowed as a result here.
        float low = std::min(c.min, c.max);
        float high = std::max(c.min, c.max);
        for (int i = 0; i < 20000; ++i)
        {
            float value = random.NextRange(c.min, c.max);
            ASSERT_GE(value, low);
            ASSERT_LE(value, high);
        }
    }
}

// Seeds found by search whose first draw is the largest and the smallest possible one.
TEST(Random, FloatDrawsReachBothEndsExactly)
{
    constexpr std::uint32_t SEED_OF_TOP_DRAW = 9791954;
    constexpr std::uint32_t SEED_OF_BOTTOM_DRAW = 19410999;

    EXPECT_EQ(Random(SEED_OF_TOP_DRAW).NextValue(), 1.0f);
    // The largest draw must land on max itself. Working out min + (max - min) in floats can round
    // to a neighbour of max, which an exact comparison catches.
    EXPECT_EQ(Random(SEED_OF_TOP_DRAW).NextRange(0.1f, 0.3f), 0.3f);
    EXPECT_EQ(Random(SEED_OF_TOP_DRAW).NextRange(-7.0f, 1.0e-3f), 1.0e-3f);
    EXPECT_EQ(Random(SEED_OF_BOTTOM_DRAW).NextValue(), 0.0f);
    EXPECT_EQ(Random(SEED_OF_BOTTOM_DRAW).NextRange(0.1f, 0.3f), 0.1f);
}

TEST(Random, DrawsSpreadEvenly)
{
    constexpr int DRAWS = 100000;
    constexpr int BUCKETS = 10;
    Random random(2024);
    std::array<int, BUCKETS> integers{};
    std::array<int, BUCKETS> values{};
    for (int i = 0; i < DRAWS; ++i)
    {
        ++integers[random.NextRange(0, BUCKETS)];
        float value = random.NextValue();
        // NextValue can return exactly 1, which would give index 10, one past the array; std::min
        // puts that draw in the last bucket.
        ++values[std::min(static_cast<int>(value * BUCKETS), BUCKETS - 1)];
    }
    // A fixed seed, so the counts are fixed too; the bound only has to hold for a fair generator.
    for (int bucket = 0; bucket < BUCKETS; ++bucket)
    {
        SCOPED_TRACE(bucket);
        // Each bucket should hold 10000 draws and may be off by 500, or 5 percent.
        EXPECT_NEAR(integers[bucket], DRAWS / BUCKETS, DRAWS / BUCKETS / 20);
        EXPECT_NEAR(values[bucket], DRAWS / BUCKETS, DRAWS / BUCKETS / 20);
    }
}

TEST(PerlinNoise, IsOneHalfOnEveryLatticePoint)
{
    const std::vector<std::array<float, 2>> points = {
        {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {17.0f, -3.0f}, {-1.0f, -1.0f}, {-255.0f, 256.0f}, {1.0e6f, -7.0e5f},
    };
    for (const auto& [x, y] : points)
    {
        // Gradient noise is zero at whole coordinates and 0.5 is the middle of the output range,
        // so exact equality is expected. The negative and very large points check that the cell is
        // found correctly there too.
        EXPECT_EQ(PerlinNoise(x, y), 0.5f) << "at (" << x << ", " << y << ")";
    }
}

TEST(PerlinNoise, StaysNearZeroToOneAndUsesTheRange)
{
    float lowest = 1.0f;
    float highest = 0.0f;
    // The uneven steps keep samples from lining up with the lattice, where each result would be
    // 0.5.
    for (float x = -40.0f; x < 40.0f; x += 0.173f)
    {
        for (float y = -40.0f; y < 40.0f; y += 0.191f)
        {
            float noise = PerlinNoise(x, y);
            ASSERT_GE(noise, -0.1f) << "at (" << x << ", " << y << ")";
            ASSERT_LE(noise, 1.1f) << "at (" << x << ", " << y << ")";
            lowest = std::min(lowest, noise);
            highest = std::max(highest, noise);
        }
    }
    // A function that returned 0.5 everywhere would pass the bounds above; these two checks
    // require real variation.
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

TEST(PerlinNoise, SmallStepsMakeSmallChanges)
{
    // Noise in [0, 1] changes by well under 2 per unit; a wrong corner offset shows as a jump at a cell edge.
    constexpr float STEP = 1.0e-3f;
    constexpr float MAX_SLOPE = 2.0f;
    Random random(31);
    for (int i = 0; i < 5000; ++i)
    {
        // Half the samples straddle a cell edge on one axis.
        float x = random.NextRange(-300.0f, 300.0f);
        float y = random.NextRange(-300.0f, 300.0f);
        if (i % 2 == 0)
        {
            // Places x half a step below a whole number, so x + STEP lies half a step above it:
            // 12.3 becomes 11.9995 and is compared with 12.0005.
            x = std::round(x) - STEP / 2;
        }
        float here = PerlinNoise(x, y);
        EXPECT_LE(std::abs(PerlinNoise(x + STEP, y) - here), MAX_SLOPE * STEP) << "at (" << x << ", " << y << ")";
        EXPECT_LE(std::abs(PerlinNoise(x, y + STEP) - here), MAX_SLOPE * STEP) << "at (" << x << ", " << y << ")";
        // Stops at the first bad sample, since a broken field would otherwise print thousands of
        // failures.
        if (HasFailure())
        {
            return;
        }
    }
}

TEST(PerlinNoise, GivesTheSameFieldEverywhereAndOnEveryRun)
{
    // Pinned values: generated content depends on them. The field repeats every 256 units, negative side included.
    const std::vector<std::array<float, 3>> pinned = {
        {0.5f, 0.5f, 0.25f},
        {3.7f, -1.2f, 0.35177189f},
        {-12.25f, 100.6f, 0.61962825f},
    };
    for (const auto& [x, y, expected] : pinned)
    {
        EXPECT_NEAR(PerlinNoise(x, y), expected, 1.0e-6f) << "at (" << x << ", " << y << ")";
    }
    for (float x : {-3.3f, 0.25f, 7.75f})
    {
        for (float y : {-0.6f, 2.1f})
        {
            // Looser than the 1e-6 used for the pinned values, because adding 256 rounds the
            // coordinate itself: floats just above 256 are about 3e-5 apart.
            EXPECT_NEAR(PerlinNoise(x, y), PerlinNoise(x + 256.0f, y), 1.0e-4f) << "at (" << x << ", " << y << ")";
            EXPECT_NEAR(PerlinNoise(x, y), PerlinNoise(x, y - 256.0f), 1.0e-4f) << "at (" << x << ", " << y << ")";
        }
    }
}

} // namespace
