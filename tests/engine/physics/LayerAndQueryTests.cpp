/*
 * Builds small scenes in code and checks which colliders may meet, by layer pair, and which ones
 * the overlap queries return. The layer tests step a ball and judge it by its height and by the
 * entries a trigger gate logs. The query tests compare whole result lists, order included, and
 * several ask with no step in between, because an answer has to follow the transforms as they
 * stand at the call. A frame lasts STEP, 0.02 s, so frame counts turn directly into times and
 * distances.
 */
#include "PhysicsTestScene.h"

#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PhysicsTest;

namespace
{

using Names = std::vector<std::string>;

// Keeps the order and any repeats of the list, so comparing names also checks the order of the
// results and that no collider comes back twice. Two colliders on one object give the same name
// and cannot be told apart this way.
Names NamesOf(const std::vector<Collider*>& colliders)
{
    Names names;
    for (const Collider* c : colliders)
    {
        names.push_back(c->GetGameObject().Name());
    }
    return names;
}

// Sets one bit per layer number: Mask({0, 2, 8}) is 1 + 4 + 256 = 261, and an empty list gives 0.
// Layers have to lie in 0 to 31, since shifting a 32-bit value by 32 or more, or by a negative
// count, is undefined.
uint32_t Mask(std::initializer_list<int> layers)
{
    uint32_t mask = 0;
    for (int layer : layers)
    {
        mask |= 1u << layer;
    }
    return mask;
}

} // namespace

// The ball, radius 0.5, starts just touching the floor's top at y 0. Either the floor holds it
// there, or it falls through and crosses the trigger gate, which spans y -3.5 to -2.5.
TEST(PhysicsLayers, IgnoredLayerPairsNeitherCollideNorTrigger)
{
    constexpr int BALL = 8;
    constexpr int FLOOR = 9;
    constexpr int OTHER = 10;
    using Action = std::function<void(GameObject & ball)>;

    struct Case
    {
        const char* Name;
        int GateLayer;
        Action Before;  // before the first step
        int LaterFrame; // frames before Later runs
        Action Later;
        bool FallsThrough;
    };

    // An empty std::function tests false, so the checks in the loop skip the action for a case
    // that passes this.
    const Action none = nullptr;
    // 150 frames are 3 s, so the late change has to reach a ball that has come to rest. 5 frames
    // are 0.1 s: the ball has only begun to sink in, and the floor must hold it again once the
    // pair is allowed.
    const Case cases[] = {
        {"layers collide", FLOOR, none, 0, none, false},
        {"ignored from the start", FLOOR, [](GameObject&) { Physics::IgnoreLayerCollision(BALL, FLOOR); }, 0, none,
         true},
        {"ignored in the other order", FLOOR, [](GameObject&) { Physics::IgnoreLayerCollision(FLOOR, BALL); }, 0, none,
         true},
        {"ignored while resting", FLOOR, none, 150, [](GameObject&) { Physics::IgnoreLayerCollision(BALL, FLOOR); },
         true},
        {"allowed again while sinking in", FLOOR, [](GameObject&) { Physics::IgnoreLayerCollision(BALL, FLOOR); }, 5,
         [](GameObject&) { Physics::IgnoreLayerCollision(BALL, FLOOR, false); }, false},
        {"moved onto an ignored layer while resting", FLOOR,
         [](GameObject&) { Physics::IgnoreLayerCollision(OTHER, FLOOR); }, 150,
         [](GameObject& ball) { ball.SetLayer(OTHER); }, true},
        {"another pair ignored", FLOOR, [](GameObject&) { Physics::IgnoreLayerCollision(OTHER, FLOOR); }, 0, none,
         false},
        {"floor ignored, the gate below on a layer that is not", OTHER,
         [](GameObject&) { Physics::IgnoreLayerCollision(BALL, FLOOR); }, 0, none, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PhysicsScene s;
        Names log;
        s.Box("Floor", {0, -0.5f, 0}, {4, 1, 4})->SetLayer(FLOOR);
        GameObject* gate = s.Box("Gate", {0, -3, 0}, {4, 1, 4});
        gate->SetLayer(c.GateLayer);
        gate->GetComponent<BoxCollider>()->SetIsTrigger(true);
        gate->AddComponent<TriggerLog>(log);
        Rigidbody* ball = s.Ball("Ball", {0, 0.5f, 0});
        ball->GetGameObject().SetLayer(BALL);
        if (c.Before)
        {
            c.Before(ball->GetGameObject());
        }
        if (c.Later)
        {
            s.Run(c.LaterFrame);
            c.Later(ball->GetGameObject());
        }
        // These 80 frames, 1.6 s, start after the late change, so a ball released then has as long
        // to fall as one that was never held.
        s.Run(80);
        const float y = ball->GetTransform().Position().y;
        if (c.FallsThrough)
        {
            // Below -5 the ball is well past the gate's underside at -3.5, so it has crossed the
            // gate and the log can be judged.
            EXPECT_LT(y, -5.0f);
            // On FLOOR the gate belongs to a layer the ball ignores and must stay silent; on OTHER
            // it hears the ball pass once.
            EXPECT_EQ(log.size(), c.GateLayer == FLOOR ? 0u : 1u);
        }
        else
        {
            EXPECT_NEAR(y, 0.5f, 0.02f);
        }
    }
}

// The pair is ignored as (3, 4) and allowed again as (4, 3), so both orders have to reach the same
// setting. Asking for (3, 3) checks that the change did not spill over to another pair of layer 3.
TEST(PhysicsLayers, CollisionMatrixIsSymmetricAndReadable)
{
    Runtime world;
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
    Physics::IgnoreLayerCollision(3, 4);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 4));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 3));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 3));
    Physics::IgnoreLayerCollision(4, 3, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
}

