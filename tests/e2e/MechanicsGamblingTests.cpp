/*
 * Tests the run behind an opened gate, where the ball loses its cubes at a steady rate, the track
 * slows to a halt and the zone entered last sets the coins paid. Holder() sheds the cubes,
 * SlowingStarted marks the moment they are gone, and GameOver follows once the track has stopped.
 * Some tests let the ball roll through the real gate and zones; others attach cubes and enter
 * zones by hand to control the order. Tests that follow the run frame by frame set a frame of a
 * thirtieth of a second, because their expected numbers depend on it.
 */
#include "MechanicsFixture.h"

#include "engine/physics/BoxCollider.h"

#include "game/core/CameraController.h"
#include "game/mechanics/DetachedCollectible.h"
#include "game/mechanics/GamblingRewardTrigger.h"

#include <cmath>

using Brindlemoss::Casual::Ball::DetachedCollectible;
using Brindlemoss::Casual::Ball::GamblingRewardTrigger;
using Brindlemoss::Casual::SDK::GamblingRewardsEnum;

namespace
{

class GamblingRun : public MechanicsFixture
{
protected:
    // Searches the current level on each call, so it finds the right zone after a rebuild. A
    // reference kept from before ReplaceLevel or NextLevel belongs to the old level.
    Engine::GameObject& Zone(const std::string& name)
    {
        Engine::GameObject* zone = Game().CurrentLevelGO->Find("GamblingChunk_Default/Zones/" + name);
        EXPECT_NE(zone, nullptr) << name;
        return *zone;
    }

    // The ball entering a zone's trigger volume.
    void Enter(const std::string& zone)
    {
        // Calls the handler directly with the ball's own sphere, so a zone counts as entered
        // without the ball being moved there.
        Zone(zone).GetComponent<GamblingRewardTrigger>()->OnTriggerEnter(BallSphere());
    }
};

// Cubes in a column that starts just ahead of the ball; the target is all of them, the gate soon after.
std::string GamblingLevel(int cubes, float length = 20.0f)
{
    // The piece is placed by its middle, so the centre moves back as the column grows and the
    // first cube stays at 1. For 42 cubes it is 1 + 41 * 0.15 / 2 = 4.075, which puts the last
    // cube at 7.15.
    const float centre = 1.0f + static_cast<float>(cubes - 1) * 0.15f / 2.0f;
    return R"({"preset": "Default", "target": )" + std::to_string(cubes) + R"(, "length": )" + std::to_string(length) +
           R"(, "pieces": [{"type": "cubes", "z": )" + std::to_string(centre) + R"(, "rows": )" +
           std::to_string(cubes) + R"(, "columns": 1, "spacing": 0.15}]})";
}

} // namespace

TEST_F(GamblingRun, ShedsFiveCubesAFrameAtThirtyFramesASecondAndEndsWhenFewerThanFiveAreLeft)
{
    StartLevels({{"Test40_meadow", GamblingLevel(42)}}, 1.0f / 30.0f);
    TapToStart();
    ASSERT_TRUE(H().StepUntil([&] { return Holder().GamblingStarted; }, 8.0f)) << "the ball enters the first zone";
    EXPECT_EQ(Holder().CurrentCollectible, 42);
    // One cube per 1/150 second makes five cubes in a frame of 1/30 second. Another frame length
    // would change the whole sequence expected below.
    EXPECT_FLOAT_EQ(Holder().CubesForRemoveCounter, 1.0f / 150.0f) << "42 real cubes of 406: the 80 % rate";
    EXPECT_EQ(Player().GetGameObject().Layer(), 11);
    EXPECT_FALSE(Game().Gui->ScoreShown());

    // Each frame after the first zone takes five cubes; the frame that finds two left drops both and ends the run.
    std::vector<size_t> left{Holder().GetGameObject().ChildCount()};
    // The ball's height is followed through the run, because cubes that turn into solid bodies
    // right beside it could push it.
    float lowest = Player().GetTransform().Position().y;
    float highest = lowest;
    // The limit of 20 entries ends the loop if the run should never stop by itself.
    while (Holder().GamblingStarted && left.size() < 20)
    {
        H().Step();
        left.push_back(Holder().GetGameObject().ChildCount());
        lowest = std::min(lowest, Player().GetTransform().Position().y);
        highest = std::max(highest, Player().GetTransform().Position().y);
    }
    EXPECT_LT(highest - lowest, 0.02f) << "the cubes leaving the ball do not knock it about";
    // The first entry is already 37, because the frame that enters the zone sheds five cubes too.
    // Seven more frames lead down to 2, which is fewer than five, so the next frame drops both.
    const std::vector<size_t> expected{37, 32, 27, 22, 17, 12, 7, 2, 0};
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(Level().SlowingStarted) << "the run ends in the frame the last cubes drop";
    EXPECT_EQ(Holder().CurrentCollectible, 42) << "shedding never lowers the count";
    int shed = 0;
    // Shed cubes hang directly under the level object, so its direct children are enough to
    // search. The DetachedCollectible component tells them apart from the rest of the level.
    for (size_t i = 0; i < Game().CurrentLevelGO->ChildCount(); ++i)
    {
        Engine::GameObject& child = Game().CurrentLevelGO->Child(i);
        if (child.GetComponent<DetachedCollectible>())
        {
            ++shed;
            EXPECT_EQ(child.Layer(), 12);
            EXPECT_FALSE(child.GetComponent<Engine::Collider>()->IsTrigger());
            EXPECT_NE(child.GetComponent<Engine::Rigidbody>(), nullptr);
        }
    }
    EXPECT_EQ(shed, 42) << "every cube dropped onto the track";
}

