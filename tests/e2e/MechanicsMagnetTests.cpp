/*
 * Checks how the ball's magnet pulls loose cubes, both for the limited time of a pickup and as an
 * always-on pull driven by settings. SetUp starts a level with nothing on it, so the only cubes
 * around are those a test places beside the ball. Both kinds of pull work through the same current
 * speed and radius on the player, with a flag each to tell which one is active. That is why the
 * tests also follow the change from one to the other and back.
 */
#include "MechanicsFixture.h"

#include "engine/platform/Log.h"
#include "engine/scene/Time.h"

#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/mechanics/CollectibleMagneticsComponent.h"

using Brindlemoss::Casual::Ball::CollectibleMagneticsComponent;
using Brindlemoss::Casual::SDK::AdditionalGameMechanicsManager;

namespace
{

constexpr const char* EMPTY_LEVEL = R"({"preset": "Default", "target": 50, "length": 60, "pieces": []})";

class Magnets : public MechanicsFixture
{
protected:
    // The level has to be running and the ball at rest before a test begins, because CubeBeside
    // places cubes relative to where the ball is at that moment.
    void SetUp() override
    {
        MechanicsFixture::SetUp();
        StartLevels({{"Test60_meadow", EMPTY_LEVEL}});
        TapToStart();
        H().StepSeconds(0.3f); // the ball has settled on the track
    }

    // A free cube standing still beside the ball (not on the moving track), offset from the ball's centre.
    Engine::GameObject* CubeBeside(Engine::Vec3 offset)
    {
        Engine::GameObject* cube = Engine::Instantiate("track/Cube");
        cube->GetTransform().SetPosition(Ball() + offset);
        return cube;
    }

    Engine::Vec3 Ball() { return Player().GetTransform().Position(); }

    float DistanceToBall(Engine::GameObject* cube) { return glm::length(cube->GetTransform().Position() - Ball()); }
};

} // namespace

TEST_F(Magnets, PullsOnlyFreeCubesInReachAndStopsWhenItsTimeIsUp)
{
    // The reach below is 2, so 1.5 lies inside it and 2.6 outside. The third cube is also at 1.5,
    // which leaves its layer as the only reason not to pull it.
    Engine::GameObject* inReach = CubeBeside({1.5f, 0.0f, 0.0f});
    Engine::GameObject* outOfReach = CubeBeside({-2.6f, 0.0f, 0.0f});
    Engine::GameObject* wrongLayer = CubeBeside({0.0f, 0.0f, 1.5f});
    wrongLayer->SetLayer(0);
    const Engine::Vec3 farAt = outOfReach->GetTransform().Position();
    const Engine::Vec3 wrongAt = wrongLayer->GetTransform().Position();

    // Opened before the magnet starts, so that the first pull's line is counted too.
    Engine::LogCapture log;
    // One unit a second within two units, for half a second.
    Player().MagneticsActivate(1.0f, 2.0f, 0.5f);
    EXPECT_TRUE(Player()._boosterMagneticsIsActive);
    EXPECT_TRUE(Particle("MagneticsWave"));
    H().StepSeconds(0.25f);
    // The pull's line, every physics step it runs.
    EXPECT_TRUE(log.Contains("MAGNETICS _always = False _booster = True"));
    // One line for each physics step: with a step of 0.02 seconds, for example, 0.25 seconds make
    // 12.5, so 12 or 13 lines. The tolerance of one allows for frames and physics steps not lining
    // up.
    EXPECT_NEAR(log.Count(Engine::LogLevel::Info, "MAGNETICS _always = False _booster = True"),
                0.25f / Engine::Time::FixedDeltaTime(), 1.0f);
    const float partWay = DistanceToBall(inReach);
    // A quarter of a second at one unit a second should leave 1.25 of the 1.5; the two checks
    // accept 1.1 to 1.35.
    EXPECT_LT(partWay, 1.5f - 0.15f) << "pulled towards the ball";
    EXPECT_GT(partWay, 1.5f - 0.4f) << "at one unit a second, no faster";

    // This brings the total to 0.75 seconds, past the half second the magnet was given.
    H().StepSeconds(0.5f);
    EXPECT_FALSE(Player()._boosterMagneticsIsActive) << "the pickup's time is up";
    EXPECT_TRUE(Particle("MagneticsWave stop"));
    const float stoppedAt = DistanceToBall(inReach);
    // The full pull covers 0.5 of the 1.5 units.
    EXPECT_NEAR(stoppedAt, 1.0f, 0.1f) << "half a second at one unit a second";
    const int pulls = log.Count(Engine::LogLevel::Info, "MAGNETICS");
    H().StepSeconds(0.5f);
    EXPECT_NEAR(DistanceToBall(inReach), stoppedAt, 1e-3f) << "no pull once the attraction ended";
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "MAGNETICS"), pulls) << "no pull line once it ended";

    // Compared exactly, since a cube that is not pulled must not move at all.
    EXPECT_EQ(outOfReach->GetTransform().Position(), farAt) << "beyond the reach";
    EXPECT_EQ(wrongLayer->GetTransform().Position(), wrongAt) << "not on the collectible layer";
}

TEST_F(Magnets, PulledCubeSticksAndAnAttachedCubeIsNeverPulled)
{
    Engine::GameObject* near = CubeBeside({0.9f, 0.0f, 0.0f});
    Player().MagneticsActivate(7.0f, 2.0f, 1.0f);
    ASSERT_TRUE(H().StepUntil([&] { return Holder().CurrentCollectible == 1; }, 1.0f)) << "pulled in, it sticks";
    // On the ball its collider is off: it stays where it stuck while the magnet runs on.
    const Engine::Vec3 stuckAt = near->GetTransform().LocalPosition();
    // At 7 units a second the 0.9 units take about 0.13 seconds, so this wait still lies within
    // the magnet's one second. The position compared is local, so the motion of whatever carries
    // the cube does not count.
    H().StepSeconds(0.3f);
    EXPECT_EQ(near->GetTransform().LocalPosition(), stuckAt);
}