// Wall, Coin, Crate and Off each come within 0.7 of the origin (1.2 less a half size of 0.5),
// inside the query radius of 1; Far starts at 4.5. Off is near enough but disabled, so it must not
// appear.
TEST(PhysicsQueries, OverlapSphereHonoursLayerMaskAndTriggers)
{
    PhysicsScene s;
    // Built in this order, so that the results come back in it.
    s.Box("Wall", {1.2f, 0, 0}, {1, 1, 1})->SetLayer(1);
    GameObject* coin = s.Sphere("Coin", {0, 1.2f, 0}, 0.5f);
    coin->SetLayer(9);
    coin->GetComponent<SphereCollider>()->SetIsTrigger(true);
    GameObject* crate = s.Box("Crate", {-1.2f, 0, 0}, {1, 1, 1});
    crate->SetLayer(1);
    // The crate is a dynamic body among static colliders and still has to take its place in the
    // same list. Without gravity it stays put during the step at the end.
    crate->AddComponent<Rigidbody>()->SetUseGravity(false);
    s.Box("Far", {5, 0, 0}, {1, 1, 1})->SetLayer(1);
    GameObject* off = s.Box("Off", {0, -1.2f, 0}, {1, 1, 1});
    off->GetComponent<BoxCollider>()->SetEnabled(false);

    struct Case
    {
        const char* Name;
        uint32_t LayerMask;
        bool IncludeTriggers;
        Names Expected;
    };

    // Off keeps the default layer 0, so the empty answer for layers 0, 2 and 8 also shows that a
    // disabled collider is skipped when its layer is asked for.
    const Case cases[] = {
        {"everything", Physics::ALL_LAYERS, true, {"Wall", "Coin", "Crate"}},
        {"no triggers", Physics::ALL_LAYERS, false, {"Wall", "Crate"}},
        {"layer 1", Mask({1}), true, {"Wall", "Crate"}},
        {"collectibles", Mask({9}), true, {"Coin"}},
        {"collectibles without triggers", Mask({9}), false, {}},
        {"other layers", Mask({0, 2, 8}), true, {}},
    };
    // Queries see colliders added this frame, before any step.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(NamesOf(Physics::OverlapSphere({0, 0, 0}, 1.0f, c.LayerMask, c.IncludeTriggers)), c.Expected);
        // Into a kept list: what it held before goes, the answer is the same.
        std::vector<Collider*> kept{coin->GetComponent<SphereCollider>(), crate->GetComponent<BoxCollider>()};
        Physics::OverlapSphere({0, 0, 0}, 1.0f, kept, c.LayerMask, c.IncludeTriggers);
        EXPECT_EQ(NamesOf(kept), c.Expected) << "into a kept list";
    }
    // The same answer must hold after a step, here with the default arguments, which take in every
    // layer and the triggers.
    s.Run(1);
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({0, 0, 0}, 1.0f)), (Names{"Wall", "Coin", "Crate"}));
}

