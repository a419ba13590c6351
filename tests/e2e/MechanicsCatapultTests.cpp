/*
 * Plays a level with a catapult in the running game and checks the flight from throw to resume,
 * the rings, a level ended in mid-flight and the mechanic switched off. RideOntoTheCatapult brings
 * the game to the throw; from there a test steps on and reads the catapult's flags, the scene
 * root's animator state, the track speed and the ball's body. The stages follow a fixed order:
 * frozen ball, moving sky track, descent, landing, pause, resume. A level has to be started before
 * the fixture's accessors are used.
 */
#include "MechanicsFixture.h"

#include "engine/scene/RenderComponents.h"

#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/feedback/ShakeCameraController.h"
#include "game/mechanics/CatapultController.h"
#include "game/mechanics/CollectibleController.h"

using Brindlemoss::Casual::Ball::CatapultController;
using Brindlemoss::Casual::Ball::CatapultRingTrigger;
using Brindlemoss::Casual::Ball::CollectibleItemTrigger;
using Brindlemoss::Casual::SDK::AdditionalGameMechanicsManager;

namespace
{

// The 3 by 3 block at z 4 loads the ball before the catapult at z 12, so the throw has cubes to
// carry, and the block at z 30 is there to be collected after the landing.
constexpr const char* CATAPULT_LEVEL = R"({"preset": "Default", "target": 5, "length": 80, "pieces": [
    {"type": "cubes", "z": 4, "rows": 3, "columns": 3},
    {"type": "catapult", "z": 12},
    {"type": "cubes", "z": 30, "rows": 3, "columns": 3}]})";

class Catapults : public MechanicsFixture
{
protected:
    AdditionalGameMechanicsManager& Mechanics() { return *AdditionalGameMechanicsManager::Instance(); }

    Engine::Animator& SceneRoot() { return *Mechanics().SceneRootAnimator; }

    // Searches the current level afresh on each call, so after ReplaceLevel it looks in the new
    // level, and gives null if that one has no catapult.
    CatapultController* Catapult() { return Game().CurrentLevelGO->GetComponentInChildren<CatapultController>(); }

    // Plays from the start until the ball is thrown.
    void RideOntoTheCatapult()
    {
        StartLevels({{"Test80_meadow", CATAPULT_LEVEL}});
        TapToStart();
        // The throw is recognised by alreadyUsed. Catapult() is tested first because it can be
        // null, and the helper returns void because ASSERT_TRUE needs that.
        ASSERT_TRUE(H().StepUntil([&] { return Catapult() && Catapult()->alreadyUsed; }, 6.0f));
    }

    float TrackSpeed() { return Track().Speed(); }
};

} // namespace

