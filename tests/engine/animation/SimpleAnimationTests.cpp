/*
 * Checks clip playback at two levels. The first two tests feed times straight to the clip sampling
 * functions and compare the results bit for bit with values worked out from the standard library.
 * The other tests run SimpleAnimation in a world stepped by quarter-second frames and look at its
 * effects: the transform, the playing state, the End calls heard and the number of active
 * animations. One of them drives the component by direct calls, the other builds it from scene
 * text.
 */
#include "engine/animation/SimpleAnimation.h"

#include "AnimationTestSupport.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/scene/SceneFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

using namespace Engine;
using AnimationTesting::AnimationWorld;
using AnimationTesting::EventReceiver;

using SimpleAnimationPlayer = AnimationWorld;

// A looping clip samples at the time into its current pass; that must be fmod's remainder to the bit, on pass
// boundaries, just either side of them and after many passes, also when the pass count carried from the last
// sample is stale (time jumping ahead or back).
TEST(ClipTime, LoopingClipsSampleTheRemainderOfTheirPasses)
{
    for (const float length : {1.0f, 0.45f, 0.3f, 2.0f, 1.6f, 0.1f, 1.0f / 3.0f, 7e-4f})
    {
        SCOPED_TRACE(length);
        const AnimationClip clip("loop", length, true);
        // The large times come before the pass boundaries, so sampling at 3.7e12 is followed by
        // pass 0 and the carried count is then far too high.
        std::vector<double> times = {0.0, -0.0, 1e-9, 1e9, 3.7e12};
        for (int pass = 0; pass <= 3000; ++pass)
        {
            // This product is exact: a float's 24 significant bits and the 12 of a pass up to 3000
            // fit in a double's 53. The remainder at a boundary is therefore exactly 0.
            const double boundary = static_cast<double>(pass) * static_cast<double>(length);
            // Just below a boundary the remainder can round up to the whole length as a float:
            // with length 1 and pass 3000 it is about 1 - 4.5e-13, so 1.0f is expected there, not
            // 0.
            times.insert(times.end(), {boundary, std::nextafter(boundary, 0.0), std::nextafter(boundary, 1e300),
                                       boundary + 0.37 * length, boundary + 1.0 / 60.0});
        }
        times.insert(times.end(), {-1.0, -1e-300, std::numeric_limits<double>::quiet_NaN()});
        double passes = 0.0;
        // Each form carries its own count from time to time, so that the two can be compared after
        // every step.
        double inlinePasses = 0.0;
        for (double time : times)
        {
            // The order of the arguments matters: std::max returns its first one when neither is
            // less, so -0.0 keeps its sign and NaN stays NaN.
            const float expected = static_cast<float>(std::fmod(std::max(time, 0.0), static_cast<double>(length)));
            const float sampled = ClipSampleTime(clip, time);
            // Bytes are compared because == would take -0.0 for 0.0 and would fail on NaN even
            // where both sides agree.
            ASSERT_EQ(std::memcmp(&sampled, &expected, sizeof sampled), 0)
                << "time " << time << ": " << sampled << " vs " << expected;
            const float stepped = ClipSampleTime(clip.Length(), clip.Loop(), time, passes);
            ASSERT_EQ(std::memcmp(&stepped, &expected, sizeof stepped), 0)
                << "time " << time << " after a pass count of " << passes << ": " << stepped << " vs " << expected;
            // The inline form of a step gives the same, and carries the same pass count on.
            const float inlined = SteppedClipSampleTime(clip.Length(), clip.Loop(), time, inlinePasses);
            ASSERT_EQ(std::memcmp(&inlined, &expected, sizeof inlined), 0) << "time " << time << ", inline";
            ASSERT_EQ(inlinePasses, passes) << "time " << time;
        }
    }
}

// A clip that does not loop samples at the time clamped to its length, before, within and after it.
TEST(ClipTime, AClipThatDoesNotLoopSamplesItsTimeClampedToItsLength)
{
    const AnimationClip clip("once", 0.45f, false);
    for (const double time : {-3.0, -0.0, 0.0, 0.1, 0.45f * 1.0, std::nextafter(0.45f * 1.0, 1.0), 2.0, 1e300})
    {
        SCOPED_TRACE(time);
        const float expected = static_cast<float>(std::clamp(time, 0.0, static_cast<double>(0.45f)));
        // Starts away from 0, so that a reset of the count would show as well as an increase.
        double passes = 5.0;
        const float stepped = ClipSampleTime(clip.Length(), clip.Loop(), time, passes);
        const float inlined = SteppedClipSampleTime(clip.Length(), clip.Loop(), time, passes);
        EXPECT_EQ(std::memcmp(&stepped, &expected, sizeof stepped), 0);
        EXPECT_EQ(std::memcmp(&inlined, &expected, sizeof inlined), 0);
        EXPECT_EQ(passes, 5.0) << "a clip that does not loop keeps no passes";
    }
    double passes = 0.0;
    // Looping is on here, where a plain fmod by 0 would give NaN.
    EXPECT_EQ(SteppedClipSampleTime(0.0, true, 3.0, passes), 0.0f) << "a clip of no length holds its start";
}