TEST(PhysicsQueries, OverlapSphereSeesObjectsWhereGameCodePutThem)
{
    PhysicsScene s;
    GameObject* parent = s.World.CreateObject("Parent");
    GameObject* child = s.Box("Child", {0, 0, 0}, {1, 1, 1}, parent);
    s.Run(150); // long enough for the static collider to fall asleep
    // No step runs from here to the end of the test, so the queries have to pick up the parent's
    // move, its scale and the child's switching off by themselves.
    parent->GetTransform().SetPosition({10, 0, 0});
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({0, 0, 0}, 0.5f)), Names{});
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({10, 0, 0}, 0.5f)), Names{"Child"});
    // Sizes follow the world scale; a sphere of radius 0.55 reaches a unit box doubled in size 1.5 away.
    parent->GetTransform().SetLocalScale({2, 2, 2});
    // The doubled box ends at x 11 and the sphere reaches back to 10.95. At its unscaled size the
    // box would end at 10.5 and be missed.
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({11.5f, 0, 0}, 0.55f)), Names{"Child"});
    child->SetActive(false);
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({10, 0, 0}, 0.5f)), Names{});
}

TEST(PhysicsQueries, SphereRadiusFollowsTheLargestScaleAxisAndCentreTheScale)
{
    PhysicsScene s;
    GameObject* ball = s.Sphere("Ball", {0, 0, 0}, 0.5f);
    ball->GetTransform().SetLocalScale({1, 3, 1});
    ball->GetComponent<SphereCollider>()->SetCenter({2, 0, 0});
    // Centre at x = 2 * 1 = 2, radius 0.5 * 3 = 1.5.
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({3.4f, 0, 0}, 0.05f)), Names{"Ball"});
    // The ball spans x 0.5 to 3.5. This probe starts at 3.55 and the next one ends at 0.45, so
    // both miss by 0.05; a radius that followed the x scale would end at 2.5 and lose the probe at
    // 3.4 as well.
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({3.6f, 0, 0}, 0.05f)), Names{});
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({0.4f, 0, 0}, 0.05f)), Names{});
}

TEST(PhysicsQueries, EachColliderOfACompoundBodyIsFoundByItself)
{
    PhysicsScene s;
    GameObject* dumbbell = s.World.CreateObject("Dumbbell");
    auto* left = dumbbell->AddComponent<SphereCollider>();
    left->SetCenter({-2, 0, 0});
    auto* right = dumbbell->AddComponent<BoxCollider>();
    right->SetCenter({2, 0, 0});
    dumbbell->AddComponent<Rigidbody>()->SetUseGravity(false);
    dumbbell->GetTransform().SetLocalEulerAngles({0, 90, 0}); // +X turns to -Z

    // Pointers are compared here because both colliders sit on one object and share its name. The
    // turn takes the left one from x -2 to z 2.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 2}, 0.1f), std::vector<Collider*>{left});
    EXPECT_EQ(Physics::OverlapSphere({0, 0, -2}, 0.1f), std::vector<Collider*>{right});
    // The body's origin lies between its two shapes, so a probe there must find nothing: the
    // shapes count, not the body's position.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f), std::vector<Collider*>{});
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 5.0f), (std::vector<Collider*>{left, right}));
}