TEST_F(Catapults, ThrowFliesTheSkyTrackAndLandsTheBallBackOnTheTrack)
{
    RideOntoTheCatapult();
    CatapultController& catapult = *Catapult();
    EXPECT_EQ(Mechanics().Catapult.Get(), &catapult) << "the level's catapult registered itself";
    // Thrown: the track stops and the ball is frozen in place.
    EXPECT_FLOAT_EQ(TrackSpeed(), 0.0f);
    EXPECT_TRUE(BallBody().IsKinematic());
    EXPECT_FALSE(BallBody().UseGravity());
    // Height and cube count are taken while the ball is frozen, to compare with in flight and
    // after the landing.
    const float ballY = Player().GetTransform().Position().y;
    const size_t cubesOnBall = Holder().GetGameObject().ChildCount();
    ASSERT_GT(cubesOnBall, 0u) << "the cubes before the catapult";

    // The throw: the push lets the level creep, the scene climbs, the trail starts and the sky track comes in.
    ASSERT_TRUE(H().StepUntil([&] { return catapult.levelMovementActive; }, 1.0f));
    EXPECT_EQ(catapult.animator->CurrentStateName(0), "CatapultPush");
    EXPECT_EQ(SceneRoot().CurrentStateName(0), "CatapultUp");
    EXPECT_TRUE(Mechanics().trailFx) << "the trail runs during the flight";
    // A handle rather than a raw pointer: it turns false once the object is destroyed, which the
    // check after the resume depends on.
    Engine::Handle<Engine::GameObject> sky = catapult.catapultLevel;
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->Parent(), nullptr);
    H().StepSeconds(0.4f);
    EXPECT_NEAR(TrackSpeed(), CatapultController::CREEP_SPEED * Game().GetSpeedMultiplier(), 1e-4f);
    // The sky track moves towards negative z, so start minus present position is positive: half a
    // second at catapultLevelMoveSpeed, within half a unit.
    const float skyZ = sky->GetTransform().Position().z;
    H().StepSeconds(0.5f);
    EXPECT_NEAR(skyZ - sky->GetTransform().Position().z, catapult.catapultLevelMoveSpeed * 0.5f, 0.5f);
    EXPECT_LT(Game().CurrentLevelGO->GetTransform().Position().y, -3.0f) << "the level dropped away below";
    EXPECT_NEAR(Player().GetTransform().Position().y, ballY, 1e-3f) << "the frozen ball stays up";

    // The end of the sky track: the descent, then the landing and the resume.
    ASSERT_TRUE(H().StepUntil([&] { return !catapult.levelMovementActive; }, 6.0f));
    EXPECT_EQ(SceneRoot().CurrentStateName(0), "CatapultDown");
    EXPECT_FLOAT_EQ(TrackSpeed(), 0.0f);
    EXPECT_FALSE(catapult.meshRenderer->Enabled()) << "the catapult's plate is hidden";
    EXPECT_FALSE(catapult.fxObject->ActiveSelf());
    // Both counts are read before the landing, so the differences below belong to it alone: one
    // more haptic pulse and no more PlayerGrounded particles, as the landing effect is a separate
    // object under the player root.
    const int grounded = Pulses("haptic");
    const int landings = Particles("PlayerGrounded");
    ASSERT_TRUE(H().StepUntil([&] { return !Mechanics().trailFx; }, 2.0f)) << "the landing stops the trail";
    EXPECT_EQ(Pulses("haptic"), grounded + 1) << "the landing haptic";
    EXPECT_GT(Brindlemoss::Casual::SDK::ShakeCameraController::Instance()->RunningShakes(), 0u) << "the landing shake";
    EXPECT_NE(Root().Find("PlayerGroundedAfterCatapult"), nullptr) << "the landing effect on the player root";
    EXPECT_EQ(Particles("PlayerGrounded"), landings);
    EXPECT_TRUE(sky) << "the sky track stays through the pause";
    EXPECT_TRUE(BallBody().IsKinematic());

    H().StepSeconds(Mechanics().CatapultResumeLevelDelay + 0.1f);
    EXPECT_FALSE(sky) << "removed once the level resumes";
    EXPECT_FALSE(BallBody().IsKinematic());
    EXPECT_TRUE(BallBody().UseGravity());
    EXPECT_FLOAT_EQ(TrackSpeed(), Game().GetSpeedMultiplier()) << "the level at full speed";
    EXPECT_EQ(SceneRoot().CurrentStateName(0), AdditionalGameMechanicsManager::SCENE_ROOT_IDLE_STATE);
    EXPECT_NEAR(Game().CurrentLevelGO->GetTransform().Position().y, 0.0f, 1e-4f);

    EXPECT_EQ(Holder().GetGameObject().ChildCount(), cubesOnBall) << "the cubes flew along";
    // Grounded: the ball rides the track again and collects the cubes after the catapult.
    H().StepSeconds(0.5f);
    EXPECT_NEAR(Player().GetTransform().Position().y, ballY, 0.05f);
    const int before = Holder().CurrentCollectible;
    H().StepSeconds(3.0f);
    EXPECT_GT(Holder().CurrentCollectible, before);
    EXPECT_FALSE(Game().GameOver);

    // A catapult fires once.
    catapult.OnTriggerEnter(BallSphere());
    // The second entry, made by hand, must start neither the level movement nor a routine.
    EXPECT_FALSE(catapult.levelMovementActive);
    EXPECT_EQ(catapult.RunningRoutineCount(), 0u);
}

