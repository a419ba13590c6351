/*
 * Checks that a RotationConstraint replaces the rotation a child would inherit from its parent,
 * and that several sources blend by weight. The tests set transforms and sources, run a frame so
 * that the constraint can act, and then compare world rotations by the angle between them. Turning
 * the parent just before a frame is what separates a constrained child from one that merely
 * follows.
 */
#include "engine/animation/RotationConstraint.h"

#include "AnimationTestSupport.h"

#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

using namespace Engine;
using RotationConstraints = AnimationTesting::AnimationWorld;

namespace
{

// q and -q are the same rotation, hence the abs; min keeps a dot product rounded just above 1 from
// making acos return NaN. A dot of 0.7071 gives 2 * 45 = 90 degrees.
float AngleBetween(Quat a, Quat b)
{
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

} // namespace

TEST_F(RotationConstraints, ChildKeepsItsSourcesOrientationWhileItsParentSpins)
{
    GameObject* root = _world.CreateObject("Root");
    GameObject* ball = _world.CreateObject("Ball", root);
    GameObject* effects = _world.CreateObject("Effects", ball);
    auto* constraint = effects->AddComponent<RotationConstraint>();
    root->GetTransform().SetRotation(QuatFromEuler({0.0f, 30.0f, 0.0f}));

    // Before it is active, or with no source, the child spins with the ball.
    constraint->SetSources({ConstraintSource{Handle<GameObject>(root), 1.0f}});
    ball->GetTransform().Rotate(VEC3_FORWARD, 50.0f, Space::World);
    _world.Frame(0.02f);
    EXPECT_GT(AngleBetween(effects->GetTransform().Rotation(), root->GetTransform().Rotation()), 45.0f);

    constraint->ConstraintActive = true;
    for (int i = 0; i < 10; ++i)
    {
        // Ten turns of 17 degrees add up to 170, so a constraint that lagged or corrected only
        // part of the way would soon leave the 0.1 degree limit.
        ball->GetTransform().Rotate(VEC3_FORWARD, 17.0f, Space::World);
        _world.Frame(0.02f);
        EXPECT_LT(AngleBetween(effects->GetTransform().Rotation(), root->GetTransform().Rotation()), 0.1f);
    }

    // A source that is gone leaves the rotation where it was.
    const Quat held = effects->GetTransform().Rotation();
    constraint->SetSources({ConstraintSource{Handle<GameObject>(), 1.0f}});
    ball->GetTransform().Rotate(VEC3_FORWARD, 40.0f, Space::World);
    // Taken after the turn but before the frame: the frame must leave this rotation alone, while
    // its distance from held proves that the turn reached the child.
    Quat spun = effects->GetTransform().Rotation();
    _world.Frame(0.02f);
    EXPECT_LT(AngleBetween(effects->GetTransform().Rotation(), spun), 0.1f);
    EXPECT_GT(AngleBetween(held, spun), 30.0f);
}

TEST_F(RotationConstraints, WeightedSourcesBlendInProportion)
{
    struct Case
    {
        float WeightA;
        float WeightB;
        // Degrees about Y, 90 * WeightB / (WeightA + WeightB): 3 : 1 gives 90 / 4 = 22.5.
        float ExpectedYaw;
    };

    // A faces 0 degrees about Y, B 90 degrees.
    const Case cases[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 90.0f}, {1.0f, 1.0f, 45.0f}, {3.0f, 1.0f, 22.5f}};
    GameObject* a = _world.CreateObject("A");
    GameObject* b = _world.CreateObject("B");
    b->GetTransform().SetRotation(QuatFromEuler({0.0f, 90.0f, 0.0f}));
    GameObject* follower = _world.CreateObject("Follower");
    auto* constraint = follower->AddComponent<RotationConstraint>();
    constraint->ConstraintActive = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.WeightA << " : " << c.WeightB);
        constraint->SetSources(
            {ConstraintSource{Handle<GameObject>(a), c.WeightA}, ConstraintSource{Handle<GameObject>(b), c.WeightB}});
        _world.Frame(0.02f);
        EXPECT_LT(AngleBetween(follower->GetTransform().Rotation(), QuatFromEuler({0.0f, c.ExpectedYaw, 0.0f})), 0.1f);
    }
}
