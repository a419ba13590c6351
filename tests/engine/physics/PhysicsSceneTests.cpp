/*
 * Checks that physics components take their fields from scene text and that a simulation repeats
 * exactly. The first test parses and builds a small scene, reads every component back, then steps
 * the world to see that the values also act on the bodies. The second runs the same crowded
 * scenario twice from one seed, with an unrelated scene in between, and compares the final poses
 * and the trigger log. A run with another seed shows that the comparison can tell outcomes apart.
 */
#include "PhysicsTestScene.h"

#include "engine/host/EngineComponents.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace PhysicsTest;

TEST(PhysicsSceneFiles, ComponentsReadEveryFieldByItsSceneName)
{
    RegisterEngineComponents();
    Runtime world;
    // Created before parsing, so that the check at the end covers errors logged while loading as
    // well as while stepping.
    LogCapture log;
    std::string error;
    auto asset = ParseSceneText(R"({"objects": [
        {"name": "Floor", "position": [0, -1, 0], "components": [
            {"type": "BoxCollider", "size": [6, 2, 6], "center": [0, 0.5, 0], "friction": 0.8, "bounciness": 0.1}]},
        {"name": "Ball", "position": [0, 2, 0], "components": [
            {"type": "SphereCollider", "radius": 0.25, "center": [0, 0, 0]},
            {"type": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 0.2, "useGravity": true,
             "isKinematic": false, "freezePositionX": true, "freezePositionZ": true, "freezeRotationY": true}]},
        {"name": "Coin", "components": [{"type": "SphereCollider", "isTrigger": true}]},
        {"name": "Plain", "components": [{"type": "Rigidbody", "useGravity": false, "isKinematic": true,
             "freezePositionY": true, "freezeRotationX": true, "freezeRotationZ": true}]}
    ]})",
                                "physics.json", &error);
    ASSERT_TRUE(asset) << error;
    std::vector<std::string> errors;
    BuildSceneAsset(*asset, world, &world.ActiveScene(), nullptr, &errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);

    auto* floor = world.Find("Floor")->GetComponent<BoxCollider>();
    EXPECT_EQ(floor->Size(), Vec3(6, 2, 6));
    EXPECT_EQ(floor->Center(), Vec3(0, 0.5f, 0));
    EXPECT_FLOAT_EQ(floor->Friction(), 0.8f);
    EXPECT_FLOAT_EQ(floor->Bounciness(), 0.1f);
    EXPECT_FALSE(floor->IsTrigger());

    auto* ball = world.Find("Ball")->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(ball->Mass(), 3.0f);
    EXPECT_FLOAT_EQ(ball->Drag(), 0.5f);
    EXPECT_FLOAT_EQ(ball->AngularDrag(), 0.2f);
    EXPECT_TRUE(ball->UseGravity());
    EXPECT_FALSE(ball->IsKinematic());
    using C = RigidbodyConstraints;
    // Ball and Plain between them freeze all six axes, each on one body only, so a field name tied
    // to the wrong flag fails on at least one of them.
    EXPECT_EQ(ball->Constraints(), C::FreezePositionX | C::FreezePositionZ | C::FreezeRotationY);
    EXPECT_FLOAT_EQ(world.Find("Ball")->GetComponent<SphereCollider>()->Radius(), 0.25f);

    auto* coin = world.Find("Coin")->GetComponent<SphereCollider>();
    EXPECT_TRUE(coin->IsTrigger());
    EXPECT_FLOAT_EQ(coin->Radius(), 0.5f) << "a field left out keeps its creation default";
    EXPECT_FLOAT_EQ(coin->Friction(), 0.5f);

    auto* plain = world.Find("Plain")->GetComponent<Rigidbody>();
    EXPECT_TRUE(plain->IsKinematic());
    EXPECT_FALSE(plain->UseGravity());
    EXPECT_EQ(plain->Constraints(), C::FreezePositionY | C::FreezeRotationX | C::FreezeRotationZ);

    // The floor's top is at -1 + 0.5 + 1 = 0.5; the ball lands on it with the file's radius.
    for (int i = 0; i < 100; ++i)
    {
        world.Frame(STEP);
    }
    // 0.5 + 0.25 = 0.75; with the default radius of 0.5 the ball would come to rest at 1.0.
    EXPECT_NEAR(world.Find("Ball")->GetTransform().Position().y, 0.75f, 0.02f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Joined();
}