TEST_F(Catapults, RingsLightUpOnlyForTheirTakenCoinAndJudgeOnce)
{
    RideOntoTheCatapult();
    // The rings are children of the sky track, so they can be looked up only once the flight has
    // brought it in.
    ASSERT_TRUE(H().StepUntil([&] { return Catapult()->levelMovementActive; }, 1.0f));
    Engine::GameObject& sky = *Catapult()->catapultLevel;
    std::vector<CatapultRingTrigger*> rings;
    sky.GetComponentsInChildren(rings);
    ASSERT_GE(rings.size(), 2u);
    CatapultRingTrigger& taken = *rings[0];
    CatapultRingTrigger& missed = *rings[1];
    // WasUsed marks a coin as taken. It is set by hand, so the result does not depend on where the
    // ball flies.
    taken.currentCollectibleItemTrigger->WasUsed = true;
    missed.currentCollectibleItemTrigger->WasUsed = false;
    taken.OnTriggerEnter(BallSphere());
    missed.OnTriggerEnter(BallSphere());
    H().Step();
    EXPECT_EQ(taken.animator->CurrentStateName(0), CatapultRingTrigger::ACTIVE_STATE);
    EXPECT_EQ(missed.animator->CurrentStateName(0), CatapultRingTrigger::DEACTIVE_STATE);
    // Judged once: taking the coin afterwards changes nothing.
    missed.currentCollectibleItemTrigger->WasUsed = true;
    // With the coin now marked as taken, a second judgement would light the ring, so the unchanged
    // state shows that none took place.
    missed.OnTriggerEnter(BallSphere());
    H().Step();
    EXPECT_EQ(missed.animator->CurrentStateName(0), CatapultRingTrigger::DEACTIVE_STATE);
}

TEST_F(Catapults, LevelEndedInFlightLeavesTheSkyTrackUntilTheReset)
{
    RideOntoTheCatapult();
    ASSERT_TRUE(H().StepUntil([&] { return Catapult()->levelMovementActive; }, 1.0f));
    H().StepSeconds(1.0f);
    Engine::Handle<Engine::GameObject> sky = Catapult()->catapultLevel;
    ASSERT_TRUE(sky);

    Game().LevelCompleted(true, false, 0);
    H().StepSeconds(0.5f);
    EXPECT_TRUE(sky) << "the end of the level leaves the sky track where it is";

    // The next attempt is put in place: the flight's leftovers go, and the new level lies at track height.
    Game().NextLevel(true, false, false);
    H().Step(2);
    EXPECT_FALSE(sky);
    EXPECT_FALSE(Mechanics().trailFx);
    EXPECT_EQ(SceneRoot().CurrentStateName(0), AdditionalGameMechanicsManager::SCENE_ROOT_IDLE_STATE);
    EXPECT_NEAR(Game().CurrentLevelGO->GetTransform().Position().y, 0.0f, 1e-4f);
    EXPECT_FALSE(BallBody().IsKinematic());
    EXPECT_TRUE(BallBody().UseGravity());
}

TEST_F(Catapults, SwitchedOffTheAssemblyGoesAndAnUnsetSkyTrackUsesTheBaseOne)
{
    StartLevels({{"Test80_meadow", CATAPULT_LEVEL}});
    ASSERT_NE(Catapult(), nullptr);
    EXPECT_TRUE(Catapult()->catapultLevelPrefab.empty());
    Catapult()->SpawnCatapultLevel();
    ASSERT_TRUE(Catapult()->catapultLevel);
    EXPECT_EQ(Catapult()->catapultLevel->Name(), "SkyTrack") << "the manager's base sky track";
    // No flight is running that would remove this track, so the test destroys it before going on.
    H().World().Destroy(Catapult()->catapultLevel.Get());

    // The switch has to be off before the level is replaced, so that the new copy is put in place
    // without its catapult.
    Mechanics().CatapultMechanicEnabled = false;
    ReplaceLevel("Test80_meadow", CATAPULT_LEVEL);
    H().Step(2);
    EXPECT_EQ(Catapult(), nullptr) << "the whole assembly is removed";
    EXPECT_EQ(Game().CurrentLevelGO->Find("Track/Catapult1"), nullptr);
    TapToStart();
    // At 7 units a second, three seconds cover about 21 units, well past the catapult's z of 12.
    H().StepSeconds(3.0f);
    EXPECT_FALSE(BallBody().IsKinematic()) << "nothing throws the ball";
    EXPECT_GT(TrackSpeed(), 0.5f);
}
