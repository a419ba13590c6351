/*
 * Checks that the effects asked of ParticleController are created, reused, switched off and built
 * again as they should be, and that MaterialOffsetAnimator scrolls a texture along one axis. The
 * fixture wires a small scene by hand: the game state and the controller on one object, and a
 * player root under a stage. A test sets effect paths on the controller or asks its pool directly,
 * steps the harness, then reads the outcome from the scene or from the pool. The pool's Kept
 * counts the instances it holds for a path, in use or not, and Idle those switched off and
 * waiting. Destroyed objects go at the end of a frame, so a step has to come before their absence
 * is checked.
 */
#include <gtest/gtest.h>

#include "engine/host/Harness.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderComponents.h"
#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/feedback/EffectPool.h"
#include "game/feedback/MaterialOffsetAnimator.h"
#include "game/feedback/ParticleController.h"
#include "game/mechanics/NewMover.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

// The world inside _harness owns the objects and components; the raw pointers only look at them
// and are valid as long as the harness is.
class Particles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        Engine::GameObject* managers = _harness.World().CreateObject("Managers");
        _game = managers->AddComponent<GameManager>();
        _particles = managers->AddComponent<ParticleController>();
        // The stage gives the player root a parent. With the root at the top level its parent
        // would be null, and the firework test's comparison of parents would also pass for a
        // firework left at the top level.
        Engine::GameObject* stage = _harness.World().CreateObject("Stage");
        _root = _harness.World().CreateObject("PlayerRoot", stage);
        _root->AddComponent<Brindlemoss::Casual::Ball::NewMover>();
        _game->PlayerRoot = _root;
        // Stepped last, so the components' first frame already finds PlayerRoot set.
        _harness.Step();
    }

    // Looks at direct children of the player root by exact name; the same effect deeper down or
    // elsewhere in the scene adds nothing to the count.
    size_t Children(const std::string& name) const
    {
        size_t n = 0;
        for (size_t i = 0; i < _root->ChildCount(); ++i)
        {
            n += _root->Child(i).Name() == name ? 1 : 0;
        }
        return n;
    }

    Engine::Harness _harness;
    GameManager* _game = nullptr;
    ParticleController* _particles = nullptr;
    Engine::GameObject* _root = nullptr;
};

} // namespace

// The argument means stop: false starts the wave, true stops it. The test starts it twice, stops
// and restarts it with the instance kept, then does the same with the instance destroyed.
TEST_F(Particles, MagnetWaveIsMadeOnceAndReusedUnlessStoppingDestroysIt)
{
    _particles->MagneticsWavePrefab = "effects/MagneticsWave";
    _particles->PlayMagneticsWaveOnPlayer(false);
    _particles->PlayMagneticsWaveOnPlayer(false);
    _harness.Step();
    EXPECT_EQ(Children("MagneticsWave"), 1u) << "a second start restarts the same wave";

    // A handle, not a raw pointer: it turns false once its object is destroyed, which is what the
    // check after the destroying stop reads.
    Engine::Handle<Engine::GameObject> wave = _particles->_magneticsWaveInstance;
    _particles->PlayMagneticsWaveOnPlayer(true);
    EXPECT_FALSE(wave->GetComponent<Engine::ParticleSystem>()->IsEmitting());
    _particles->PlayMagneticsWaveOnPlayer(false);
    _harness.Step();
    EXPECT_EQ(_particles->_magneticsWaveInstance, wave) << "kept between magnet phases";
    EXPECT_TRUE(wave->GetComponent<Engine::ParticleSystem>()->IsEmitting());

    _particles->MagneticWaveDestroyWhenStop = true;
    _particles->PlayMagneticsWaveOnPlayer(true);
    // The step lets the destruction take effect; before it the handle could still find its object.
    _harness.Step();
    EXPECT_FALSE(wave);
    _particles->PlayMagneticsWaveOnPlayer(false);
    _harness.Step();
    EXPECT_TRUE(_particles->_magneticsWaveInstance) << "a new wave after a destroying stop";
}

// Here true starts and false stops, the other way round from PlayMagneticsWaveOnPlayer. A stop
// switches the object off and leaves it alive, so one handle serves the whole test.
TEST_F(Particles, FireworkIsCreatedOnceThenSwitchedOnAndOff)
{
    _particles->FinishFireworkPrefab = "effects/FinishFirework";
    _particles->PlayFirework(false);
    EXPECT_FALSE(_particles->Firework) << "stopping before any start does nothing";
    _particles->PlayFirework(true);
    Engine::Handle<Engine::GameObject> firework = _particles->Firework;
    _particles->PlayFirework(true);
    EXPECT_EQ(_particles->Firework, firework);
    EXPECT_EQ(firework->Parent(), _root->Parent()) << "beside the player root";
    _particles->PlayFirework(false);
    EXPECT_FALSE(firework->ActiveSelf());
    _particles->PlayFirework(true);
    EXPECT_TRUE(firework->ActiveSelf());
}