TEST_F(Magnets, PickupLastsLessInAFasterGameAndIsUsedUpEvenWithMagnetsOff)
{
    struct Case
    {
        bool Enabled;
        float Multiplier;
        bool Attracts;
        float Seconds;
    };

    // The pickup's 5 seconds are divided by the speed multiplier, so 1.2 leaves about 4.17. With
    // magnets off it is still collected but starts no pull.
    const Case cases[] = {{true, 1.0f, true, 5.0f}, {true, 1.2f, true, 5.0f / 1.2f}, {false, 1.0f, false, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "enabled " << c.Enabled << ", multiplier " << c.Multiplier);
        // A row takes only three steps, so the pull of the row before is still running. It is
        // cleared here first, or the row with magnets off would find it active.
        Game().MagneticsMechanicEnabled = true;
        Player().ResetMagnetics();
        Game().MagneticsMechanicEnabled = c.Enabled;
        Game().HighLevelSpeedMultiplier = c.Multiplier;
        const int collected = Particles("MagnetCollected");
        const int buzzes = Pulses("collect");
        Engine::GameObject* pickup = Engine::Instantiate("track/Magnet");
        // Placed right on the ball, so that they touch within the next steps.
        pickup->GetTransform().SetPosition(Ball());
        // The handle turns false once the object is destroyed, when the plain pointer could no
        // longer be used.
        Engine::Handle<Engine::GameObject> handle(pickup);
        H().Step(3);
        EXPECT_FALSE(handle) << "the pickup is used up";
        EXPECT_EQ(Particles("MagnetCollected"), collected + 1);
        EXPECT_EQ(Pulses("collect"), buzzes + 1);
        EXPECT_EQ(Player()._boosterMagneticsIsActive, c.Attracts);
        if (c.Attracts)
        {
            EXPECT_FLOAT_EQ(Player()._currentMagneticsTime, c.Seconds);
            EXPECT_FLOAT_EQ(Player()._currentMagneticsRadius, 2.0f);
            EXPECT_FLOAT_EQ(Player()._currentMagneticsSpeed, 7.0f);
        }
    }
}

TEST_F(Magnets, AlwaysOnMagnetFollowsItsSettingsAndComesBackAfterAPickup)
{
    AdditionalGameMechanicsManager& mechanics = *AdditionalGameMechanicsManager::Instance();

    struct Case
    {
        bool Enabled;
        float Radius;
        float Speed;
    };

    const Case cases[] = {{false, 1.5f, 2.0f}, {true, 1.5f, 2.0f}, {true, 0.6f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "enabled " << c.Enabled << ", radius " << c.Radius);
        mechanics.AlwaysMagnetEnabled = c.Enabled;
        mechanics.AlwaysMagnetRadius = c.Radius;
        mechanics.AlwaysMagnetSpeed = c.Speed;
        // The new settings are in place before the reset, and the wait after it lets the ball
        // settle before cubes are measured from it.
        Player().ResetPlayer();
        H().StepSeconds(0.3f);
        EXPECT_EQ(Player()._alwaysMagneticsIsActive, c.Enabled);
        // Just inside and clearly outside the reach: 1.4 and 1.8 for a radius of 1.5, 0.5 and 0.9
        // for a radius of 0.6.
        Engine::GameObject* inside = CubeBeside({c.Radius - 0.1f, 0.0f, 0.0f});
        Engine::GameObject* outside = CubeBeside({-(c.Radius + 0.3f), 0.0f, 0.0f});
        const float insideFrom = DistanceToBall(inside);
        const float outsideFrom = DistanceToBall(outside);
        H().StepSeconds(0.2f);
        if (c.Enabled)
        {
            // In 0.2 seconds a speed of 2 covers 0.4 units and a speed of 0.5 covers 0.1.
            EXPECT_NEAR(insideFrom - DistanceToBall(inside), c.Speed * 0.2f, 0.05f) << "pulled at its own speed";
            EXPECT_FLOAT_EQ(Player()._currentMagneticsRadius, c.Radius);
        }
        else
        {
            EXPECT_NEAR(DistanceToBall(inside), insideFrom, 0.01f);
        }
        EXPECT_NEAR(DistanceToBall(outside), outsideFrom, 0.01f) << "beyond its reach";
        Engine::Runtime& world = H().World();
        // Left in place, both cubes would be within the pickup's reach of 2 below and could still
        // be lying there in the next row.
        world.Destroy(inside);
        world.Destroy(outside);

        // A pickup replaces it for its time and hands back to it when it ends.
        Player().MagneticsActivate(3.0f, 2.0f, 0.2f);
        EXPECT_FALSE(Player()._alwaysMagneticsIsActive);
        H().StepSeconds(0.3f);
        EXPECT_FALSE(Player()._boosterMagneticsIsActive);
        // With the always-on magnet disabled there is nothing to hand back to, and both flags stay
        // off.
        EXPECT_EQ(Player()._alwaysMagneticsIsActive, c.Enabled);
        if (c.Enabled)
        {
            EXPECT_FLOAT_EQ(Player()._currentMagneticsSpeed, c.Speed) << "back to the always-on settings";
        }
    }
    // A level's end switches both off; with magnets off the always-on one never pulls.
    Game().LevelCompleted(false, false, 0);
    // The last row left the always-on magnet running, so it is the level's end that switched it
    // off.
    EXPECT_FALSE(Player()._alwaysMagneticsIsActive);
    EXPECT_FALSE(Player()._boosterMagneticsIsActive);
}
