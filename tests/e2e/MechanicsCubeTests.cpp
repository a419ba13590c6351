/*
 * Checks how cubes get onto the ball and what their number changes. One test plays a column of
 * cubes and lets physics collect them; the others hand cubes straight to AttachCollectible, so
 * that exact counts such as 50, 100 or 501 can be reached without a track full of pieces. The
 * holder keeps the running count, the attached bodies and the sphere's growth, while the root
 * object carries the scale.
 */
#include "MechanicsFixture.h"

namespace
{

// A column of cubes starting just ahead of the ball, then a long empty stretch.
std::string CubeColumn(int cubes, int target)
{
    // Places the middle of the column so that its first cube is always at z 1. For 8 cubes the
    // centre is 1 + 7 * 0.2 / 2 = 1.7, and they lie from 1.0 to 2.4.
    const float centre = 1.0f + static_cast<float>(cubes - 1) * 0.2f / 2.0f;
    return R"({"preset": "Default", "target": )" + std::to_string(target) +
           R"(, "length": 40, "pieces": [{"type": "cubes", "z": )" + std::to_string(centre) + R"(, "rows": )" +
           std::to_string(cubes) + R"(, "columns": 1, "spacing": 0.2}]})";
}

// A long track with nothing on it, for cubes handed to the ball directly.
constexpr const char* EMPTY_LEVEL = R"({"preset": "Default", "target": 600, "length": 60, "pieces": []})";

class CubeCollection : public MechanicsFixture
{};

} // namespace

TEST_F(CubeCollection, BallPicksCubesUpThroughPhysicsAndTheyStickWhereTheyTouched)
{
    StartLevels({{"Test20_meadow", CubeColumn(8, 8)}});
    TapToStart();
    ASSERT_TRUE(H().StepUntil([&] { return Holder().CurrentCollectible == 8; }, 3.0f));
    H().Step();

    EXPECT_TRUE(Level().LevelPassed) << "the eighth cube reaches the target";
    EXPECT_EQ(Game().CurrentScore, 8);
    ASSERT_EQ(Holder().GetGameObject().ChildCount(), 8u);
    const Engine::Vec3 ball = Player().GetTransform().Position();
    // The sphere's radius is in local units, so it is scaled to world size first; 0.12 is the
    // allowance for the cube itself.
    const float reach = BallSphere().Radius() * Player().GetTransform().LossyScale().x + 0.12f;
    for (size_t i = 0; i < Holder().GetGameObject().ChildCount(); ++i)
    {
        Engine::GameObject& cube = Holder().GetGameObject().Child(i);
        EXPECT_EQ(cube.Name().rfind("Cube", 0), 0u) << cube.Name();
        EXPECT_LE(glm::length(cube.GetTransform().Position() - ball), reach) << "a cube rides on the ball's surface";
        EXPECT_FALSE(cube.GetComponent<Engine::Collider>()->Enabled()) << "an attached cube no longer triggers";
    }
}

TEST_F(CubeCollection, CountsPulseTheRootEveryFiftiethAndGrowTheSphereEveryFifth)
{
    StartLevels({{"Test21_meadow", EMPTY_LEVEL}});
    TapToStart();
    const float defaultRadius = BallSphere().Radius();
    const float step = Holder().RadiusScalingAppendix;
    int pulses = 0;
    for (int n = 1; n <= 100; ++n)
    {
        SCOPED_TRACE(n);
        const float rootBefore = Root().GetTransform().LocalScale().x;
        Player().AttachCollectible(NewCube());
        const float rootAfter = Root().GetTransform().LocalScale().x;
        if (n % 50 == 0)
        {
            EXPECT_NEAR(rootAfter - rootBefore, Game().ScalePlayerSizeModifier, 1e-5f);
            ++pulses;
        }
        else
        {
            EXPECT_EQ(rootAfter, rootBefore);
        }
        // The division is between integers, so the radius changes in steps: 49 cubes give 9 steps
        // and 50 give 10.
        EXPECT_NEAR(BallSphere().Radius(), defaultRadius + static_cast<float>(n / 5) * step, 1e-5f);
    }
    EXPECT_EQ(pulses, 2);
    EXPECT_EQ(Pulses("grow"), 2);
    EXPECT_EQ(Holder().CurrentCollectible, 100);
    EXPECT_EQ(Player().GetRealCollectiblesCount(), 100);
    EXPECT_EQ(Game().CurrentScore, 100);

    // Once the grown root has been seen, a new cube takes the root's scale: a cube a little bigger, not a giant one.
    H().Step();
    // The flag is set during a step and not by AttachCollectible, so one has to pass before the
    // next cube is attached.
    ASSERT_TRUE(Player().ScaleBoostActivated);
    const float rootScale = Root().GetTransform().LocalScale().x;
    Engine::GameObject* cube = NewCube();
    Player().AttachCollectible(cube);
    EXPECT_NEAR(cube->Find("Model")->GetTransform().LossyScale().x, 0.12f * rootScale, 1e-4f);
}

TEST_F(CubeCollection, FiveHundredFirstCubeRemovesTheFirstWhileTheCountGoesOn)
{
    StartLevels({{"Test22_meadow", EMPTY_LEVEL}});
    // Handles show which cubes were destroyed, where raw pointers would dangle.
    std::vector<Engine::Handle<Engine::GameObject>> cubes;
    for (int n = 0; n < 501; ++n)
    {
        cubes.emplace_back(NewCube());
        Player().AttachCollectible(cubes.back().Get());
    }
    H().Step();
    EXPECT_FALSE(cubes.front()) << "the oldest cube is gone";
    EXPECT_TRUE(cubes[1]) << "the 500 newest stay";
    EXPECT_TRUE(cubes.back());
    // The count and the attached cubes part here: 501 collected, but 500 bodies and children kept.
    EXPECT_EQ(Holder().CurrentCollectible, 501);
    EXPECT_EQ(Holder().CollectiblesRbs.size(), 500u);
    EXPECT_EQ(Holder().GetGameObject().ChildCount(), 500u);
}
