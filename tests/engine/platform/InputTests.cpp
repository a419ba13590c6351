/*
 * Feeds hand-made finger events to an Input object and checks the touches it reports frame by
 * frame. Each step has the same order: send the events, call BeginFrame, then read phases, deltas
 * and the primary-press state. A lifted or cancelled finger stays listed for one frame with its
 * final phase and is gone after the next BeginFrame. Each test builds its own Input, so no touch
 * carries over.
 */
#include <gtest/gtest.h>

#include "engine/platform/Input.h"

using namespace Engine;

TEST(TouchInput, PhasesAndFrameDeltasFollowTheFinger)
{
    Input input;
    input.FingerDown(7, {100, 200});
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).DeltaPosition, Vec2(0, 0));
    EXPECT_TRUE(input.PrimaryPressedThisFrame());

    input.FingerMove(7, {110, 200});
    input.FingerMove(7, {130, 190}); // two moves in one frame add up
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Moved);
    // The delta runs from the last frame's position: (100, 200) to (130, 190) is (30, -10), the
    // sum of (10, 0) and (20, -10).
    EXPECT_EQ(input.GetTouch(0).DeltaPosition, Vec2(30, -10));

    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(0).DeltaPosition, Vec2(0, 0));

    input.FingerUp(7, {135, 190});
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);
    EXPECT_TRUE(input.PrimaryReleasedThisFrame());
    EXPECT_FALSE(input.PrimaryHeld());

    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST(TouchInput, SecondFingerBecomesFirstAfterTheFirstLifts)
{
    Input input;
    input.FingerDown(1, {10, 10});
    input.BeginFrame();
    input.FingerDown(2, {50, 50});
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).FingerId, 1) << "oldest finger first";

    input.FingerUp(1, {10, 10});
    input.BeginFrame();
    // The lifted finger keeps index 0 while it reports Ended; finger 2 takes that index one frame
    // later.
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);

    input.FingerMove(2, {60, 50});
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).FingerId, 2);
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Moved);
}

TEST(TouchInput, TapWithinOneFrameStillBeginsThenEnds)
{
    Input input;
    input.FingerDown(0, {5, 5});
    input.FingerUp(0, {5, 5});
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1);
    // Both events came before one BeginFrame, yet the phases are spread over two frames, so code
    // that polls once a frame sees the press as well as the release.
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Began);
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Ended);
    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST(TouchInput, CancelEndsEveryFinger)
{
    Input input;
    input.FingerDown(0, {5, 5});
    input.FingerDown(1, {6, 6});
    input.BeginFrame();
    input.CancelAll();
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).Phase, TouchPhase::Canceled);
    EXPECT_EQ(input.GetTouch(1).Phase, TouchPhase::Canceled);
    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 0);
}
