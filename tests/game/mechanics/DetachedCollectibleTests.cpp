// A shed cube gives up its physics only once it can no longer matter: out of view and lying still on the
// track, or fallen far below it. A bare world has no camera, so the line along Z stands for the view's edge. A
// world that is never drawn lets every shed cube go at once.
#include "game/mechanics/DetachedCollectible.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include "game/core/GameComponents.h"

#include <gtest/gtest.h>

using Brindlemoss::Casual::Ball::DetachedCollectible;

namespace
{

constexpr float FRAME = 1.0f / 60.0f;

class ShedCube : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        // A floor along Z whose top is at y = 0, and a gap beside it for cubes to fall through.
        Engine::GameObject* floor = world.CreateObject("Track");
        floor->GetTransform().SetPosition({0.0f, -0.25f, 0.0f});
        floor->AddComponent<Engine::BoxCollider>()->SetSize({4.0f, 0.5f, 60.0f});
    }

    // A shed cube as the game leaves it: a solid body with the component, at rest or thrown.
    DetachedCollectible& Shed(Engine::Vec3 at, Engine::Vec3 velocity = Engine::Vec3(0.0f))
    {
        Engine::GameObject* cube = world.CreateObject("Cube");
        cube->GetTransform().SetPosition(at);
        cube->AddComponent<Engine::BoxCollider>()->SetSize(Engine::Vec3(0.12f));
        auto* body = cube->AddComponent<Engine::Rigidbody>();
        body->SetMass(0.05f);
        body->SetVelocity(velocity);
        return *cube->AddComponent<DetachedCollectible>();
    }

    bool HasPhysics(const DetachedCollectible& shed) const
    {
        return shed.GetGameObject().GetComponent<Engine::Rigidbody>() != nullptr &&
               shed.GetGameObject().GetComponent<Engine::Collider>() != nullptr;
    }

    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += FRAME)
        {
            world.Frame(FRAME);
        }
    }

    Engine::Runtime world;
};

TEST_F(ShedCube, OnlyACubeLyingStillOutOfViewOrFallenFarBelowGivesUpItsPhysics)
{
    const float beyond = DetachedCollectible::DEFAULT_CUTOFF_Z - 2.0f;
    const float inView = DetachedCollectible::DEFAULT_CUTOFF_Z + 4.0f;
    DetachedCollectible& lyingInView = Shed({0.0f, 0.06f, inView});
    DetachedCollectible& lyingOutOfView = Shed({0.0f, 0.06f, beyond});
    DetachedCollectible& droppedOutOfView = Shed({0.5f, 2.0f, beyond});
    DetachedCollectible& thrownOff = Shed({1.5f, 0.3f, beyond}, {6.0f, 2.0f, 0.0f});
    Run(0.1f);
    EXPECT_TRUE(HasPhysics(lyingInView));
    EXPECT_FALSE(HasPhysics(lyingOutOfView));
    EXPECT_TRUE(lyingOutOfView.PhysicsReleased());
    // Still in the air: frozen now, it would hang there.
    EXPECT_TRUE(HasPhysics(droppedOutOfView));
    EXPECT_TRUE(HasPhysics(thrownOff));

    Run(1.5f);
    // The dropped cube has landed and lies still: released where it lies, on the track.
    EXPECT_TRUE(droppedOutOfView.PhysicsReleased());
    EXPECT_NEAR(droppedOutOfView.GetTransform().Position().y, 0.06f, 0.05f);
    // The thrown one went over the edge and keeps falling until it is far below.
    EXPECT_FALSE(thrownOff.PhysicsReleased());
    EXPECT_LT(thrownOff.GetTransform().Position().y, 0.0f);
    Run(2.0f);
    EXPECT_TRUE(thrownOff.PhysicsReleased());
    EXPECT_LT(thrownOff.GetTransform().Position().y, DetachedCollectible::BELOW_TRACK_Y);
    // In view, a cube keeps its physics however still it lies.
    EXPECT_TRUE(HasPhysics(lyingInView));
    EXPECT_FALSE(lyingInView.PhysicsReleased());
}

TEST(UnseenWorldShedCube, GivesUpItsPhysicsAtOnceWhereverItIs)
{
    Brindlemoss::RegisterGameComponents();
    Engine::RuntimeOptions options;
    options.Unseen = true;
    Engine::Runtime world(options);
    Engine::GameObject* cube = world.CreateObject("Cube");
    cube->GetTransform().SetPosition({0.0f, 2.0f, 5.0f});
    cube->AddComponent<Engine::BoxCollider>()->SetSize(Engine::Vec3(0.12f));
    cube->AddComponent<Engine::Rigidbody>();
    auto* shed = cube->AddComponent<DetachedCollectible>();
    EXPECT_TRUE(shed->PhysicsReleased());
    for (int i = 0; i < 30; ++i)
    {
        world.Frame(FRAME);
    }
    EXPECT_EQ(cube->GetComponent<Engine::Rigidbody>(), nullptr);
    EXPECT_EQ(cube->GetComponent<Engine::Collider>(), nullptr);
    // Never stepped: it stays where it came off, in the air, as nothing will ever see it there.
    EXPECT_FLOAT_EQ(cube->GetTransform().Position().y, 2.0f);
}

} // namespace
