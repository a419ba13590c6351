/*
 * Runs the main scene's camera moves and player trail through the mechanics manager and checks the
 * resulting animator states and child objects. The scene has to start first, because each test
 * then takes the manager from its static instance. State names are read after a frame step, while
 * a pause or resume shows in the animator speed at once. A started trail adds its child
 * immediately, but a stopped one is counted only after a step.
 */
#include "GameFixture.h"

#include "engine/animation/Animator.h"

#include "game/core/AdditionalGameMechanicsManager.h"

using namespace Brindlemoss::Casual::SDK;

TEST_F(GameFixture, MainCameraFinishMovesPlayOnlyFromTheirStates)
{
    StartMainScene();
    AdditionalGameMechanicsManager& mechanics = *AdditionalGameMechanicsManager::Instance();
    Engine::Animator& camera = *mechanics.MainCameraAnimator;
    H().Step();
    EXPECT_EQ(camera.CurrentStateName(0), "CameraFinishIdle");

    mechanics.MainCamPlayFinish(false);
    H().Step();
    EXPECT_EQ(camera.CurrentStateName(0), "CameraFinishPlay");
    mechanics.MainCamPlayFinish(true);
    EXPECT_FLOAT_EQ(camera.Speed(), 0.0f) << "the move pauses where it is";
    mechanics.MainCamPlayFinish(false);
    EXPECT_FLOAT_EQ(camera.Speed(), 1.0f) << "outside the idle state a start only resumes";
    EXPECT_EQ(camera.CurrentStateName(0), "CameraFinishPlay");

    mechanics.MainCamResetAnimation();
    H().Step();
    EXPECT_EQ(camera.CurrentStateName(0), "CameraBack");
    H().StepSeconds(0.7f);
    EXPECT_EQ(camera.CurrentStateName(0), "CameraFinishIdle");

    mechanics.MainCamPlayGambling();
    H().Step();
    EXPECT_EQ(camera.CurrentStateName(0), "CameraFinishZoomOut");
    // The way back depends on the current state: the same reset led to CameraBack from the finish
    // move and leads to CameraFinishZoomIn from the zoom out.
    mechanics.MainCamResetAnimation();
    H().Step();
    EXPECT_EQ(camera.CurrentStateName(0), "CameraFinishZoomIn");

    // Without a camera controller every move does nothing.
    mechanics.MainCameraAnimator = nullptr;
    mechanics.MainCamPlayFinish(false);
    mechanics.MainCamPlayGambling();
    mechanics.MainCamResetAnimation();
}

TEST_F(GameFixture, TrailStartsUnderThePlayerRootAndOnlyTheLastOneStops)
{
    GameManager& game = StartMainScene();
    AdditionalGameMechanicsManager& mechanics = *AdditionalGameMechanicsManager::Instance();
    mechanics.TrailPrefab = "skins/Preview_10"; // any plain template stands in for the trail here
    const size_t children = game.PlayerRoot->ChildCount();

    // A stop with no trail running starts one, as a start would.
    mechanics.PlayPlayerTrail(true);
    H().Step();
    EXPECT_EQ(game.PlayerRoot->ChildCount(), children + 1) << "a stop with no trail running starts one";
    mechanics.PlayPlayerTrail(true);
    H().Step();
    EXPECT_EQ(game.PlayerRoot->ChildCount(), children) << "and the next stop stops it";

    mechanics.PlayPlayerTrail(false);
    // Keeps the first trail reachable, because the next start puts its own trail into trailFx. The
    // stop below then removes one of the two added children.
    Engine::Handle<Engine::GameObject> first = mechanics.trailFx;
    mechanics.PlayPlayerTrail(false);
    EXPECT_EQ(game.PlayerRoot->ChildCount(), children + 2);
    mechanics.PlayPlayerTrail(true);
    H().Step();
    EXPECT_TRUE(first) << "only the last trail can be stopped";
    EXPECT_EQ(game.PlayerRoot->ChildCount(), children + 1);
}