// An effect whose path was never set must add no object to the scene and must not fail. The number
// of root objects is the measure, since a coin burst played at the ball is a top-level object.
TEST_F(Particles, UnsetTemplatesPlayNothing)
{
    _particles->CoinsParticleSmallPrefab = "effects/CoinsSmall";
    _harness.World().CreateObject("Ball", _root)->SetTag("Player");
    _particles->PlayCoinsCollectedOnPlayer(false);
    EXPECT_EQ(_particles->History().back(), "CoinsCollected");
    // Taken after the first burst, which is therefore part of the count. No step runs from here
    // on, so that burst is still in use and the last call has to bring in another instance: the
    // count goes from roots to roots + 1.
    const size_t roots = _harness.World().ActiveScene().RootCount();
    _particles->PlayCoinsCollectedOnPlayer(true); // only the small one is set
    _particles->PlayGateSmash();
    _particles->PlayPlayerGrow(false);
    // This call hands back what it played, so null is its way of saying nothing was.
    EXPECT_EQ(_particles->PlayRemoveCubes(), nullptr);
    EXPECT_EQ(_harness.World().ActiveScene().RootCount(), roots);
    _particles->PlayCoinsCollectedOnPlayer(false);
    EXPECT_EQ(_harness.World().ActiveScene().RootCount(), roots + 1) << "the set one plays at the ball";
}

// The x offset goes from 0 to -1 in 10 s, which is -0.1 a second at the component's default speed.
// The y offset starts at 0.25 and not at 0, so that a write to the wrong axis would show.
TEST(TextureScroll, OffsetIsTimeTimesSpeedOnItsAxisOnly)
{
    Brindlemoss::RegisterGameComponents();
    Engine::HarnessOptions tenthSecondFrames;
    tenthSecondFrames.FrameSeconds = 0.1f;
    Engine::Harness harness(tenthSecondFrames);
    Engine::GameObject* belt = harness.World().CreateObject("Belt");
    auto* mesh = belt->AddComponent<Engine::MeshRenderer>();
    mesh->TextureOffsets = {Engine::Vec2(0.0f, 0.25f)};
    belt->AddComponent<MaterialOffsetAnimator>();
    // About a hundred frames of 0.1 s; the tolerance on x takes up the rounding of so many small
    // additions.
    harness.StepSeconds(10.0f);
    EXPECT_NEAR(mesh->TextureOffsets[0].x, -1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mesh->TextureOffsets[0].y, 0.25f);
}

TEST_F(Particles, OneShotEffectsComeBackToThePoolAndAreUsedAgain)
{
    _particles->CoinsParticleSmallPrefab = "effects/CoinsSmall"; // a 12-particle burst that removes itself at 2 s
    Engine::GameObject* ball = _harness.World().CreateObject("Ball", _root);
    ball->SetTag("Player");
    EffectPool& pool = _particles->Pool();

    _particles->PlayCoinsCollectedOnPlayer(false);
    _harness.Step();
    // Counted as kept while it is still playing: the pool holds on to an instance from its
    // creation, not from its first return.
    ASSERT_EQ(pool.Kept("effects/CoinsSmall"), 1u);
    Engine::Scene& scene = _harness.World().ActiveScene();
    // The new burst is taken to be the last root object, and the name check below confirms that
    // before anything else is read from it.
    const Engine::Handle<Engine::GameObject> first(&scene.Root(scene.RootCount() - 1));
    ASSERT_EQ(first->Name(), "CoinsSmall");
    EXPECT_TRUE(first->ActiveInHierarchy());
    EXPECT_TRUE(first->GetComponent<Engine::ParticleSystem>()->IsPlaying());

    // Just past the burst's 2 s life. At that point a pooled copy is switched off where an
    // unpooled one would be destroyed, so the handle must still be good.
    _harness.StepSeconds(2.1f);
    ASSERT_TRUE(first) << "kept, not destroyed";
    EXPECT_FALSE(first->ActiveInHierarchy()) << "switched off once its time is up";
    EXPECT_EQ(pool.Idle("effects/CoinsSmall"), 1u);

    // Moved so that the second play has to place the reused instance afresh; at the old spot a
    // stale position would go unnoticed.
    ball->GetTransform().SetPosition(Engine::Vec3(3.0f, 0.0f, 0.0f));
    // Read before the second play. An active object alone would not prove that the particles
    // started again; a higher serial does.
    const uint32_t plays = first->GetComponent<Engine::ParticleSystem>()->PlaySerial();
    _particles->PlayCoinsCollectedOnPlayer(false);
    EXPECT_TRUE(first->ActiveInHierarchy()) << "the same instance again";
    EXPECT_EQ(first->Parent(), nullptr) << "a top-level object, as a new copy would be";
    EXPECT_EQ(first->GetTransform().Position(), Engine::Vec3(3.0f, 0.0f, 0.0f));
    EXPECT_GT(first->GetComponent<Engine::ParticleSystem>()->PlaySerial(), plays) << "its burst plays again";
    EXPECT_EQ(pool.Kept("effects/CoinsSmall"), 1u);
}

