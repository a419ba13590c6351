/*
 * Plays a nearly empty level and steers with simulated touches, then reads the position of the
 * player's root object. The tests cover how pixels become movement, the limits on both sides,
 * which finger is in charge, and when touches are ignored. The later ones check what is restored
 * between levels and that effects on the rolling ball stay upright. Expected positions follow from
 * 0.005 units a pixel and limits of 0.85 either way.
 */
#include "GameFixture.h"

#include "game/mechanics/NewMover.h"

using namespace Brindlemoss::Casual::SDK;
using Brindlemoss::Casual::Ball::NewMover;

namespace
{

constexpr float FINGER_Y = 300.0f;

// A level with nothing on the track but the finish: steering only.
constexpr const char* OPEN_LEVEL = R"({"target": 1, "length": 120, "pieces": [{"type": "cubes", "z": 100}]})";

class Steering : public GameFixture
{
protected:
    // The tap on the main screen starts the level; steering has no effect before that, so every
    // test begins here.
    GameManager& Start()
    {
        TestLevels::Put("Test60_meadow", OPEN_LEVEL);
        GameManager& game = StartMainScene({"Test60_meadow"});
        H().Tap({270.0f, FINGER_Y});
        EXPECT_FALSE(game.GameOver);
        return game;
    }

    float RootX() { return NewMover::Instance()->GetTransform().Position().x; }
};

} // namespace

TEST_F(Steering, DragMovesTheRootBySensitivityAndStopsExactlyAtTheLimits)
{
    Start();
    // 100 pixels at 0.005 units a pixel.
    H().Drag({270.0f, FINGER_Y}, {370.0f, FINGER_Y}, 10);
    EXPECT_NEAR(RootX(), 0.5f, 1e-4f);
    // Far past the right limit: held exactly on it.
    H().Drag({100.0f, FINGER_Y}, {500.0f, FINGER_Y}, 10);
    EXPECT_FLOAT_EQ(RootX(), 0.85f);
    // Back at once: the first move off the limit counts whole.
    H().Drag({300.0f, FINGER_Y}, {280.0f, FINGER_Y}, 1);
    EXPECT_NEAR(RootX(), 0.75f, 1e-4f);
    H().Drag({400.0f, FINGER_Y}, {0.0f, FINGER_Y}, 4);
    EXPECT_FLOAT_EQ(RootX(), -0.85f);
}

TEST_F(Steering, OnlyTheFirstFingerSteersAndTheSecondTakesOverWhenItLifts)
{
    Start();
    H().TouchDown({270.0f, FINGER_Y}, 1);
    H().Step();
    H().TouchDown({100.0f, FINGER_Y}, 2);
    H().Step();
    // The second finger travels 100 pixels, which would move the root by 0.5 if it steered.
    for (int i = 1; i <= 5; ++i)
    {
        H().TouchMove({100.0f + 20.0f * i, FINGER_Y}, 2);
        H().Step();
    }
    EXPECT_FLOAT_EQ(RootX(), 0.0f) << "a second finger never steers";

    H().TouchUp({270.0f, FINGER_Y}, 1);
    H().Step();
    // The second finger was last at 200, so 40 pixels give 0.2. The distance counts from its own
    // last place, not from where the first finger lifted.
    H().TouchMove({240.0f, FINGER_Y}, 2);
    H().Step();
    EXPECT_NEAR(RootX(), 0.2f, 1e-4f) << "once the first lifts, the second is the first touch";
    H().TouchUp({240.0f, FINGER_Y}, 2);
    H().Step();
}

TEST_F(Steering, NothingSteersWhileNoLevelIsPlayed)
{
    GameManager& game = Start();
    game.LevelCompleted(false, false, 0);
    // 130 pixels would move the root by 0.65 in a running level.
    H().Drag({270.0f, FINGER_Y}, {400.0f, FINGER_Y}, 10);
    EXPECT_FLOAT_EQ(RootX(), 0.0f);
}

TEST_F(Steering, PlayerResetPutsEverythingBackForTheNextLevel)
{
    GameManager& game = Start();
    auto& player = *game.CurrentPlayerController;
    auto* root = NewMover::Instance();
    // From here each value that the next level must find restored is put out of place: position,
    // limits, size, layer and reward tier.
    H().Drag({270.0f, FINGER_Y}, {370.0f, FINGER_Y}, 5);
    root->ChangeLimits(-0.3f, 0.6f);
    player.ScalePlayerSize(0.4f);
    player.GetGameObject().SetLayer(11);
    player.CurrentGamblingReward = GamblingRewardsEnum::Tier4;
    game.LevelCompleted(false, false, 0);
    game.NextLevel(false, false, false);
    // The frames let the ball settle on the new track, which is why its height is checked with a
    // wider tolerance.
    H().Step(30);

    EXPECT_EQ(root->GetTransform().Position(), Engine::Vec3(0.0f));
    EXPECT_EQ(root->GetTransform().LocalScale(), Engine::Vec3(1.0f));
    EXPECT_FLOAT_EQ(root->CurrentLeftLimit, root->DefaultLeftX);
    EXPECT_FLOAT_EQ(root->CurrentRightLimit, root->DefaultRightX);
    const Engine::Vec3 ball = player.GetTransform().Position();
    EXPECT_NEAR(ball.x, 0.0f, 1e-4f) << "the ball is back on its root, even though the root was off-centre";
    EXPECT_NEAR(ball.z, 0.0f, 1e-4f);
    EXPECT_NEAR(ball.y, 0.3f, 0.05f) << "it rests on the new track";
    EXPECT_EQ(player.GetGameObject().Layer(), 0);
    EXPECT_EQ(player.CurrentGamblingReward, GamblingRewardsEnum::Tier0);
    EXPECT_EQ(player.GetCollectiblesCount(), 0);
    EXPECT_FALSE(player.ScaleBoostActivated);
}

TEST_F(Steering, EffectsOnTheBallKeepThePlayerRootsOrientationWhileTheBallRolls)
{
    GameManager& game = Start();
    auto& player = *game.CurrentPlayerController;
    Engine::GameObject* effects = player.GetRootForEnergyVFX();
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(effects->Parent(), game.PlayerRoot.Get()) << "it sits on the ball, which turns";
    // Steering turns the ball about the forward axis; the effects object does not turn with it.
    H().TouchDown({270.0f, FINGER_Y});
    for (int i = 0; i < 30; ++i)
    {
        // Sweeps 54 pixels to the right and jumps back every ten frames, so the ball keeps rolling
        // without reaching a limit.
        H().TouchMove({270.0f + 6.0f * static_cast<float>(i % 10), FINGER_Y});
        H().Step();
    }
    H().TouchUp({270.0f, FINGER_Y});
    const Engine::Quat ball = player.GetTransform().Rotation();
    // Two unit quaternions describe the same orientation when the absolute dot product is 1; the
    // sign is dropped because q and -q are the same rotation.
    EXPECT_LT(std::abs(glm::dot(ball, game.PlayerRoot->GetTransform().Rotation())), 0.999f) << "the ball has turned";
    EXPECT_GT(std::abs(glm::dot(effects->GetTransform().Rotation(), game.PlayerRoot->GetTransform().Rotation())),
              0.99999f);
}
