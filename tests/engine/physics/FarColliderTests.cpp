// Static colliders far from every body are not followed by Bullet until they come near; these tests hold that
// nothing a game can observe changes because of it.
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "engine/physics/Physics.h"

using namespace PhysicsTest;

namespace
{

// A ball held on a small ground and a track that carries a trigger gate towards it, at 12 units a second unless
// told otherwise.
struct GateComing
{
    explicit GateComing(Vec3 gateAt, Vec3 gateSize, float speed = 12.0f)
    {
        s.Box("Ground", {0, -0.25f, 0}, {4, 0.5f, 4});
        ball = s.Ball("Ball", {0, 0.5f, 0});
        ball->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);
        GameObject* track = s.World.CreateObject("Track");
        track->AddComponent<Mover>(Vec3(0, 0, -speed));
        gate = s.Box("Gate", gateAt, gateSize, track);
        gate->GetComponent<BoxCollider>()->SetIsTrigger(true);
        gate->AddComponent<TriggerLog>(log);
    }

    PhysicsScene s;
    Rigidbody* ball = nullptr;
    GameObject* gate = nullptr;
    std::vector<std::string> log;
};

} // namespace

TEST(FarColliders, TriggerCarriedFromFarAwayFiresOnceWhenItReachesTheBall)
{
    GateComing g({0, 0.5f, 40}, {2, 1, 0.3f});
    g.s.Run(200); // 4 s: 48 units, past the ball
    EXPECT_EQ(g.log, (std::vector<std::string>{"Gate<Ball"}));
    EXPECT_NEAR(g.ball->GetTransform().Position().y, 0.5f, 0.02f) << "the ball was not kicked by the gate's arrival";
}

TEST(FarColliders, TriggerWidenedWhileFarArrivesAtItsNewSize)
{
    // Beside the ball's path at first (x 1..2); widened far away to x -1..4, across it.
    GateComing g({1.5f, 0.5f, 40}, {1, 1, 0.3f});
    g.s.Run(50); // 1 s: still 28 units away
    g.gate->GetTransform().SetLocalScale(Vec3(5, 1, 1));
    g.s.Run(150);
    EXPECT_EQ(g.log, (std::vector<std::string>{"Gate<Ball"}));
}

TEST(FarColliders, MovingFloorArrivingFromAfarCarriesNoJumpInVelocity)
{
    PhysicsScene s;
    s.Box("Ground", {0, -0.25f, 0}, {2, 0.5f, 2});
    Rigidbody* ball = s.Ball("Ball", {0, 0.5f, 0});
    ball->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);
    GameObject* carrier = s.World.CreateObject("Carrier");
    carrier->AddComponent<Mover>(Vec3(0, 0, -3));
    // A low bump far away: while it is far Bullet leaves it where it was; when it arrives it must be where its
    // object is, and move at the carrier's speed, not at the speed of its whole journey in one step.
    s.Box("Bump", {0, 0.02f, 30}, {2, 0.04f, 1}, carrier);
    s.Run(300); // 6 s: 18 units
    EXPECT_EQ(Physics::OverlapSphere({0, 0.02f, 12}, 0.3f).size(), 1u) << "a query sees it at its true place";
    s.Run(250); // the bump passes under the ball
    EXPECT_LT(std::abs(ball->Velocity().y), 2.0f);
    EXPECT_GT(ball->GetTransform().Position().y, 0.4f);
}

TEST(FarColliders, NewBodyFarAwayMeetsTheStaticsThereAtOnce)
{
    PhysicsScene s;
    s.Ball("Anchor", {0, 0.5f, 0});
    s.Box("Ground", {0, -0.25f, 0}, {4, 0.5f, 4});
    GameObject* carrier = s.World.CreateObject("Carrier");
    carrier->AddComponent<Mover>(Vec3(0, 0, -10));
    s.Box("FarFloor", {0, -0.25f, 100}, {4, 0.5f, 4}, carrier);
    s.Run(100); // the far floor has moved 20 units while nothing was near it
    carrier->GetComponent<Mover>()->Velocity = Vec3(0.0f);
    Rigidbody* dropped = s.Ball("Dropped", {0, 1.0f, 80}, 0.25f);
    s.Run(60);
    EXPECT_NEAR(dropped->GetTransform().Position().y, 0.25f, 0.05f) << "it lands on the floor where the floor is now";
}