TEST_F(Particles, BurstsBeyondThePoolSizeStillPlayAndRemoveThemselves)
{
    _particles->PlayerGrowPrefab = "effects/PlayerGrow";
    _particles->PlayerGrowTextPrefab = "effects/PlayerGrowText";
    Engine::GameObject* ball = _harness.World().CreateObject("Ball", _root);
    ball->SetTag("Player");
    EffectPool& pool = _particles->Pool();
    // Three of the five requests below get pooled copies, and the other two get copies that live
    // outside the pool and destroy themselves.
    pool.Capacity = 3;

    // Counts the texts a player would see. Idle pooled copies are inactive, and an extra copy that
    // has ended may still be in the scene for a moment, marked for destruction; neither counts.
    auto liveTexts = [&] {
        size_t n = 0;
        auto& scene = _harness.World().ActiveScene();
        for (size_t i = 0; i < scene.RootCount(); ++i)
        {
            const Engine::GameObject& root = scene.Root(i);
            n += root.Name() == "PlayerGrowText" && root.ActiveInHierarchy() && !root.IsDestroyMarked() ? 1 : 0;
        }
        return n;
    };
    // No step in between, so no copy can come back in time to serve a later request and the pool
    // has to overflow.
    for (int i = 0; i < 5; ++i)
    {
        _particles->PlayPlayerGrow(false);
    }
    _harness.Step();
    EXPECT_EQ(liveTexts(), 5u) << "every request shows its text, pooled or not";
    EXPECT_EQ(pool.Kept("effects/PlayerGrowText"), 3u) << "the pool keeps no more than its size";

    _harness.StepSeconds(1.5f); // the text's own life is 1.2 s
    EXPECT_EQ(liveTexts(), 0u) << "the extra copies removed themselves, the pooled ones went back";
    EXPECT_EQ(pool.Idle("effects/PlayerGrowText"), 3u);

    // Two requests a round fit in the three idle copies, and 1.5 s outlasts the text's 1.2 s, so
    // both are back before the next round.
    for (int round = 0; round < 3; ++round)
    {
        _particles->PlayPlayerGrow(false);
        _particles->PlayPlayerGrow(false);
        _harness.StepSeconds(1.5f);
    }
    EXPECT_EQ(pool.Kept("effects/PlayerGrowText"), 3u) << "reused, never grown past its size";
    EXPECT_EQ(pool.Idle("effects/PlayerGrowText"), 3u);
}

