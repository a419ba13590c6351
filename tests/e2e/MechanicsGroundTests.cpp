// The ball on the level's ground: it stays on it wherever it is steered, and a ball that leaves it anyway loses
// the level instead of riding on forever.
#include "MechanicsFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/platform/Log.h"

#include "game/services/AutoPlayer.h"

using Brindlemoss::Services::AutoPlayer;

namespace
{

// Level14's length and pace with nothing on the track: the ball never gains a cube.
constexpr const char* BARE_LEVEL =
    R"({"preset": "Preset_6", "target": 115, "length": 145, "speed": 7.5, "pieces": []})";

class BallOnGround : public MechanicsFixture
{
protected:
    float BallY() { return Player().GetTransform().Position().y; }

    float RootX() { return Root().GetTransform().Position().x; }
};

} // namespace

TEST_F(BallOnGround, BallWithoutCubesSteeredAcrossEveryLaneRidesTheWholeLevelOnTheGround)
{
    StartLevels({{"Test92_forest", BARE_LEVEL}});
    TapToStart();
    // Settled on the ground after its drop at the start.
    H().StepSeconds(1.0f);
    ASSERT_FALSE(Game().GameOver);
    const float resting = PlayerController::BALL_SCALE * BallSphere().Radius();
    ASSERT_NEAR(BallY(), resting, 0.01f);

    // One finger sweeps the ball from limit to limit and back, for the whole level, turning it as it goes.
    const float left = Game().PlayerRoot->GetComponent<Brindlemoss::Casual::Ball::NewMover>()->DefaultLeftX;
    const float right = -left;
    Engine::Vec2 finger = SCREEN_CENTRE;
    H().TouchDown(finger);
    H().Step();
    float direction = 1.0f;
    float lowest = BallY();
    float leftmost = 0.0f;
    float rightmost = 0.0f;
    int sweeps = 0;
    const bool ended = H().StepUntil(
        [&] {
            if ((direction > 0.0f && RootX() >= right) || (direction < 0.0f && RootX() <= left))
            {
                direction = -direction;
                ++sweeps;
            }
            finger.x += 3.0f * direction;
            H().TouchMove(finger);
            lowest = std::min(lowest, BallY());
            leftmost = std::min(leftmost, RootX());
            rightmost = std::max(rightmost, RootX());
            return Game().GameOver;
        },
        40.0f);
    H().TouchUp(finger);

    ASSERT_TRUE(ended);
    EXPECT_GE(sweeps, 6) << "every lane was ridden several times";
    EXPECT_FLOAT_EQ(leftmost, left);
    EXPECT_FLOAT_EQ(rightmost, right);
    EXPECT_GT(lowest, resting - 0.02f) << "the ball sank into the ground";
    EXPECT_EQ(Game().LastCompletionReason, 1) << "the level ended at the gate, short of cubes";
    EXPECT_EQ(Player().GetCollectiblesCount(), 0);
}

TEST_F(BallOnGround, BallThatLeavesTheGroundLosesTheLevelAndTheBuiltInPlayerGoesOn)
{
    StartLevels({{"Test93_forest", BARE_LEVEL}});
    auto* player = H().World().CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    player->LevelsToPlay = 2;
    std::vector<AutoPlayer::LevelResult> results;
    player->OnLevel = [&](const AutoPlayer::LevelResult& r) {
        results.push_back(r);
    };
    ASSERT_TRUE(H().StepUntil([&] { return Game().LevelStarted; }, 5.0f));
    H().StepSeconds(2.0f);

    // The ground gives way under the ball, as if it had slipped through: nothing on the track can end the level.
    Engine::LogCapture log;
    Game().CurrentLevelGO->Find("Track/Ground")->GetComponent<Engine::BoxCollider>()->SetEnabled(false);
    float lowestWhileRunning = BallY();
    ASSERT_TRUE(H().StepUntil(
        [&] {
            if (Game().LevelStarted)
            {
                lowestWhileRunning = std::min(lowestWhileRunning, BallY());
            }
            return !results.empty();
        },
        5.0f))
        << "the level never ended";
    EXPECT_FALSE(results[0].Won);
    EXPECT_EQ(results[0].Reason, 2) << "lost as through an end trigger";
    EXPECT_EQ(Game().LastCompletionReason, 2);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "the ball fell"), 1) << log.Joined();
    EXPECT_LT(lowestWhileRunning, -2.5f) << "not before it had really left the track";
    EXPECT_GT(lowestWhileRunning, -3.5f) << "as soon as it had";

    // The retry is a fresh level with its ground: the built-in player plays it to the gate.
    ASSERT_TRUE(H().StepUntil([&] { return results.size() == 2; }, 40.0f));
    EXPECT_EQ(results[1].Reason, 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "the ball fell"), 1);
}
