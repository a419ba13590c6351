/*
 * Checks animation curves in two ways: directly, by evaluating them at chosen times, and through
 * scene text, by building an object whose component has a curve field. Expected values are worked
 * out by hand from the cubic Hermite form, in which every key carries a time, a value, an in
 * tangent and an out tangent. One test compares the shortcut for constant curves with the full
 * calculation bit by bit. The scene tests cover the accepted ways to write a curve and the
 * messages for malformed ones.
 */
#include "engine/animation/AnimationCurve.h"

#include "engine/platform/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace Engine;

namespace
{

constexpr float PI = std::numbers::pi_v<float>;

// The bounce shape: leaves 0 with a slope of 4π, tops out at 1 at 0.2 s and eases back to 0 at 1 s.
AnimationCurve BounceCurve()
{
    return AnimationCurve{{0.0f, 0.0f, 0.0f, 4.0f * PI}, {0.2f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
}

// A component with nothing but a curve, so that the scene loader's reading of the field can be
// tested without any game type.
class CurveHolder : public Component
{
    ENGINE_COMPONENT("CurveHolder")
public:
    AnimationCurve Curve;

    static void Reflect(TypeBuilder<CurveHolder>& t) { t.Field("curve", &CurveHolder::Curve); }
};

} // namespace

TEST(AnimationCurve, BounceRisesSteeplyToItsPeakAndEasesBack)
{
    const AnimationCurve curve = BounceCurve();

    struct Case
    {
        const char* Name;
        float Time;
        float Expected;
    };

    const Case cases[] = {
        {"first key", 0.0f, 0.0f},
        {"peak key", 0.2f, 1.0f},
        {"last key", 1.0f, 0.0f},
        {"before the keys holds the first value", -3.0f, 0.0f},
        {"after the keys holds the last value", 7.0f, 0.0f},
        // Midway h10 = 1/8 and h01 = 1/2: 1/8 · 0.2 s · 4π + 1/2 · 1.
        {"middle of the rise", 0.1f, 0.5f + 0.1f * PI},
        // Flat tangents on both ends: a smoothstep from 1 to 0, which is 1/2 halfway.
        {"middle of the fall", 0.6f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_NEAR(curve.Evaluate(c.Time), c.Expected, 1e-5f);
    }

    // The slopes at the two keys are estimated from points 0.0001 s apart; the tolerance of 0.01
    // covers the bend of the curve over that distance.
    const float h = 1e-4f;
    EXPECT_NEAR(curve.Evaluate(h) / h, 4.0f * PI, 0.01f) << "leaves the first key at its out tangent";
    EXPECT_NEAR((curve.Evaluate(0.2f) - curve.Evaluate(0.2f - h)) / h, 0.0f, 0.01f) << "arrives flat at the peak";

    float previous = curve.Evaluate(0.0f);
    // The bound lies slightly past 0.2 because repeated adding of 0.01 drifts, and the peak should
    // still be sampled.
    for (float t = 0.01f; t <= 0.2001f; t += 0.01f)
    {
        const float v = curve.Evaluate(t);
        EXPECT_GT(v, previous) << "rising at t = " << t;
        // Hermite segments can swing beyond their keys, so staying under the peak does not follow
        // from the end values alone.
        EXPECT_LE(v, 1.0f + 1e-6f) << "no overshoot past the peak at t = " << t;
        previous = v;
    }
    for (float t = 0.21f; t <= 1.0f; t += 0.01f)
    {
        const float v = curve.Evaluate(t);
        EXPECT_LT(v, previous) << "falling at t = " << t;
        previous = v;
    }
}

TEST(AnimationCurve, LinearKeysGiveStraightLines)
{
    const AnimationCurve zigzag = AnimationCurve::PiecewiseLinear({{0.0f, 0.0f}, {1.0f, 10.0f}, {3.0f, -10.0f}});
    // The arguments are start time, start value, end time and end value: the ramp falls from 4 at
    // 2 s to 0 at 6 s, which gives 3 at 3 s.
    const AnimationCurve ramp = AnimationCurve::Linear(2.0f, 4.0f, 6.0f, 0.0f);

    struct Case
    {
        const char* Name;
        const AnimationCurve* Curve;
        float Time;
        float Expected;
    };

    const Case cases[] = {
        {"zigzag quarter way up", &zigzag, 0.25f, 2.5f}, {"zigzag corner", &zigzag, 1.0f, 10.0f},
        {"zigzag halfway down", &zigzag, 2.0f, 0.0f},    {"zigzag three quarters down", &zigzag, 2.5f, -5.0f},
        {"zigzag after the end", &zigzag, 9.0f, -10.0f}, {"ramp before its start", &ramp, 0.0f, 4.0f},
        {"ramp a quarter", &ramp, 3.0f, 3.0f},           {"ramp middle", &ramp, 4.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_NEAR(c.Curve->Evaluate(c.Time), c.Expected, 1e-5f);
    }
}

TEST(AnimationCurve, DegenerateCurves)
{
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f) << "no keys";
    // The tangents of 5 must not matter: with one key there is no segment, and its value holds on
    // both sides.
    const AnimationCurve single{{1.0f, 3.0f, 5.0f, 5.0f}};
    EXPECT_EQ(single.Evaluate(-1.0f), 3.0f);
    EXPECT_EQ(single.Evaluate(4.0f), 3.0f);

    // Given in reverse order. Once sorted, the tangents of 10 make a straight line from 0 to 10,
    // hence 5 halfway.
    const AnimationCurve unsorted{{1.0f, 10.0f, 10.0f, 10.0f}, {0.0f, 0.0f, 10.0f, 10.0f}};
    EXPECT_NEAR(unsorted.Evaluate(0.5f), 5.0f, 1e-5f) << "keys are put in time order";

    // The keys sharing time 1 must keep the order they were given in; swapped, the curve would
    // head for 5 before the step.
    const AnimationCurve step{
        {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 5.0f, 0.0f, 0.0f}, {2.0f, 5.0f, 0.0f, 0.0f}};
    EXPECT_EQ(step.Evaluate(0.999f), 0.0f);
    EXPECT_EQ(step.Evaluate(1.5f), 5.0f) << "two keys at one time make a step";
}

// A curve that holds one value skips the Hermite sum; it must still give what the sum gives, to the bit. The
// first key's in tangent never enters the sum, so a copy with one set there takes the full path.
TEST(AnimationCurve, HeldValuesMatchTheFullSumToTheBit)
{
    struct Case
    {
        const char* Name;
        std::vector<Keyframe> Keys;
        bool Constant;
    };

    // Equal keys are not enough for the shortcut. Values such as 0.5 and 0.62 are refused, and so
    // are minus zero and any tangent that would bend the curve.
    const Case cases[] = {
        {"zero", {{0.0f, 0.0f}, {1.0f, 0.0f}}, true},
        {"one", {{0.0f, 1.0f}, {1.0f, 1.0f}}, true},
        {"minus sixty-four over odd times", {{0.1f, -64.0f}, {0.37f, -64.0f}, {2.9f, -64.0f}}, true},
        {"one with a step", {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}}, true},
        {"a half is not held exactly", {{0.0f, 0.5f}, {1.0f, 0.5f}}, false},
        {"0.62 is not held exactly", {{0.0f, 0.62f}, {1.0f, 0.62f}}, false},
        {"minus zero", {{0.0f, -0.0f}, {1.0f, -0.0f}}, false},
        {"a tangent", {{0.0f, 1.0f, 0.0f, 0.5f}, {1.0f, 1.0f}}, false},
        {"two values", {{0.0f, 1.0f}, {1.0f, 2.0f}}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const AnimationCurve curve(c.Keys);
        EXPECT_EQ(curve.Constant(), c.Constant);
        std::vector<Keyframe> marked = c.Keys;
        marked.front().InTangent = 1.0f;
        const AnimationCurve full(marked);
        // Makes sure the copy really takes the long way; otherwise the shortcut would be compared
        // with itself.
        ASSERT_FALSE(full.Constant());
        const float start = curve.Keys().front().Time;
        const float end = curve.Keys().back().Time;
        // Besides points outside the range, this takes both end keys and the nearest float inside
        // each, where the choice between holding and summing changes.
        std::vector<float> times = {start - 1.0f, start, std::nextafter(start, end), std::nextafter(end, start), end,
                                    end + 1.0f};
        // 20001 evenly spaced samples, both ends included, look for rounding differences that a
        // few round times would miss.
        for (int i = 0; i <= 20000; ++i)
        {
            times.push_back(start + (end - start) * static_cast<float>(i) / 20000.0f);
        }
        for (float t : times)
        {
            const float held = curve.Evaluate(t);
            const float summed = full.Evaluate(t);
            // Bytes are compared instead of values because minus zero equals zero under ==
            // although the bits differ.
            ASSERT_EQ(std::memcmp(&held, &summed, sizeof held), 0) << "t = " << t << ": " << held << " vs " << summed;
        }
    }
}

class CurveFields : public ::testing::Test
{
protected:
    // The scene text refers to the component by name, so the type has to be registered before
    // anything is built.
    void SetUp() override { TypeRegistry::Get().Register<CurveHolder>(); }

    // Builds one object carrying a CurveHolder whose "curve" field is written as `curveJson`.
    CurveHolder* Build(const std::string& curveJson, std::vector<std::string>& errors)
    {
        std::string parseError;
        // The curve text is pasted in as it is, so it must be valid JSON by itself. A syntax error
        // would stop at parsing and never reach the curve reader.
        auto asset =
            ParseSceneText(R"({"name": "Holder", "components": [{"type": "CurveHolder", "curve": )" + curveJson + "}]}",
                           "curves.json", &parseError);
        EXPECT_TRUE(asset) << parseError;
        if (!asset)
        {
            return nullptr;
        }
        // Problems with a field go into the list and do not stop the build, so a malformed curve
        // still yields a holder to inspect.
        auto roots = BuildSceneAsset(*asset, _world, nullptr, nullptr, &errors);
        return roots.empty() ? nullptr : roots.front()->GetComponent<CurveHolder>();
    }

    // A member rather than a local in Build, so that the object behind the returned pointer is
    // still there when the test reads it.
    Runtime _world;
    LogCapture _log;
};

TEST_F(CurveFields, SceneFilesWriteCurvesAsKeyListsOrKeyObjects)
{
    struct Case
    {
        const char* Name;
        const char* Json;
        float Time;
        float Expected;
    };

    // 12.566371 is 4π written out, so the first two cases repeat the bounce shape. Keys of two
    // numbers take their tangents from the neighbouring segment: from 10 at 1 s, a slope of -10
    // gives -5 at 2.5 s.
    const Case cases[] = {
        {"list of four-number keys", "[[0, 0, 0, 12.566371], [0.2, 1, 0, 0], [1, 0, 0, 0]]", 0.1f, 0.5f + 0.1f * PI},
        {"object with keys", R"({"keys": [[0, 0, 0, 12.566371], [0.2, 1, 0, 0], [1, 0, 0, 0]]})", 0.6f, 0.5f},
        {"two-number keys run straight", "[[0, 0], [1, 10], [3, -10]]", 2.5f, -5.0f},
        // The flat key eases out; the two-number key arrives at its segment's slope of 10: 1/2 · 10 - 1/8 · 10.
        {"two-number key next to a flat key", "[[0, 0, 0, 0], [1, 10]]", 0.5f, 3.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> errors;
        CurveHolder* holder = Build(c.Json, errors);
        ASSERT_NE(holder, nullptr);
        // The message is streamed only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_NEAR(holder->Curve.Evaluate(c.Time), c.Expected, 1e-4f);
    }
}

TEST_F(CurveFields, MalformedCurvesNameTheFault)
{
    struct Case
    {
        const char* Name;
        const char* Json;
        const char* Expected;
    };

    // Key numbers in the messages count from 0: in the third case [0, 1] is accepted and the fault
    // is reported for key 1.
    const Case cases[] = {
        {"not a list", "5", "expected a list of keys"},
        {"key of three numbers", "[[0, 1, 2]]", "key 0: expected [time, value]"},
        {"key with text", R"([[0, 1], ["a", 2]])", "key 1: expected numbers"},
        {"misspelt keys", R"({"kees": [[0, 1]]})", "unknown curve key 'kees'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> errors;
        CurveHolder* holder = Build(c.Json, errors);
        ASSERT_NE(holder, nullptr);
        // One fault gives one message, which must name the field and the component as well as the
        // problem.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.front().find("field 'curve' of CurveHolder"), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find(c.Expected), std::string::npos) << errors.front();
        // The curve is taken whole or not at all: the good first key of the third case is not kept
        // either.
        EXPECT_TRUE(holder->Curve.Empty()) << "a bad curve leaves the field's default";
    }
}