TEST(PhysicsQueries, OverlapBoundsTellsEachBodyByItsBoundsWhereItStandsNow)
{
    // The box the built-in player looks along the track with; the bounds are Bullet's, widened by its contact
    // threshold (0.02), at the pose each object has now.
    const Vec3 low(-2.0f, -1.0f, -2.0f);
    const Vec3 high(2.0f, 1.0f, 6.0f);
    PhysicsScene s;
    // Gravity would carry the ball out of the box during the 125 steps this test runs.
    s.Ball("Ball", {0, 0, 0}, 0.5f)->SetUseGravity(false);
    s.Box("Inside", {0, 0, 2}, {0.2f, 0.2f, 0.2f});
    s.Box("Far", {0, 0, 30}, {1, 1, 1});
    s.Box("Edge", {2.4f, 0, 0}, {1, 1, 1}); // reaches x 1.9
    // A unit cube 2.6 away reaches x 2.08 square on, and 1.89 turned by 45 degrees.
    s.Box("Turned", {2.6f, 0, 1}, {1, 1, 1})->GetTransform().SetLocalEulerAngles({0, 45, 0});
    s.Box("Square", {2.6f, 0, 3}, {1, 1, 1});
    GameObject* coin = s.Sphere("Coin", {0, 0, 4}, 0.3f);
    coin->GetComponent<SphereCollider>()->SetIsTrigger(true);
    coin->SetLayer(9);
    // The object stands outside the box at z -5, but its collider's centre lands at z 5, inside.
    // The next box is the reverse: its object is inside at z 2 and its collider at z 22.
    s.Box("Shifted", {0, 0, -5}, {0.5f, 0.5f, 0.5f})->GetComponent<BoxCollider>()->SetCenter({0, 0, 10});
    s.Box("ShiftedAway", {0, 0, 2}, {0.5f, 0.5f, 0.5f})->GetComponent<BoxCollider>()->SetCenter({0, 0, 20});
    // Its centre 20 along its own x, which the turn points along the track: from z -16 to 4.
    GameObject* turnedShift = s.Box("TurnedShift", {0, 0, -16}, {0.5f, 0.5f, 0.5f});
    turnedShift->GetComponent<BoxCollider>()->SetCenter({20, 0, 0});
    turnedShift->GetTransform().SetLocalEulerAngles({0, -90, 0});
    // A body whose origin is in the box while both its shapes lie beyond it.
    GameObject* dumbbell = s.World.CreateObject("Dumbbell");
    // With the object at z 4 the spheres sit at z 7 and 8. The nearer one starts at 6.8, past the
    // box's end at 6.
    dumbbell->GetTransform().SetPosition({0, 0, 4});
    for (const float along : {3.0f, 4.0f})
    {
        auto* part = dumbbell->AddComponent<SphereCollider>();
        part->SetCenter({0, 0, along});
        part->SetRadius(0.2f);
    }
    dumbbell->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* carrier = s.World.CreateObject("Carrier");
    // 20 units a second are 0.4 a step, which gives the z values noted at the runs below.
    carrier->AddComponent<Mover>(Vec3(0, 0, -20));
    s.Box("Carried", {-1, 0, 40}, {0.5f, 0.5f, 0.5f}, carrier);

    struct Case
    {
        const char* Name;
        uint32_t LayerMask;
        bool IncludeTriggers;
        Names Expected;
    };

    // Far, Square, ShiftedAway, Dumbbell and Carried are absent from every list: each has its
    // collider's bounds outside the box at this point.
    const Case cases[] = {
        {"everything",
         Physics::ALL_LAYERS,
         true,
         {"Ball", "Inside", "Edge", "Turned", "Coin", "Shifted", "TurnedShift"}},
        {"no triggers", Physics::ALL_LAYERS, false, {"Ball", "Inside", "Edge", "Turned", "Shifted", "TurnedShift"}},
        {"collectibles", Mask({9}), true, {"Coin"}},
        {"collectibles without triggers", Mask({9}), false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(NamesOf(Physics::OverlapBounds(low, high, c.LayerMask, c.IncludeTriggers)), c.Expected);
    }

    // The carried box was far while the steps left it out of Bullet's world; it is seen where it stands once it
    // comes into the box, and no longer once it has gone through.
    s.Run(80); // 32 units: z 8
    // Layer 0 without triggers leaves out the coin on both counts. At z 8 the carried box starts
    // at 7.75, still beyond the box's end at 6.
    EXPECT_EQ(NamesOf(Physics::OverlapBounds(low, high, Mask({0}), false)),
              (Names{"Ball", "Inside", "Edge", "Turned", "Shifted", "TurnedShift"}));
    s.Run(5);                                         // z 6
    carrier->GetTransform().SetPosition({0, 0, -36}); // z 4, moved by game code after the last step
    EXPECT_EQ(NamesOf(Physics::OverlapBounds(low, high, Mask({0}), false)),
              (Names{"Ball", "Inside", "Edge", "Turned", "Shifted", "TurnedShift", "Carried"}));
    // 40 steps take it 16 units on from z 4, well past the near end of the box at z -2.
    s.Run(40); // z -12
    EXPECT_EQ(NamesOf(Physics::OverlapBounds(low, high, Mask({0}), false)),
              (Names{"Ball", "Inside", "Edge", "Turned", "Shifted", "TurnedShift"}));
}
