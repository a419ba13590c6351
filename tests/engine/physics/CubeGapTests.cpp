// The step tells a moved collider near or far by the quick outside tests and measures the gap only for far ones;
// each test must say "outside" exactly when the gap it stands for is above 0, or a collider would be parked (or
// followed) differently from the way its gap decides.
#include <gtest/gtest.h>

#include "engine/physics/CubeGap.h"

#include <limits>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::CubeGaps;

namespace
{

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float Tiny = std::numeric_limits<float>::denorm_min();

} // namespace

TEST(CubeGap, OutsideTestsAgreeWithTheGapOnEverySide)
{
    struct Case
    {
        std::string Name;
        Vec3 P;
        float R;
        bool Outside;
    };
    const Vec3 min(-10, -1, -5);
    const Vec3 max(10, 1, 50);
    const std::vector<Case> cases = {
        {"well inside", {0, 0, 0}, 0.5f, false},
        {"straddling the far end", {0, 0, 50}, 1, false},
        {"touching the far end", {0, 0, 51}, 1, false},
        {"just beyond the far end", {0, 0, 51.00001f}, 1, true},
        {"beyond the far end", {0, 0, 60}, 1, true},
        {"behind", {0, 0, -7}, 1, true},
        {"touching from behind", {0, 0, -6}, 1, false},
        {"above", {0, 3, 0}, 1, true},
        {"below", {0, -3, 0}, 1, true},
        {"beside, left", {-12, 0, 0}, 1.5f, true},
        {"beside, right", {12, 0, 0}, 1.5f, true},
        {"the smallest step past the edge", {0, 0, 1 + Tiny}, 0, false},
        {"NaN position", {NaN, NaN, NaN}, 1, false},
        {"NaN on one axis, far on another", {NaN, 0, 90}, 1, true},
        {"NaN radius", {0, 0, 90}, NaN, false},
        {"infinitely far ahead", {0, 0, Inf}, 1, true},
        {"infinitely far, infinitely large", {0, 0, Inf}, Inf, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const float gap = CubeGap(c.P, c.R, min, max);
        EXPECT_EQ(gap > 0.0f, c.Outside) << gap;
        EXPECT_EQ(CubeOutside(c.P, c.R, min, max), c.Outside);
        const Vec3 low = c.P - Vec3(c.R);
        const Vec3 high = c.P + Vec3(c.R);
        EXPECT_EQ(CubeGapOf(low, high, min, max) > 0.0f, c.Outside);
        EXPECT_EQ(CubeOutsideOf(low, high, min, max), c.Outside);
    }
}

TEST(CubeGap, BoxOutsideTestAgreesWithTheGapAtTheEdgesOfFloats)
{
    // Bounds as the step keeps them, against a region made of extreme values, one axis at a time.
    struct Case
    {
        std::string Name;
        Vec3 Low;
        Vec3 High;
        Vec3 Min;
        Vec3 Max;
    };
    const float big = std::numeric_limits<float>::max();
    const std::vector<Case> cases = {
        {"no region yet", {0, 0, 0}, {1, 1, 1}, {big, big, big}, {-big, -big, -big}},
        {"signed zeros meet", {-0.0f, 0, 0}, {0, 1, 1}, {0.0f, -1, -1}, {-0.0f, 2, 2}},
        {"a subnormal apart", {0, 0, 0}, {Tiny, 1, 1}, {2 * Tiny, -1, -1}, {3, 2, 2}},
        {"a subnormal short", {0, 0, 0}, {2 * Tiny, 1, 1}, {2 * Tiny, -1, -1}, {3, 2, 2}},
        {"NaN bounds", {NaN, NaN, NaN}, {NaN, NaN, NaN}, {-1, -1, -1}, {1, 1, 1}},
        {"infinite bounds", {-Inf, 0, 0}, {Inf, 1, 1}, {-1, -1, 5}, {1, 2, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CubeOutsideOf(c.Low, c.High, c.Min, c.Max), CubeGapOf(c.Low, c.High, c.Min, c.Max) > 0.0f);
        EXPECT_EQ(CubeOutsideOf(c.Low, c.High, c.Max, c.Min), CubeGapOf(c.Low, c.High, c.Max, c.Min) > 0.0f);
    }
}