TEST(FarColliders, TriggerArrivingFastFiresOnceAtEverySpeedATrackReaches)
{
    // A collider is back in Bullet before it can reach the ball, however fast it comes (up to the margin a
    // step that the far checks rely on) and whatever the steps it was left unexamined on its way.
    struct Case
    {
        const char* Name;
        float Speed; // units a second
        float From;  // where the gate starts down the track
    };

    // From far down the track a gate goes unexamined for many steps at a time, and comes in at the same speed.
    const Case cases[] = {{"slow", 5.0f, 60.0f},
                          {"track", 12.0f, 60.0f},
                          {"catapult", 40.0f, 60.0f},
                          {"near the limit", 70.0f, 60.0f},
                          {"track, from afar", 12.0f, 400.0f},
                          {"near the limit, from afar", 70.0f, 400.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        GateComing g({0, 0.5f, c.From}, {2, 1, 2}, c.Speed);
        g.s.Run(static_cast<int>((c.From + 40.0f) / c.Speed / 0.02f) + 20); // until well past the ball
        EXPECT_EQ(g.log, (std::vector<std::string>{"Gate<Ball"}));
    }
}

TEST(FarColliders, TriggerLeftBehindThatTurnsBackFiresAgainOnItsReturn)
{
    // Parked once it has passed the ball, where Bullet keeps it just beyond the ball's reach while it moves away;
    // then the track turns back and brings it in again, from near and from far.
    struct Case
    {
        const char* Name;
        float Speed;    // units a second, both ways
        float BehindBy; // how far past the ball it goes before it turns
    };

    const Case cases[] = {{"just past", 12.0f, 4.0f},
                          {"past", 12.0f, 15.0f},
                          {"far past", 12.0f, 80.0f},
                          {"far past, near the limit", 70.0f, 300.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        GateComing g({0, 0.5f, 20}, {2, 1, 0.3f}, c.Speed);
        g.s.Run(static_cast<int>((20.0f + c.BehindBy) / c.Speed / 0.02f));
        ASSERT_EQ(g.log, (std::vector<std::string>{"Gate<Ball"}));
        ASSERT_LT(g.gate->GetTransform().Position().z, -c.BehindBy + 1.0f);
        g.gate->GetTransform().Parent()->GetGameObject().GetComponent<Mover>()->Velocity = Vec3(0, 0, c.Speed);
        g.s.Run(static_cast<int>((c.BehindBy + 20.0f) / c.Speed / 0.02f) + 20);
        EXPECT_EQ(g.log, (std::vector<std::string>{"Gate<Ball", "Gate<Ball"}));
        EXPECT_GT(g.gate->GetTransform().Position().z, 5.0f) << "it went back past the ball";
    }
}

TEST(FarColliders, ColliderSwitchedOnAmongParkedOnesIsFollowedFromItsFirstStep)
{
    // Far colliders left unexamined for many steps at a time lie beside a new one in what the step walks; the new
    // one, in a slot of its own or in the one a destroyed far collider left, is followed from its first step.
    struct Case
    {
        const char* Name;
        int Destroyed; // which far collider goes before the new one comes, or -1
    };
    const Case cases[] = {{"in a new slot", -1},
                          {"in the first far one's slot", 0},
                          {"in a middle one's slot", 2},
                          {"in the last one's slot", 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PhysicsScene s;
        s.Box("Ground", {0, -0.25f, 0}, {4, 0.5f, 4});
        Rigidbody* ball = s.Ball("Ball", {0, 0.5f, 0});
        ball->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);
        GameObject* track = s.World.CreateObject("Track");
        track->AddComponent<Mover>(Vec3(0, 0, -12));
        std::vector<GameObject*> far;
        for (int i = 0; i < 5; ++i)
        {
            far.push_back(s.Box("Far" + std::to_string(i), {0, 0.5f, 300.0f + 10.0f * static_cast<float>(i)},
                                {2, 1, 1}, track));
        }
        s.Run(40); // parked, most steps passed over
        if (c.Destroyed >= 0)
        {
            s.World.Destroy(far[static_cast<size_t>(c.Destroyed)]);
            s.Run(1);
        }
        std::vector<std::string> log;
        GameObject* gate = s.Box("Gate", {0, 0.5f, 2.5f}, {2, 1, 0.3f}, track);
        gate->GetComponent<BoxCollider>()->SetIsTrigger(true);
        gate->AddComponent<TriggerLog>(log);
        s.Run(12); // 2.9 units: 1.85 to the ball's edge
        EXPECT_EQ(log, (std::vector<std::string>{"Gate<Ball"}));
    }
}