TEST_F(SimpleAnimationPlayer, PlaysItsClipOnceOrLoopingUntilStopped)
{
    using Frames = std::function<void(int)>;

    struct Case
    {
        const char* Name;
        const char* Clip;
        // Takes the frame stepper as an argument because the world it advances is only created
        // later, afresh for each case.
        std::function<void(SimpleAnimation&, const Frames&)> Script;
        bool ExpectedPlaying;
        int ExpectedEnds;
    };

    // test_wave moves z from 0 to 5 in 0.5 s and calls End there; test_blink pulses the x scale, looping.
    const Case cases[] = {
        {"nothing plays before Play", "test_wave", [](SimpleAnimation&, const Frames& frames) { frames(4); }, false, 0},
        {"a one-shot clip stops at its end", "test_wave",
         [](SimpleAnimation& a, const Frames& frames) {
             a.Play();
             frames(1);
             EXPECT_TRUE(a.IsPlaying());
             EXPECT_NEAR(a.GetTransform().LocalPosition().z, 2.5f, 1e-5f);
             // Runs 0.5 s beyond the end: z must rest at exactly 5 and End must not be called
             // again.
             frames(3);
             EXPECT_EQ(a.GetTransform().LocalPosition().z, 5.0f);
         },
         false, 1},
        {"Play restarts it", "test_wave",
         [](SimpleAnimation& a, const Frames& frames) {
             a.Play();
             frames(1);
             // Restarts at 0.25 s. The next frame gives 2.5 again, where a Play that merely
             // carried on would have reached 5.
             a.Play();
             frames(1);
             EXPECT_NEAR(a.GetTransform().LocalPosition().z, 2.5f, 1e-5f);
             frames(1);
         },
         false, 1},
        {"Stop holds the pose", "test_wave",
         [](SimpleAnimation& a, const Frames& frames) {
             a.Play();
             frames(1);
             a.Stop();
             frames(3);
             EXPECT_NEAR(a.GetTransform().LocalPosition().z, 2.5f, 1e-5f);
         },
         false, 0},
        {"switched off it holds; on again it goes on", "test_wave",
         [](SimpleAnimation& a, const Frames& frames) {
             a.Play();
             frames(1);
             // The 0.75 s spent switched off would have passed the end. Time stands still instead,
             // so one more frame goes from 0.25 s to 0.5 s and calls End once.
             a.SetEnabled(false);
             frames(3);
             EXPECT_NEAR(a.GetTransform().LocalPosition().z, 2.5f, 1e-5f);
             EXPECT_TRUE(a.IsPlaying());
             a.SetEnabled(true);
             frames(1);
         },
         false, 1},
        {"a looping clip plays on", "test_blink",
         [](SimpleAnimation& a, const Frames& frames) {
             a.Play();
             frames(9); // 2.25 s: a quarter into the fifth pass
             EXPECT_NEAR(a.GetTransform().LocalScale().x, 2.0f, 1e-5f);
         },
         true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Runtime world;
        GameObject* object = world.CreateObject("Obstacle");
        auto* receiver = object->AddComponent<EventReceiver>();
        auto* player = object->AddComponent<SimpleAnimation>();
        player->SetClip(c.Clip);
        ASSERT_TRUE(player->Clip());
        c.Script(*player, [&](int count) {
            for (int i = 0; i < count; ++i)
            {
                // 0.25 is exact in binary, so two frames add up to exactly the 0.5 s of test_wave
                // with no rounding to blur its end.
                world.Frame(0.25f);
            }
        });
        EXPECT_EQ(player->IsPlaying(), c.ExpectedPlaying);
        EXPECT_EQ(world.System<AnimationSystem>().ActiveCount(), c.ExpectedPlaying ? 1u : 0u) << "only a playing clip is visited";
        EXPECT_EQ(std::count(receiver->Heard.begin(), receiver->Heard.end(), "End"), c.ExpectedEnds);
    }
}

TEST_F(SimpleAnimationPlayer, SceneFilesSetClipAndAutomaticPlay)
{
    std::string error;
    auto asset = ParseSceneText(R"({"objects": [
        {"name": "Auto", "components": [{"type": "SimpleAnimation", "clip": "test_wave", "playAutomatically": true}]},
        {"name": "Manual", "components": [{"type": "SimpleAnimation", "clip": "test_wave"}]}
    ]})",
                                "obstacles.json", &error);
    ASSERT_TRUE(asset) << error;
    std::vector<std::string> errors;
    BuildSceneAsset(*asset, _world, nullptr, nullptr, &errors);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();

    auto* automatic = _world.Find("Auto")->GetComponent<SimpleAnimation>();
    auto* manual = _world.Find("Manual")->GetComponent<SimpleAnimation>();
    EXPECT_TRUE(automatic->PlayAutomatically());
    // Already playing before any frame has run, so the single frame below brings it to 0.25 s,
    // half way to z 5.
    EXPECT_TRUE(automatic->IsPlaying());
    EXPECT_FALSE(manual->PlayAutomatically()) << "off unless the file says so";
    EXPECT_FALSE(manual->IsPlaying());
    Frames(1, 0.25f);
    EXPECT_NEAR(_world.Find("Auto")->GetTransform().LocalPosition().z, 2.5f, 1e-5f);
    EXPECT_EQ(_world.Find("Manual")->GetTransform().LocalPosition().z, 0.0f);
}