TEST_F(GamblingRun, TrackSlowsToAHaltThenPaysTheLastZoneTheBallEntered)
{
    StartLevels({{"Test41_meadow", GamblingLevel(60)}}, 1.0f / 30.0f);
    const int coinsBefore = Game().CoinsCount;
    TapToStart();
    ASSERT_TRUE(H().StepUntil([&] { return Level().SlowingStarted; }, 10.0f));
    float lastSpeed = Track().Speed();
    while (Level().SlowingStarted)
    {
        // Checked before the step, while the track is known to be slowing. The step that clears
        // SlowingStarted is also the one that may end the game.
        EXPECT_FALSE(Game().GameOver) << "no win while the track still moves";
        H().Step();
        EXPECT_LE(Track().Speed(), lastSpeed);
        lastSpeed = Track().Speed();
    }
    EXPECT_LE(lastSpeed, 0.05f);
    EXPECT_TRUE(Game().GameOver);
    EXPECT_FALSE(Game().LastCompletionFailed);
    EXPECT_EQ(Game().LastCompletionReason, 0);

    // Independently of the game's bookkeeping: the zone whose front edge the ball's sphere passed last.
    const float ballFront =
        Player().GetTransform().Position().z + BallSphere().Radius() * Player().GetTransform().LossyScale().x;
    // The loop keeps the zone with the farthest front edge that the ball has reached. With edges
    // at 10, 14 and 18 and the ball's front at 15, it keeps the one at 14. The very low starting
    // value lets the first reached zone win its comparison.
    std::string reached;
    float reachedStart = -1e9f;
    for (const char* name : {"Tier0", "Tier1", "Tier2", "Tier3", "Tier4", "Tier5", "Jackpot"})
    {
        Engine::GameObject& zone = Zone(name);
        // The position is taken as the middle of the zone, so half the box's length leads back to
        // its front edge.
        const float start =
            zone.GetTransform().Position().z - zone.GetComponent<Engine::BoxCollider>()->Size().z / 2.0f;
        if (start <= ballFront && start > reachedStart)
        {
            reached = name;
            reachedStart = start;
        }
    }
    ASSERT_FALSE(reached.empty());
    const GamblingRewardTrigger& zone = *Zone(reached).GetComponent<GamblingRewardTrigger>();
    EXPECT_EQ(Player().CurrentGamblingReward, zone.Reward) << reached;
    EXPECT_TRUE(zone.Effect->ActiveSelf()) << "the paid zone lights up";
    EXPECT_TRUE(Particle("Firework on"));
    // The enum's numeric value is the amount in coins.
    const int reward = static_cast<int>(zone.Reward);
    // A reward of 0 would meet this condition at once, so the check after it is needed to prove
    // that coins were really paid.
    ASSERT_TRUE(H().StepUntil([&] { return Game().CoinsCount == coinsBefore + reward; }, 5.0f));
    EXPECT_GT(reward, 0) << "60 cubes carry the ball past the first zone";
}