// A grow and a double grow one after the other: their texts rise from the same spot, so the second goes above
// the first instead of being drawn over it; the same text twice stays where it is.
TEST_F(Particles, ADoubleGrowTextGoesAboveTheGrowTextStillShowing)
{
    _particles->PlayerGrowTextPrefab = "effects/PlayerGrowText";
    _particles->PlayerDoubleGrowTextPrefab = "effects/PlayerDoubleGrowText";
    // Collects the heights of the copies on show under one name. Copies left idle by an earlier
    // case are inactive and drop out, which is what lets the cases share one world.
    auto shown = [&](const char* name) {
        std::vector<float> heights;
        auto& scene = _harness.World().ActiveScene();
        for (size_t i = 0; i < scene.RootCount(); ++i)
        {
            const Engine::GameObject& root = scene.Root(i);
            if (root.Name() == name && root.ActiveInHierarchy() && !root.IsDestroyMarked())
            {
                heights.push_back(root.GetTransform().Position().y);
            }
        }
        return heights;
    };
    struct Case
    {
        const char* Name;
        bool First;
        bool Second;
        float Rise; // the second text's height over the first's
    };

    // Both orders are tried because the lift depends on which text is already up, not on which
    // kind it is.
    const Case cases[] = {
        {"grow, then double grow", false, true, ParticleController::GROW_TEXT_STACK},
        {"double grow, then grow", true, false, ParticleController::GROW_TEXT_STACK},
        {"grow twice", false, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        _particles->PlayPlayerGrow(c.First);
        // Well within the first text's life, so it is still showing when the second is asked for.
        _harness.StepSeconds(0.2f);
        _particles->PlayPlayerGrow(c.Second);
        _harness.Step();
        const std::vector<float> first = shown(c.First ? "PlayerDoubleGrowText" : "PlayerGrowText");
        const std::vector<float> second = shown(c.Second ? "PlayerDoubleGrowText" : "PlayerGrowText");
        // With the same text twice both lookups return the same two entries, so the heights are
        // compared inside one list.
        if (c.First == c.Second)
        {
            ASSERT_EQ(first.size(), 2u);
            EXPECT_FLOAT_EQ(first[1], first[0]);
        }
        else
        {
            ASSERT_EQ(first.size(), 1u);
            ASSERT_EQ(second.size(), 1u);
            EXPECT_NEAR(second[0] - first[0], c.Rise, 1e-4f);
        }
        // Lets both texts end. One still up would lift the next case's text or spoil its count.
        _harness.StepSeconds(1.5f);
    }
}

// The keys burst hangs on the ball and is destroyed with it, so the pool has to drop an instance
// it did not remove itself and must not hand it out again.
TEST_F(Particles, APooledEffectThatWentWithItsParentLeavesThePool)
{
    _particles->KeysPrefab = "effects/Keys";
    Engine::GameObject* ball = _harness.World().CreateObject("Ball", _root);
    ball->SetTag("Player");
    _particles->PlayKeysCollectedOnPlayer();
    _harness.Step();
    ASSERT_EQ(_particles->Pool().Kept("effects/Keys"), 1u);
    _harness.World().Destroy(ball); // a skin change replaces the ball with the burst on it
    // Two frames: the ball goes at the end of the first, and the pool notices the loss in the
    // second.
    _harness.Step(2);
    EXPECT_EQ(_particles->Pool().Kept("effects/Keys"), 0u);
    // The old ball is gone, and the burst needs an object tagged Player to play on.
    _harness.World().CreateObject("Ball", _root)->SetTag("Player");
    _particles->PlayKeysCollectedOnPlayer();
    _harness.Step();
    EXPECT_EQ(_particles->Pool().Kept("effects/Keys"), 1u) << "a new one in its place";
}

// Reserved effects are built ahead one a frame, in the order they were asked for, whatever else is in use; a kind
// whose instances went with their parent is built back up to its reserve.
TEST_F(Particles, ReservesAreBuiltOneAFrameInOrderAndBuiltBackAfterALoss)
{
    EffectPool& pool = _particles->Pool();
    Engine::GameObject* ball = _harness.World().CreateObject("Ball", _root);
    // One in use all along, from before the reserves were asked for.
    ASSERT_NE(pool.Spawn("effects/PlayerGrowText", ball), nullptr);
    // Three instances are owed in all, two keys bursts and then one coins burst, so building them
    // takes three frames.
    pool.Reserve("effects/Keys", 2);
    pool.Reserve("effects/CoinsSmall", 1);

    struct Step
    {
        size_t Keys;
        size_t Coins;
    };

    // One row a frame: the first keys burst, the second, then the coins burst, and a fourth frame
    // in which nothing more is built. The grow text has no reserve and stays at the one instance
    // in use.
    const Step steps[] = {{1, 0}, {2, 0}, {2, 1}, {2, 1}};
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(i);
        _harness.Step();
        EXPECT_EQ(pool.Kept("effects/Keys"), steps[i].Keys);
        EXPECT_EQ(pool.Kept("effects/CoinsSmall"), steps[i].Coins);
        EXPECT_EQ(pool.Kept("effects/PlayerGrowText"), 1u);
    }

    // Both keys bursts out on the ball, which then goes (at the end of the frame): the pool loses them and builds
    // its reserve back.
    ASSERT_NE(pool.Spawn("effects/Keys", ball), nullptr);
    // The second spawn takes the last idle keys burst, so both are on the ball when it goes.
    ASSERT_NE(pool.Spawn("effects/Keys", ball), nullptr);
    _harness.World().Destroy(ball);
    struct After
    {
        size_t Keys;
        size_t IdleKeys;
        size_t Coins;
    };

    // In the first frame the ball is still there until the end, so two are kept and none is idle.
    // In the second the pool drops both and already builds one, giving 1 and 1. The third brings
    // it back to 2 and 2, and the fourth adds nothing. The coins burst was not on the ball and
    // stays throughout.
    const After after[] = {{2, 0, 1}, {1, 1, 1}, {2, 2, 1}, {2, 2, 1}};
    for (size_t i = 0; i < std::size(after); ++i)
    {
        SCOPED_TRACE("after the loss " + std::to_string(i));
        _harness.Step();
        EXPECT_EQ(pool.Kept("effects/Keys"), after[i].Keys);
        EXPECT_EQ(pool.Idle("effects/Keys"), after[i].IdleKeys);
        EXPECT_EQ(pool.Kept("effects/CoinsSmall"), after[i].Coins);
    }
}
