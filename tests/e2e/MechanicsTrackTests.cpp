/*
 * Builds small levels from JSON pieces, lets the track roll towards the ball and checks what each
 * kind of piece does to the ball, the score, the effects and the steering. A test starts its
 * levels, looks up the built pieces by name, taps to start and then steps frames until a condition
 * holds or a time limit runs out. Pieces must be looked up again after a level is replaced, since
 * the lookup goes through the current level object. Animation speeds are compared with the level's
 * speed multiplier, so most waits are for a state and not for a fixed number of frames.
 */
#include "MechanicsFixture.h"

#include "engine/animation/SimpleAnimation.h"

#include "game/mechanics/DestructObstacleTrigger.h"
#include "game/mechanics/FinishZoneController.h"

#include <functional>

using Brindlemoss::Casual::Ball::DestructObstacleTrigger;
using Brindlemoss::Casual::Ball::NewMover;

namespace
{

class TrackPieces : public MechanicsFixture
{
protected:
    // Names join a piece's kind with its place in the JSON list, counted from 0 over all kinds:
    // the third entry, a hopping group after two zones, is Hopping2. A path such as
    // "Zone1/Body/Lock" reaches inside a piece.
    Engine::GameObject* Piece(const std::string& name) { return Game().CurrentLevelGO->Find("Track/" + name); }

    NewMover& Mover() { return *NewMover::Instance(); }
};

constexpr const char* EMPTY_LEVEL = R"({"preset": "Default", "target": 50, "length": 40, "pieces": []})";

// Takes the bare piece objects, separated by commas, and puts the array brackets around them. An
// empty string would give the same level as EMPTY_LEVEL.
std::string LevelWith(const std::string& pieces)
{
    return R"({"preset": "Default", "target": 50, "length": 40, "pieces": [)" + pieces + "]}";
}

} // namespace

TEST_F(TrackPieces, BounceStatesStartStopContinueAndForceStop)
{
    StartLevels({{"Test50_meadow", EMPTY_LEVEL}});
    TapToStart();
    PlayerController& player = Player();
    Engine::Animator& animator = BallAnimator();

    // Idle to bouncing, at the level's pace.
    player.StartJumping();
    EXPECT_TRUE(player.Jumping);
    EXPECT_TRUE(animator.Enabled());
    EXPECT_EQ(animator.CurrentStateName(0), "PlayerBounce");
    EXPECT_FLOAT_EQ(animator.Speed(), player._defaultPlayerAnimatorSpeed * Game().GetSpeedMultiplier());
    // Six frames put the bounce strictly between start and end. Without that, the later check that
    // its time has grown could not tell a bounce that goes on from one that was restarted.
    H().Step(6);
    const float partWay = animator.NormalizedTime(0);
    ASSERT_GT(partWay, 0.0f);
    ASSERT_LT(partWay, 1.0f);

    // A stop request, then another start while bouncing: the bounce is not restarted and the request stays.
    player.StopJumping();
    player.StartJumping();
    EXPECT_TRUE(player.NeedStopJumping);
    H().Step();
    EXPECT_GT(animator.NormalizedTime(0), partWay);

    // The last bounce plays to its end; the next physics step switches the animation off and restores the ball.
    ASSERT_TRUE(H().StepUntil([&] { return !player.Jumping; }, 1.0f));
    EXPECT_FALSE(player.NeedStopJumping);
    EXPECT_GE(animator.NormalizedTime(0), 1.0f) << "the bounce ended, it was not cut";
    // The flag drops before the animator does: Jumping is already false here, yet the animator is
    // switched off only by a following physics step, so two frames are given for one to run.
    H().Step(2);
    EXPECT_FALSE(animator.Enabled());
    EXPECT_EQ(player.GetTransform().LocalScale(), Engine::Vec3(PlayerController::BALL_SCALE));

    // The next stretch bounces again; without a stop request a bounce starts over at its end.
    player.StartJumping();
    EXPECT_LT(animator.NormalizedTime(0), 0.1f) << "a new bounce, not the one that ended";
    // Waits one bounce plus a tenth of a second, taking a bounce as 0.5 seconds at speed 1. At
    // speed 1 that is 0.6 seconds, which leaves the second bounce about 0.2 of the way through,
    // well under the 0.5 checked below.
    H().StepSeconds(0.5f / animator.Speed() + 0.1f);
    EXPECT_TRUE(player.Jumping);
    EXPECT_EQ(animator.CurrentStateName(0), "PlayerBounce");
    EXPECT_LT(animator.NormalizedTime(0), 0.5f) << "the second bounce began from the start";

    // A forced stop cuts the bounce at once.
    player.ForceStopJumping();
    EXPECT_FALSE(player.Jumping);
    EXPECT_FALSE(animator.Enabled());

    // Once the level is over the end of a bounce changes nothing.
    Game().LevelCompleted(false, false, 0);
    // The flags are then set by hand and the end-of-bounce handler is called directly. During a
    // level the same two flags are cleared when a bounce ends with a stop requested, so their
    // staying true shows that the finished level blocks the handler.
    player.Jumping = true;
    player.NeedStopJumping = true;
    player.ContinueJumping();
    EXPECT_TRUE(player.Jumping);
    EXPECT_TRUE(player.NeedStopJumping);
}

