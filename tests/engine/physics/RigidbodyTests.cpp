/*
 * Steps a real Runtime in fixed 0.02 s steps and checks how rigid bodies fall, rest, sleep, wake
 * and answer to pushes, constraints and moving ground. Each test, or each case of a table, builds
 * its own PhysicsScene, so no body, gravity setting or sleep state carries over. The usual course
 * is to place boxes and balls, set the body up, call Run for a number of steps and read transforms
 * and velocities back. Set-up has to come before the Run it should affect, because gravity and
 * contacts act from the first step on. Tests about waking first run until the ball sleeps and
 * assert that it does.
 */
#include "PhysicsTestScene.h"

#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <string>

using namespace PhysicsTest;

namespace
{

// Reads the transform, not the physics body, so the checks see the position that game code would
// see after a step.
Vec3 Pos(const GameObject& o)
{
    return o.GetTransform().Position();
}

} // namespace

TEST(PhysicsBodies, BallFallsOntoStaticBoxRestsAndFallsAsleep)
{
    PhysicsScene s;
    // Centre at -0.5 and height 1 put the top of the floor at y = 0, so a ball of radius 0.5 must
    // rest with its centre at 0.5.
    s.Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
    Rigidbody* ball = s.Ball("Ball", {0, 3, 0});

    // 20 steps are 0.4 s: gravity gives about 3.9 m/s downwards and a fall of about 0.8, from 3 to
    // 2.2, so the ball is still well clear of the floor.
    s.Run(20);
    const Vec3 falling = Pos(ball->GetGameObject());
    EXPECT_LT(falling.y, 2.5f);
    EXPECT_LT(ball->Velocity().y, -3.0f);

    // Makes 250 steps or 5 s in all. The fall takes about 0.7 s, and the rest is time for the
    // contact to settle and the ball to fall asleep.
    s.Run(230);
    const Vec3 resting = Pos(ball->GetGameObject());
    EXPECT_NEAR(resting.y, 0.5f, 0.02f);
    EXPECT_NEAR(resting.x, 0.0f, 1e-3f);
    EXPECT_NEAR(resting.z, 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(ball->Velocity()), 0.0f, 1e-3f);
    EXPECT_TRUE(ball->IsSleeping());
}