TEST_F(GamblingRun, PaysTheLastZoneEnteredWithJackpotAtFiftyAndTierZeroStillAWin)
{
    struct Case
    {
        const char* Name;
        std::vector<std::string> Before; // zones entered while the ball sheds its cubes
        std::vector<std::string> After;  // zones entered once the cubes are gone, before the track stops
        int Coins;
    };

    // The order decides, not the height: Tier4 followed by Tier2 pays 5. The last case shows that
    // a zone entered while the track is slowing still replaces the earlier one.
    const Case cases[] = {
        {"first zone only", {"Tier0"}, {}, 0},
        {"a higher zone", {"Tier0", "Tier1", "Tier5"}, {}, 30},
        {"a lower zone last", {"Tier4", "Tier2"}, {}, 5},
        {"jackpot", {"Tier5", "Jackpot"}, {}, 50},
        {"a zone after the cubes are gone", {"Tier1"}, {"Tier3"}, 10},
    };
    StartLevels({{"Test42_meadow", GamblingLevel(10, 40.0f)}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ReplaceLevel("Test42_meadow", GamblingLevel(10, 40.0f));
        TapToStart();
        // Ten cubes put on by hand let the run begin right away, without waiting for the column or
        // the gate.
        for (int i = 0; i < 10; ++i)
        {
            Player().AttachCollectible(NewCube());
        }
        const int coinsBefore = Game().CoinsCount;
        for (const std::string& zone : c.Before)
        {
            Enter(zone);
        }
        // This moment divides the two lists: the Before zones are entered while cubes are still on
        // the ball, the After zones once they are gone.
        ASSERT_TRUE(H().StepUntil([&] { return Level().SlowingStarted; }, 2.0f));
        for (const std::string& zone : c.After)
        {
            Enter(zone);
        }
        EXPECT_FALSE(Game().GameOver);
        ASSERT_TRUE(H().StepUntil([&] { return Game().GameOver; }, 3.0f));
        EXPECT_LE(Track().Speed(), 0.05f) << "paid only once the track has slowed to a halt";
        EXPECT_FALSE(Game().LastCompletionFailed);
        EXPECT_EQ(Game().Gui->LastResult(), 0);
        // The After list may be empty, and then the last zone of Before is the one that pays.
        const std::string& last = c.After.empty() ? c.Before.back() : c.After.back();
        EXPECT_TRUE(Zone(last).GetComponent<GamblingRewardTrigger>()->Effect->ActiveSelf());
        EXPECT_EQ(Game().GetGamblingReward(), c.Coins);
        // Allows 0.05 second per coin and 1.5 seconds besides: 3 seconds for 30 coins, 4 for the
        // jackpot's 50.
        H().StepSeconds(1.0f + 0.05f * static_cast<float>(c.Coins) + 0.5f);
        EXPECT_EQ(Game().CoinsCount, coinsBefore + c.Coins);
        Game().Gui->NextLevel(false);
    }
}

TEST_F(GamblingRun, ShedCubesGiveUpTheirPhysicsOnceBehindTheCamera)
{
    StartLevels({{"Test43_meadow", GamblingLevel(60)}});
    TapToStart();
    ASSERT_TRUE(H().StepUntil([&] { return Level().SlowingStarted; }, 10.0f));
    // While the track still moves, the first shed cubes ride it past the camera.
    H().StepSeconds(0.6f);
    int releasedCount = 0;
    int kept = 0;
    const Engine::Camera& camera = *Game().Camera->GetGameObject().GetComponentInChildren<Engine::Camera>();
    const Engine::Transform& view = camera.GetTransform();
    // Where a point lands on the screen, vertically: below -1 is under the bottom edge.
    auto screenY = [&](Engine::Vec3 p) {
        // Undoing the camera's rotation gives the offset in its own axes, z ahead and y up.
        // Dividing y by z times the tangent of half the field of view scales the screen to -1 to
        // 1: at 90 degrees, a point 4 ahead and 5 below gives -1.25. Points at or behind the near
        // plane have no usable quotient and count as far below the screen.
        const Engine::Vec3 local = glm::inverse(view.Rotation()) * (p - view.Position());
        return local.z <= camera.NearClip ? -1e9f
                                          : local.y / (local.z * std::tan(glm::radians(camera.FieldOfView / 2)));
    };
    for (size_t i = 0; i < Game().CurrentLevelGO->ChildCount(); ++i)
    {
        Engine::GameObject& cube = Game().CurrentLevelGO->Child(i);
        const auto* shed = cube.GetComponent<DetachedCollectible>();
        if (!shed)
        {
            continue;
        }
        const Engine::Vec3 at = cube.GetTransform().Position();
        const bool outOfSight = screenY(at) < -1.0f || at.y < DetachedCollectible::BELOW_TRACK_Y;
        SCOPED_TRACE(at.z);
        // Released cubes must be out of sight, but the reverse is not demanded: a kept cube at or
        // below -0.9 goes unchecked, which leaves room around the bottom edge.
        if (shed->PhysicsReleased())
        {
            EXPECT_TRUE(outOfSight) << "only cubes the camera cannot see give up their physics";
        }
        else if (screenY(at) > -0.9f)
        {
            // Above -0.9 the screen half of outOfSight is already false, so this checks that a
            // kept cube in view has not fallen below BELOW_TRACK_Y.
            EXPECT_FALSE(outOfSight);
        }
        // Body and collider must go together with the flag; a cube that lost only one of them
        // fails here.
        EXPECT_EQ(cube.GetComponent<Engine::Rigidbody>() == nullptr, shed->PhysicsReleased());
        EXPECT_EQ(cube.GetComponent<Engine::Collider>() == nullptr, shed->PhysicsReleased());
        const bool released = shed->PhysicsReleased();
        EXPECT_TRUE(cube.Find("Model")->ActiveInHierarchy()) << "a released cube is still drawn";
        (released ? releasedCount : kept) += 1;
    }
    // Both kinds must occur, otherwise the loop would have tested only one side of the rule.
    EXPECT_GT(releasedCount, 0);
    EXPECT_GT(kept, 0);
}

TEST_F(GamblingRun, SphereShrinksBackToItsDefaultRadiusAndSnapsTheLastTenth)
{
    StartLevels({{"Test44_meadow", R"({"preset": "Default", "target": 5, "length": 40, "pieces": []})"}}, 1.0f / 30.0f);
    TapToStart();
    const float d = Holder().DefaultParentSphereRaduis;
    ASSERT_GT(d, 0.0f);
    BallSphere().SetRadius(d + 0.3f);
    Player().AttachCollectible(NewCube());
    Holder().StartGambling(10.0f); // no removal for a while: only the shrink runs
    // Read after the cube is attached, so a change which that made to the radius is part of the
    // starting value.
    float expected = BallSphere().Radius();
    for (int frame = 0; frame < 100 && expected > d; ++frame)
    {
        // A rate of 2.5 per second closes one twelfth of the gap in a frame of 1/30 second. From a
        // gap of 0.3, the thirteenth frame leaves about 0.097, which is under 0.1, so the radius
        // jumps to the default. Without the jump it would only creep closer.
        expected = expected + (d - expected) * (2.5f / 30.0f);
        if (expected - d < 0.1f)
        {
            expected = d;
        }
        H().Step();
        ASSERT_NEAR(BallSphere().Radius(), expected, 1e-4f) << "frame " << frame;
    }
    // Exact equality is right here, because the jump assigns the default itself instead of a
    // computed neighbour.
    EXPECT_EQ(BallSphere().Radius(), d);
    EXPECT_TRUE(Holder().SizeDecreasing) << "cleared by the first frame that finds the default radius";
    H().Step();
    EXPECT_FALSE(Holder().SizeDecreasing);
}

TEST_F(GamblingRun, NextLevelStopsARunCutShort)
{
    StartLevels({{"Test45_meadow", R"({"preset": "Default", "target": 5, "length": 40, "pieces": []})"}});
    TapToStart();
    for (int i = 0; i < 3; ++i)
    {
        Player().AttachCollectible(NewCube());
    }
    // At one cube per 0.001 second, a single frame would be enough to drop the three cubes. The
    // level is changed before any frame runs, so the run is still under way at that point.
    Holder().StartGambling(0.001f);
    Game().NextLevel(true, false, false);
    H().Step();
    EXPECT_FALSE(Holder().GamblingStarted);
    EXPECT_FALSE(Holder().SizeDecreasing);
    TapToStart();
    Player().AttachCollectible(NewCube());
    // Eleven frames are worth about 183 of the old removal intervals, so a run left over from the
    // previous level would have taken this cube.
    H().StepSeconds(11.0f / 60.0f);
    EXPECT_EQ(Holder().GetGameObject().ChildCount(), 1u) << "the new level's cube stays on the ball";
    EXPECT_FALSE(Level().SlowingStarted);
}