TEST_F(TrackPieces, JumpPadsFrameEachBouncyStretch)
{
    // The two stretches begin 7 units apart and are 3 long, so the last bounce of the first can
    // finish and the animator can switch off before the second start pad arrives.
    StartLevels({{"Test51_meadow", LevelWith(R"({"type": "jump", "z": 3, "length": 3},
        {"type": "jump", "z": 10, "length": 3})")}});
    TapToStart();
    for (const char* stretch : {"first", "second"})
    {
        SCOPED_TRACE(stretch);
        // Read anew in each pass while the ball lies on the track, so that both the peak and the
        // landing are measured from that stretch's own resting height.
        const float restingY = Player().GetTransform().Position().y;
        ASSERT_TRUE(H().StepUntil([&] { return Player().Jumping; }, 2.0f)) << "the start pad";
        EXPECT_EQ(BallAnimator().CurrentStateName(0), "PlayerBounce");
        EXPECT_LT(BallAnimator().NormalizedTime(0), 0.2f) << "a bounce from its start";
        // The ball leaves the track during a bounce and is back on it by the bounce's end.
        float highest = restingY;
        // A faster animator shortens the bounce, so its length is divided by the speed. The loop
        // covers the first 90 percent: long enough to pass the peak, and ending when the ball
        // should be nearly down but the next bounce has not lifted it yet.
        const float bounce = PlayerController::BOUNCE_SECONDS / BallAnimator().Speed();
        for (float t = 0.0f; t < bounce * 0.9f; t += H().FrameSeconds())
        {
            H().Step();
            highest = std::max(highest, Player().GetTransform().Position().y);
        }
        EXPECT_GT(highest - restingY, 0.15f) << "a bounce a player can see";
        EXPECT_LT(Player().GetTransform().Position().y - restingY, 0.1f) << "landing as the bounce ends";
        // The stop pad only raises the request. Jumping must still be true at that moment and
        // falls later, when the bounce under way reaches its end.
        ASSERT_TRUE(H().StepUntil([&] { return Player().NeedStopJumping; }, 2.0f)) << "the stop pad";
        EXPECT_TRUE(Player().Jumping) << "the bounce in progress goes on";
        ASSERT_TRUE(H().StepUntil([&] { return !Player().Jumping; }, 1.0f));
        H().Step(2);
        EXPECT_FALSE(BallAnimator().Enabled());
    }
}

TEST_F(TrackPieces, AnimatingPiecesPlayAtTheLevelsPace)
{
    StartLevels({{"Test52_meadow", LevelWith(R"({"type": "obstacle", "z": 3})")}});
    for (const float multiplier : {1.0f, 1.2f, 1.5f})
    {
        SCOPED_TRACE(multiplier);
        // Set before the level is replaced, so that the new obstacle and gate are built and played
        // under this multiplier. Each pass needs a fresh level because the obstacle breaks and the
        // gate opens.
        Game().HighLevelSpeedMultiplier = multiplier;
        ReplaceLevel("Test52_meadow", LevelWith(R"({"type": "obstacle", "z": 3})"));
        // The level has no cubes to collect towards its target of 50, so it is marked as passed by
        // hand before the wait for the gate to open.
        Level().LevelPassed = true;
        auto* clip = Piece("Obstacle0")->GetComponent<Engine::SimpleAnimation>();
        ASSERT_NE(clip, nullptr);
        Engine::Animator* gate = Piece("Gate")->GetComponentInChildren<Engine::Animator>();
        ASSERT_NE(gate, nullptr);
        // The gate's own speed is read before the run, because the level's pace multiplies it and
        // does not replace it. The obstacle's clip is expected to run at the plain multiplier.
        const float gateSpeed = gate->Speed();
        TapToStart();
        ASSERT_TRUE(H().StepUntil([&] { return clip->IsPlaying(); }, 2.0f));
        EXPECT_FLOAT_EQ(clip->Speed(), multiplier) << "the obstacle breaks at the level's pace";
        // Measures how far the clip moves over six frames, not just the speed it reports. At a
        // multiplier of 1.5 it must advance by nine frames' worth of time.
        const double broken = clip->Time();
        H().Step(6);
        EXPECT_NEAR(clip->Time() - broken, 6.0 * H().FrameSeconds() * multiplier, 1e-3);
        ASSERT_TRUE(H().StepUntil([&] { return gate->CurrentStateName(0) == "GateOpen"; }, 12.0f));
        EXPECT_FLOAT_EQ(gate->Speed(), gateSpeed * multiplier) << "the gate opens at the level's pace";
    }
}

TEST_F(TrackPieces, PadsObstaclesKeysAndWallsActOnTheBall)
{
    // One piece and all that meeting it may change. Score, buzzes and effects are compared with
    // counts taken before the run, while keys are compared as they stand, so a run has to begin
    // with no keys collected.
    struct Case
    {
        const char* Name;
        const char* Piece;  // placed 2 units ahead of the ball
        const char* Object; // its name in the level
        bool EffectOnly;    // the game shows the grow effect without scaling the player
        bool NoAnimation;   // the obstacle has lost its break clip
        float Growth;       // the player root's pulse
        int Score;
        const char* Pulse;  // the one buzz of {grow, collect, destructible} it gives, or none
        const char* Effect; // the particle effect it plays
        int Keys;
        bool Fails; // the level ends as lost, reason 2
        bool Gone;  // the piece is gone 3 seconds after the ball met it
    };

    // Neighbouring rows differ in one respect to pin it down. The grow pad without scaling keeps
    // its particles but loses the pulse and the buzz, and the obstacle without its clip still
    // scores 5 and buzzes but is not removed.
    const Case cases[] = {
        {"grow pad", R"({"type": "grow", "z": 2})", "Pad0", false, false, 0.3f, 0, "grow", "PlayerGrow", 0, false,
         true},
        {"grow pad, effect only", R"({"type": "grow", "z": 2})", "Pad0", true, false, 0.0f, 0, nullptr, "PlayerGrow", 0,
         false, true},
        {"double pad", R"({"type": "double", "z": 2})", "Pad0", false, false, 0.6f, 0, "collect", "PlayerGrow double",
         0, false, true},
        {"obstacle", R"({"type": "obstacle", "z": 2})", "Obstacle0", false, false, 0.0f, 5, "destructible", nullptr, 0,
         false, true},
        {"obstacle without animation", R"({"type": "obstacle", "z": 2})", "Obstacle0", false, true, 0.0f, 5,
         "destructible", nullptr, 0, false, false},
        {"key", R"({"type": "key", "z": 2})", "Key0", false, false, 0.0f, 0, "collect", "KeysCollected", 1, false,
         true},
        {"spike wall", R"({"type": "wall", "z": 2})", "Wall0", false, false, 0.0f, 0, nullptr, nullptr, 0, true, false},
    };
    StartLevels({{"Test52_meadow", EMPTY_LEVEL}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Both switches are written for every row, so the effect-only row does not leak its
        // setting into the rows after it.
        Game().DynamicallyScalePlayerSize = !c.EffectOnly;
        Game().PlayEffectWithoutScale = c.EffectOnly;
        ReplaceLevel("Test52_meadow", LevelWith(c.Piece));
        Engine::GameObject* piece = Piece(c.Object);
        ASSERT_NE(piece, nullptr);
        // The handle turns false once the object is destroyed, which makes it usable after the
        // run, when the raw pointer may no longer point at anything.
        const Engine::Handle<Engine::GameObject> handle(piece);
        if (c.NoAnimation)
        {
            // Taken away after the level is built and before the tap, so the trigger meets the
            // ball with no clip to play.
            piece->GetComponent<DestructObstacleTrigger>()->animation = nullptr;
        }
        const char* buzzes[] = {"grow", "collect", "destructible"};
        int buzzesBefore[3];
        for (int i = 0; i < 3; ++i)
        {
            buzzesBefore[i] = Pulses(buzzes[i]);
        }
        const int effectsBefore = c.Effect ? Particles(c.Effect) : 0;
        const int scoreBefore = Game().CurrentScore;
        TapToStart();

        float biggest = 1.0f;
        // The ball keeps its place while the level object moves towards it, so progress is the
        // fall of the level's z. Stopping at 2.5 units carries a piece placed at 2 past the ball.
        // A lost level may never get that far, hence the second condition, without which the loop
        // could run forever.
        const float startZ = Game().CurrentLevelGO->GetTransform().Position().z;
        while (Game().CurrentLevelGO->GetTransform().Position().z > startZ - 2.5f && !Game().GameOver)
        {
            H().Step();
            // Keeps the largest scale seen, as the pulse may be over when the loop ends. A root at
            // rest has scale 1, so the double pad must reach about 1.6.
            biggest = std::max(biggest, Root().GetTransform().LocalScale().x);
        }
        EXPECT_NEAR(biggest - 1.0f, c.Growth, 0.02f) << "the root's size pulse";
        // A failure takes the run's score away.
        EXPECT_EQ(Game().CurrentScore, c.Fails ? 0 : scoreBefore + c.Score);
        for (int i = 0; i < 3; ++i)
        {
            // Every buzz is checked, not just the expected one: a grow pad must give one "grow"
            // and no "collect" or "destructible". With a null Pulse all three differences must be
            // 0.
            EXPECT_EQ(Pulses(buzzes[i]) - buzzesBefore[i], c.Pulse && std::string(c.Pulse) == buzzes[i] ? 1 : 0)
                << buzzes[i];
        }
        if (c.Effect)
        {
            EXPECT_EQ(Particles(c.Effect) - effectsBefore, 1) << c.Effect;
        }
        EXPECT_EQ(Game().CurrentKeysCollected, c.Keys);
        EXPECT_EQ(Game().GameOver, c.Fails);
        if (c.Fails)
        {
            EXPECT_TRUE(Game().LastCompletionFailed);
            EXPECT_EQ(Game().LastCompletionReason, 2);
        }
        H().StepSeconds(3.0f);
        EXPECT_EQ(!handle, c.Gone);
        // Ends the run before the next row swaps the level. For the spike wall, which has already
        // lost, this is a second completion.
        Game().LevelCompleted(false, false, 0);
    }
}

TEST_F(TrackPieces, LimitTriggersNarrowSteeringAndResetToDefaultRestoresItWhateverItsOwnLimits)
{
    // The second trigger carries limits of its own, -0.1 and 0.1, which must be ignored because it
    // is marked as a reset.
    StartLevels({{"Test53_meadow", LevelWith(R"({"type": "limits", "z": 2, "left": -0.3, "right": 0.3},
        {"type": "limits", "z": 14, "reset": true, "left": -0.1, "right": 0.1})")}});
    const Engine::Vec2 right{500.0f, 480.0f};
    const Engine::Vec2 left{40.0f, 480.0f};
    TapToStart();
    ASSERT_TRUE(H().StepUntil([&] { return Mover().CurrentRightLimit == 0.3f; }, 2.0f));
    EXPECT_FLOAT_EQ(Mover().CurrentLeftLimit, -0.3f);

    // Dragging works only up to the current limit: the finger goes far beyond what 0.3 needs, and
    // the root must land on the limit exactly.
    H().Drag(SCREEN_CENTRE, right, 10);
    EXPECT_FLOAT_EQ(Root().GetTransform().Position().x, 0.3f) << "a drag past the limit stops on it";
    H().Drag(SCREEN_CENTRE, left, 10);
    EXPECT_FLOAT_EQ(Root().GetTransform().Position().x, -0.3f);

    ASSERT_TRUE(H().StepUntil([&] { return Mover().CurrentRightLimit != 0.3f; }, 3.0f));
    EXPECT_FLOAT_EQ(Mover().CurrentLeftLimit, Mover().DefaultLeftX);
    EXPECT_FLOAT_EQ(Mover().CurrentRightLimit, Mover().DefaultRightX);
    // Drags the whole 460 pixels between the two points, because the root starts at -0.3 and has
    // to pass the old stop at 0.3 to show that the default limit is back.
    H().Drag(left, right, 10);
    EXPECT_FLOAT_EQ(Root().GetTransform().Position().x, Mover().DefaultRightX);
}

TEST_F(TrackPieces, FinishZonesClearAwayAsTheBallComesAndHoppingCubesJumpAtEachPad)
{
    // Listed out of track order on purpose: the level holds its zones in the order the ball meets them.
    StartLevels({{"Test53_meadow", LevelWith(R"({"type": "zone", "z": 16, "open": true}, {"type": "zone", "z": 8},
        {"type": "hopping", "z": 33, "rows": 2, "columns": 3, "pads": 2, "every": 6})")}});
    ASSERT_EQ(Level().FinishZones.size(), 2u);
    // Zone1 is second in the JSON but lies at z 8, before Zone0 at z 16, so it comes first in the
    // list.
    EXPECT_EQ(Level().FinishZones[0]->GetGameObject().Parent()->Name(), "Zone1");
    EXPECT_EQ(Level().FinishZones[1]->GetGameObject().Parent()->Name(), "Zone0");
    EXPECT_EQ(Level().GetCurrentActivePartIndex(), 0) << "both zones belong to the one track";
    Engine::Animator& locked = *Level().FinishZones[0]->ZoneAnimator;
    Engine::Animator& open = *Level().FinishZones[1]->ZoneAnimator;
    EXPECT_EQ(locked.CurrentStateName(0), "FinishZoneIdle");
    EXPECT_EQ(open.CurrentStateName(0), "FinishZoneUnlock");
    EXPECT_TRUE(Piece("Zone1/Body/Lock")->ActiveInHierarchy());
    EXPECT_FALSE(Piece("Zone0/Body/Lock")->ActiveInHierarchy());

    Engine::GameObject& cubes = *Piece("Hopping2");
    Engine::Animator& hop = *cubes.GetComponent<Engine::Animator>();
    const float restSpeed = hop.Speed();
    const size_t lying = cubes.ChildCount();
    TapToStart();
    // Each zone goes as the ball reaches its hide trigger, before the ball reaches the zone itself.
    for (Engine::Animator* zone : {&locked, &open})
    {
        const Engine::GameObject& body = zone->GetGameObject();
        // Matches the start of the name only, because a locked zone goes through
        // FinishZoneDeleteLock and an open one through FinishZoneDeleteUnlock. Which one was used
        // is checked after the loop.
        ASSERT_TRUE(H().StepUntil([&] { return zone->CurrentStateName(0).rfind("FinishZoneDelete", 0) == 0; }, 4.0f));
        EXPECT_GT(body.GetTransform().Position().z, 1.5f) << "cleared while still ahead of the ball";
    }
    EXPECT_EQ(locked.CurrentStateName(0), "FinishZoneDeleteLock");
    EXPECT_EQ(open.CurrentStateName(0), "FinishZoneDeleteUnlock");
    H().StepSeconds(1.0f);
    EXPECT_LT(locked.GetGameObject().GetTransform().Position().y, -2.0f) << "sunk into the track";

    // The ball rolls straight over both pads: the cubes hop away from each (landing in between), a little quicker
    // the second time, and are in the air as the ball passes under them.
    ASSERT_TRUE(H().StepUntil([&] { return hop.CurrentStateName(0) == "MultiCollectiblePlay"; }, 4.0f));
    // Each pad multiplies the speed the animator already has, so the gain builds up. With a
    // multiplier of 1.2 the first hop runs at 1.2 times the rest speed and the second at 1.44
    // times.
    EXPECT_FLOAT_EQ(hop.Speed(), restSpeed * Game().GetSpeedMultiplier());
    ASSERT_TRUE(H().StepUntil([&] { return hop.CurrentStateName(0) == "Resting"; }, 2.0f)) << "landed";
    ASSERT_TRUE(H().StepUntil([&] { return hop.CurrentStateName(0) == "MultiCollectiblePlay"; }, 2.0f));
    EXPECT_FLOAT_EQ(hop.Speed(), restSpeed * Game().GetSpeedMultiplier() * Game().GetSpeedMultiplier());
    EXPECT_LT(hop.NormalizedTime(0), 0.1f) << "a new hop from its start";
    // Waits until the group is behind the ball before counting, so that a cube caught at the last
    // moment would still show as a missing child.
    ASSERT_TRUE(H().StepUntil([&] { return cubes.GetTransform().Position().z < -1.0f; }, 3.0f));
    EXPECT_EQ(cubes.ChildCount(), lying) << "not one cube caught";
    EXPECT_EQ(Holder().CurrentCollectible, 0);
}