namespace
{

// Small xorshift so that both runs draw the same numbers in the same order.
struct XorShift
{
    // Must not start at 0: shifts and xors turn 0 into 0 again, and each draw would be 0.
    uint32_t State;

    // Returns a value in [0, 1). Dropping the low 8 bits leaves 24, which a float holds exactly,
    // so the largest result is (2^24 - 1) / 2^24 and never rounds up to 1.
    float Next01()
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return static_cast<float>(State >> 8) / static_cast<float>(1u << 24);
    }
};

struct Outcome
{
    // Seven floats for each cube in the order of creation: position x, y, z, then rotation w, x,
    // y, z. 120 cubes give 840 values.
    std::vector<float> Poses;
    std::vector<std::string> Triggers;
};

// Cubes shed onto a moving track with collectibles on it, under a ball frozen in X and Z.
Outcome RunShedScenario(uint32_t seed)
{
    PhysicsScene s;
    Outcome out;
    // Spans z -10 to 90. In 150 frames of 0.02 s it moves 36 units back, to -46 to 54, so there is
    // still track under the ball at z = 0 when the run ends.
    GameObject* track = s.Box("Track", {0, -0.25f, 40}, {4, 0.5f, 100});
    track->AddComponent<Mover>(Vec3(0, 0, -12));
    for (int i = 0; i < 40; ++i)
    {
        // i % 3 - 1 runs through -1, 0 and 1, which lays the coins in three lanes at x -0.8, 0 and
        // 0.8.
        GameObject* coin =
            s.Box("Coin" + std::to_string(i), {(i % 3 - 1) * 0.8f, 0.4f, 2.0f + i * 0.7f}, {0.3f, 0.3f, 0.3f}, track);
        coin->GetComponent<BoxCollider>()->SetIsTrigger(true);
        coin->AddComponent<TriggerLog>(out.Triggers);
    }
    Rigidbody* ball = s.Ball("Ball", {0, 0.5f, 0});
    ball->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);
    XorShift random{seed};
    std::vector<GameObject*> cubes;
    for (int frame = 0; frame < 150; ++frame)
    {
        // Three cubes a frame reach 120 after 40 frames; the other 110 frames only let them tumble
        // and drift.
        if (cubes.size() < 120)
        {
            for (int k = 0; k < 3; ++k)
            {
                // x and z fall in -0.6 to 0.6 and y in 0.2 to 0.8 around the ball's centre, so
                // cubes can start out overlapping the ball or each other and the solver has to
                // push them apart.
                const Vec3 offset(random.Next01() * 1.2f - 0.6f, 0.2f + random.Next01() * 0.6f,
                                  random.Next01() * 1.2f - 0.6f);
                GameObject* cube = s.Box("Cube", ball->GetTransform().Position() + offset, Vec3(0.12f));
                cube->AddComponent<Rigidbody>()->SetMass(0.05f);
                cubes.push_back(cube);
            }
        }
        s.Run(1);
    }
    for (GameObject* cube : cubes)
    {
        const Vec3 p = cube->GetTransform().Position();
        const Quat q = cube->GetTransform().Rotation();
        out.Poses.insert(out.Poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
}

} // namespace

TEST(PhysicsDeterminism, SameInputsGiveTheSameStepsBitForBit)
{
    const Outcome first = RunShedScenario(12345);
    // Other objects come and go in between, so that the second run gets other handles and heap addresses.
    {
        PhysicsScene noise;
        for (int i = 0; i < 50; ++i)
        {
            noise.Ball("Noise", {float(i), 0, 0});
        }
        noise.Run(3);
    }
    const Outcome second = RunShedScenario(12345);
    // Has to stop the test on a mismatch, because memcmp below reads as many bytes from the second
    // run as the first one has.
    ASSERT_EQ(first.Poses.size(), second.Poses.size());
    EXPECT_EQ(std::memcmp(first.Poses.data(), second.Poses.data(), first.Poses.size() * sizeof(float)), 0);
    EXPECT_EQ(first.Triggers, second.Triggers);
    // Two empty logs would also be equal, so this makes sure that the comparison above had
    // something to compare.
    EXPECT_FALSE(first.Triggers.empty());
    // Another seed must change the poses; otherwise equal results would say nothing about
    // repeatability.
    EXPECT_NE(RunShedScenario(999).Poses, first.Poses);
}