TEST(PhysicsBodies, ForceModesChangeVelocityByTheirUnits)
{
    struct Case
    {
        const char* Name;
        ForceMode Mode;
        float ExpectedSpeed; // after one step, mass 2 kg, push of 10
    };

    // Force and Acceleration act over the time of the step, the other two at once; Force and
    // Impulse are divided by the mass. A push of 10 on 2 kg thus gives 0.1, 0.2, 5 and 10 m/s.
    const Case cases[] = {
        {"Force", ForceMode::Force, 10.0f / 2.0f * STEP},
        {"Acceleration", ForceMode::Acceleration, 10.0f * STEP},
        {"Impulse", ForceMode::Impulse, 10.0f / 2.0f},
        {"VelocityChange", ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PhysicsScene s;
        Rigidbody* body = s.Ball("Body", {0, 0, 0});
        body->SetMass(2.0f);
        // Gravity would add about 0.2 m/s downwards in one step and break the check that y stays
        // 0.
        body->SetUseGravity(false);
        body->SetAngularDrag(0.0f);
        body->AddForce({10, 0, 0}, c.Mode);
        body->AddTorque({0, 10, 0}, c.Mode);
        s.Run(1);
        EXPECT_NEAR(body->Velocity().x, c.ExpectedSpeed, 1e-4f);
        EXPECT_NEAR(body->Velocity().y, 0.0f, 1e-6f);
        // Checks the sign only, because the spin from a Force or an Impulse also depends on the
        // sphere's moment of inertia.
        EXPECT_GT(body->AngularVelocity().y, 0.0f);
        // Forces last one step only.
        const Vec3 after = body->Velocity();
        // Nothing is pushed before this step, so the speed must stay. A force that was kept would
        // take the Force case from 0.1 to 0.2.
        s.Run(1);
        EXPECT_NEAR(body->Velocity().x, after.x, 1e-5f);
    }
}

TEST(PhysicsBodies, ExplosionPushesAwayWithLinearFalloffWithinItsRadius)
{
    struct Case
    {
        const char* Name;
        Vec3 Body;
        float Radius;
        float Upwards;
        Vec3 Expected; // velocity after an impulse of 100 on 1 kg from an explosion at the origin
    };

    // The modifier of 5 aims the push as if the blast came from 5 below the origin: from (0, -5,
    // 0) to (5, 0, 0) is 45 degrees up. The strength stays 50, so the falloff still uses the
    // distance of 5 from the true origin, and each axis gets 50 / sqrt(2), about 35.4.
    const float diagonal = 50.0f / std::sqrt(2.0f);
    // The push is scaled by 1 - distance / radius: 5 of 10 leaves 50 of the 100, 2.5 of 10 leaves
    // 75, and 11 is out of reach. Radius 0 turns the falloff off instead of dividing by zero.
    const Case cases[] = {
        {"halfway along +X", {5, 0, 0}, 10, 0, {50, 0, 0}},
        {"a quarter of the way along -Z", {0, 0, -2.5f}, 10, 0, {0, 0, -75}},
        {"beyond the radius", {11, 0, 0}, 10, 0, {0, 0, 0}},
        {"radius 0 pushes fully at any distance", {20, 0, 0}, 0, 0, {100, 0, 0}},
        {"the upwards modifier lifts", {5, 0, 0}, 10, 5, {diagonal, diagonal, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PhysicsScene s;
        Rigidbody* body = s.Ball("Body", c.Body);
        body->SetUseGravity(false);
        body->AddExplosionForce(100.0f, {0, 0, 0}, c.Radius, c.Upwards, ForceMode::Impulse);
        // Read without running a step: the impulse must show in the velocity at once, before
        // anything else can act on the body.
        const Vec3 v = body->Velocity();
        EXPECT_NEAR(v.x, c.Expected.x, 1e-3f);
        EXPECT_NEAR(v.y, c.Expected.y, 1e-3f);
        EXPECT_NEAR(v.z, c.Expected.z, 1e-3f);
    }
}

// The game's ball: on a track that slides along -Z under it, frozen in X and Z, free to roll.
TEST(PhysicsBodies, PositionFreezesHoldASphereOnAMovingKinematicTrack)
{
    struct Case
    {
        const char* Name;
        RigidbodyConstraints Constraints;
        bool Carried;
    };

    const Case cases[] = {
        {"frozen in X and Z", RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ, false},
        {"free", RigidbodyConstraints::None, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PhysicsScene s;
        // The top of the track is at y = 0 and it spans z from -10 to 190. After moving 36 along
        // -Z it spans -46 to 154, so the ball at z = 0 has track under it throughout.
        GameObject* track = s.Box("Track", {0, -0.25f, 90}, {4, 0.5f, 200});
        track->AddComponent<Rigidbody>()->SetIsKinematic(true);
        Rigidbody* ball = s.Ball("Ball", {0, 0.5f, 0});
        ball->SetConstraints(c.Constraints);

        // Starts above the ball's centre height of 0.5, so the first reading replaces it.
        float lowest = 1.0f;
        for (int frame = 0; frame < 150; ++frame)
        {
            Transform& t = track->GetTransform();
            // 0.24 per step, moved through the transform before the step runs, so the step sees
            // the new place of the track.
            t.SetPosition(t.Position() - Vec3(0, 0, 12.0f * STEP));
            s.Run(1);
            lowest = std::min(lowest, Pos(ball->GetGameObject()).y);
        }
        const Vec3 p = Pos(ball->GetGameObject());
        EXPECT_NEAR(Pos(*track).z, 90.0f - 12.0f * 3.0f, 1e-2f);
        EXPECT_GT(lowest, 0.45f); // rides on the track all along
        if (c.Carried)
        {
            // Friction alone drags the free ball along with the track.
            EXPECT_LT(p.z, -1.0f);
        }
        else
        {
            // Exact comparison on purpose: a freeze may not let even a tiny drift through, which
            // would add up over a long ride.
            EXPECT_EQ(p.x, 0.0f);
            EXPECT_EQ(p.z, 0.0f);
            // Friction from the sliding track spins it about X: rotation stays free.
            EXPECT_GT(std::abs(ball->AngularVelocity().x), 1.0f);
        }
    }
}

TEST(PhysicsBodies, SphereRidesTheWholeLengthOfALongMovingGroundInEveryLane)
{
    // A level's ground is one box a hundred times longer than it is thick, moved along -Z by the level's animation:
    // at 60 frames a second under 0.02 s steps it moves one frame's way or two between steps. The ball held in
    // X and Z spins on it and must stay on top whatever lane it rides in and wherever along the box it touches.
    constexpr float FRAME_ADVANCE = 0.15f;
    constexpr float RADIUS = 0.3f;
    // Steps through 35 lanes from -0.85 to 0.85. The limit is a little above 0.85 so that rounding
    // in the repeated addition cannot drop the last lane.
    for (float lane = -0.85f; lane <= 0.851f; lane += 0.05f)
    {
        SCOPED_TRACE("lane " + std::to_string(lane));
        PhysicsScene s;
        GameObject* track = s.World.CreateObject("Track");
        // The ground has no Rigidbody and hangs from the track, so its collider moves only because
        // its parent does.
        GameObject* ground = s.Box("Ground", {0, -0.25f, 105.0f}, {2.2f, 0.5f, 220.0f}, track);
        Rigidbody* ball = s.Ball("Ball", {lane, RADIUS, 0}, RADIUS);
        ball->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);

        float lowest = RADIUS;
        int step = 0;
        // The ground spans z from -5 to 215 at the start and about -215 to 5 at the end, so nearly
        // its whole length passes under the ball, which never reaches an edge in Z.
        while (Pos(*ground).z > -105.0f)
        {
            // Every fifth step moves two frames' way: 6 frames in 5 steps is 1.2 per step, just
            // what 60 frames a second give in 0.02 s.
            const float frames = step % 5 == 4 ? 2.0f : 1.0f;
            track->GetTransform().SetPosition(Pos(*track) - Vec3(0, 0, frames * FRAME_ADVANCE));
            s.Run(1);
            lowest = std::min(lowest, Pos(ball->GetGameObject()).y);
            ++step;
        }
        EXPECT_GT(lowest, RADIUS - 0.02f) << "the ball sank into the ground";
        // The lowest height shows sinking only; this also catches a ball that ends the ride being
        // thrown up or dropping.
        EXPECT_LT(std::abs(ball->Velocity().y), 0.5f);
    }
}

TEST(PhysicsBodies, FreezingAnAxisWhileMovingStopsMotionAlongItOnly)
{
    PhysicsScene s;
    Rigidbody* body = s.Ball("Body", {0, 0, 0});
    body->SetUseGravity(false);
    // Drag would wear the spin about Z down and hide whether the freeze left it alone.
    body->SetAngularDrag(0.0f);
    body->SetVelocity({1, 2, 3});
    body->SetAngularVelocity({2, 0, 1});
    s.Run(1);
    // Taken after one free step, so the body is held where it had got to (about 0.02) and not at
    // its starting point.
    const float x = body->GetTransform().Position().x;
    body->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationX);
    // Pushes along the frozen axes come after the freeze, so both the speed the body had and any
    // new push must be cancelled there.
    body->AddForce({5, 0, 0}, ForceMode::VelocityChange);
    body->AddTorque({5, 0, 0}, ForceMode::VelocityChange);
    s.Run(5);
    EXPECT_EQ(body->GetTransform().Position().x, x);
    EXPECT_EQ(body->Velocity(), Vec3(0, 2, 3));
    EXPECT_NEAR(body->AngularVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(body->AngularVelocity().z, 1.0f, 1e-5f);
}

TEST(PhysicsBodies, ShapeSizeChangesTakeEffectOnContact)
{
    struct Case
    {
        const char* Name;
        bool GrowBall; // otherwise the floor grows upwards by 1
        float ExpectedY;
    };

    // Both cases end at 1 by different ways: a radius of 1 on a top at 0, or a radius of 0.5 on a
    // top at 0.5, since a box of height 2 centred at -0.5 reaches up to 0.5.
    const Case cases[] = {
        {"sphere radius 0.5 -> 1", true, 1.0f},
        {"static box height 1 -> 2", false, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PhysicsScene s;
        GameObject* floor = s.Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
        Rigidbody* ball = s.Ball("Ball", {0, 0.5f, 0});
        s.Run(150);
        // The ball has to be asleep here, or the test would not show that a size change wakes it.
        ASSERT_TRUE(ball->IsSleeping());
        if (c.GrowBall)
        {
            ball->GetComponent<SphereCollider>()->SetRadius(1.0f);
        }
        else
        {
            floor->GetComponent<BoxCollider>()->SetSize({4, 2, 4});
        }
        s.Run(100);
        EXPECT_NEAR(Pos(ball->GetGameObject()).y, c.ExpectedY, 0.03f);
    }
}

TEST(PhysicsBodies, ShrinkingASphereLowersItOntoTheFloor)
{
    PhysicsScene s;
    s.Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
    Rigidbody* ball = s.Ball("Ball", {0, 1.0f, 0}, 1.0f);
    s.Run(150);
    ASSERT_TRUE(ball->IsSleeping());
    // The sphere shrinks around its centre, which leaves a gap of 0.75 below it. The ball must
    // wake and fall though nothing touches it any more.
    ball->GetComponent<SphereCollider>()->SetRadius(0.25f);
    s.Run(100);
    EXPECT_NEAR(Pos(ball->GetGameObject()).y, 0.25f, 0.02f);
}

TEST(PhysicsBodies, SwitchingOffTheFloorWakesWhatSleepsOnIt)
{
    struct Case
    {
        const char* Name;
        std::function<void(GameObject&)> RemoveFloor;
    };

    const Case cases[] = {
        {"collider disabled",
         [](GameObject& f) {
             f.GetComponent<BoxCollider>()->SetEnabled(false);
         }},
        {"object deactivated",
         [](GameObject& f) {
             f.SetActive(false);
         }},
        {"object destroyed",
         [](GameObject& f) {
             f.GetRuntime().Destroy(&f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PhysicsScene s;
        GameObject* floor = s.Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
        Rigidbody* ball = s.Ball("Ball", {0, 0.5f, 0});
        s.Run(150);
        ASSERT_TRUE(ball->IsSleeping());
        c.RemoveFloor(*floor);
        // 0.6 s of free fall is about 1.8, from 0.5 to about -1.3. A ball that stayed asleep would
        // still hang at 0.5.
        s.Run(30);
        EXPECT_LT(Pos(ball->GetGameObject()).y, -0.5f);
    }
}

TEST(PhysicsBodies, ColliderOnAChildOfABodyFollowsItsObject)
{
    PhysicsScene s;
    Rigidbody* carrier = s.Ball("Carrier", {0, 0, 0});
    carrier->SetUseGravity(false);
    // The carrier can then only slide in X and Z without turning, so the shelf keeps its height
    // and stays level.
    carrier->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    // A static shelf hung from the carrier, 2 up; a crate rests on it and must travel with it.
    s.Box("Shelf", {0, 2, 0}, {1, 0.2f, 1}, &carrier->GetGameObject());
    // The shelf's top is at 2.1 and half the crate is 0.15, so the crate starts in its resting
    // place at 2.25.
    GameObject* crate = s.Box("Crate", {0, 2.25f, 0}, {0.3f, 0.3f, 0.3f});
    crate->AddComponent<Rigidbody>();
    s.Run(50);
    carrier->SetVelocity({0, 0, 1});
    s.Run(50);
    EXPECT_NEAR(Pos(carrier->GetGameObject()).z, 1.0f, 0.05f);
    EXPECT_NEAR(Pos(*crate).y, 2.25f, 0.03f);
    // The crate is moved by friction alone and may lag behind the carrier's 1.0, but a shelf left
    // behind at z = 0 could not carry it this far.
    EXPECT_GT(Pos(*crate).z, 0.6f);
}

TEST(PhysicsBodies, RigidbodyAddedToAStaticColliderWorksAtOnceAndRemovingItLeavesAStaticCollider)
{
    PhysicsScene s;
    s.Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* cube = s.Box("Cube", {0, 2, 0}, {0.5f, 0.5f, 0.5f});
    s.Run(10);
    // Without a Rigidbody the cube is static, so ten steps of gravity leave it in the air.
    EXPECT_FLOAT_EQ(Pos(*cube).y, 2.0f);

    // The game sheds a cube this way: a body on an object whose collider already exists, pushed at once.
    Rigidbody* body = cube->AddComponent<Rigidbody>();
    body->AddForce({3, 0, 0}, ForceMode::VelocityChange);
    // Checked before any step: the new body must take the push right away, not from the next frame
    // on.
    EXPECT_NEAR(body->Velocity().x, 3.0f, 1e-5f);
    s.Run(1);
    // One step at 3 m/s is 0.06.
    EXPECT_GT(Pos(*cube).x, 0.05f);
    EXPECT_LT(Pos(*cube).y, 2.0f);

    // Gone again, the cube is a static collider where it stopped, and holds what falls on it.
    s.World.Destroy(body);
    s.Run(1);
    const Vec3 stopped = Pos(*cube);
    // Half the cube is 0.25 and the ball's radius 0.5, so the ball starts 0.75 above contact and
    // falls onto the cube.
    Rigidbody* ball = s.Ball("Ball", stopped + Vec3(0, 1.5f, 0));
    s.Run(100);
    EXPECT_EQ(Pos(*cube), stopped);
    EXPECT_NEAR(Pos(ball->GetGameObject()).y, stopped.y + 0.25f + 0.5f, 0.03f);
}

TEST(PhysicsBodies, SettingTheTransformTeleportsADynamicBody)
{
    PhysicsScene s;
    Rigidbody* ball = s.Ball("Ball", {0, 10, 0});
    s.Run(20);
    // Read before the teleport, because moving the transform must change the place and keep the
    // speed.
    const float fallSpeed = ball->Velocity().y;
    ball->GetTransform().SetPosition({5, 20, 0});
    s.Run(1);
    const Vec3 p = Pos(ball->GetGameObject());
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    // The step adds gravity to the speed first and then moves by the new speed: from about -3.92
    // to -4.12 m/s, which puts the ball at about 19.918.
    EXPECT_NEAR(p.y, 20.0f + (fallSpeed - 9.81f * STEP) * STEP, 1e-3f);
}

TEST(PhysicsBodies, KinematicBodyFollowsItsTransformAndReportsItsVelocity)
{
    PhysicsScene s;
    GameObject* platform = s.Box("Platform", {0, 0, 0}, {2, 0.2f, 2});
    Rigidbody* body = platform->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    platform->AddComponent<Mover>(Vec3(0, 1, 0));
    s.Run(50);
    EXPECT_NEAR(Pos(*platform).y, 1.0f, 1e-4f);
    // Nobody sets this velocity: it comes from the transform moving 0.02 in a step of 0.02 s.
    EXPECT_NEAR(body->Velocity().y, 1.0f, 1e-3f);
}

TEST(PhysicsBodies, GravityAndUseGravity)
{
    PhysicsScene s;
    Rigidbody* falling = s.Ball("Falling", {0, 0, 0});
    Rigidbody* floating = s.Ball("Floating", {5, 0, 0});
    floating->SetUseGravity(false);
    EXPECT_EQ(s.World.System<Engine::PhysicsWorld>().Gravity(), Vec3(0, -9.81f, 0));
    // Replaces the default gravity before the first step, so y must stay at 0 while x gains 2 m/s
    // in the 50 steps, which make 1 s.
    s.World.System<Engine::PhysicsWorld>().SetGravity({2, 0, 0});
    s.Run(50);
    EXPECT_NEAR(falling->Velocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(falling->Velocity().y, 0.0f, 1e-6f);
    EXPECT_EQ(floating->Velocity(), Vec3(0.0f));
}
