/*
 * Checks the track's trigger components by calling their OnTriggerEnter directly with tagged
 * colliders, so nothing has to move or collide. Most tests build a few objects in a fresh world,
 * send in a visitor with the wrong tag to show that nothing happens, then one with a player tag,
 * and read the result from the objects. Frames are run where a result waits for a component's
 * start, an animator, a timer or a removal. The tag rules and the shedding arithmetic are tested
 * on their own, without the fixture.
 */
#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/mechanics/AnimatedColletiblesTrigger.h"
#include "game/mechanics/AttractionController.h"
#include "game/mechanics/AutoDestroyable.h"
#include "game/mechanics/ChestComponent.h"
#include "game/mechanics/CollectibleController.h"
#include "game/mechanics/CollectibleKeyComponent.h"
#include "game/mechanics/CollidersEnabler.h"
#include "game/mechanics/DestroyObjectAnimationHandler.h"
#include "game/mechanics/FinishZoneController.h"
#include "game/mechanics/MultipleCollectibleTrigger.h"
#include "game/mechanics/ObjectsEnableHelper.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Brindlemoss::Casual::Ball;
using Brindlemoss::Casual::SDK::GameManager;

namespace
{

constexpr float FRAME = 1.0f / 60.0f;

// A bare world with a visitor that the track switches take for the ball, and one they must ignore.
class TrackSwitches : public ::testing::Test
{
protected:
    void SetUp() override { Brindlemoss::RegisterGameComponents(); }

    // Each call makes a new object that stays in the world. The handlers get its collider as their
    // argument, so its position plays no part; the tag is what the tests vary.
    Engine::Collider& Visitor(const std::string& tag)
    {
        Engine::GameObject* object = world.CreateObject("Visitor " + tag);
        object->SetTag(tag);
        return *object->AddComponent<Engine::SphereCollider>();
    }

    Engine::Collider& Ball() { return Visitor("Player"); }

    // Runs whole frames until their sum reaches the time asked for, so it can overshoot by about a
    // frame, and zero runs none. Checks near a deadline therefore keep about a tenth of a second
    // away from it.
    void Seconds(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += FRAME)
        {
            world.Frame(FRAME);
        }
    }

    // A central game state that only answers (its start-up never runs), for the speed multiplier and the counters.
    GameManager& Game()
    {
        // Made on first use and then shared, so tests that don't need the game state run without
        // one.
        if (!_game)
        {
            Engine::GameObject* object = world.CreateObject("Managers");
            // The order matters: the object is inactive while the component is added, and the
            // component is disabled before the object goes active, so no moment is left in which
            // its start-up could run.
            object->SetActive(false);
            auto* game = object->AddComponent<GameManager>();
            game->SetEnabled(false);
            object->SetActive(true);
            _game = game;
        }
        return *_game;
    }

    // Gives each caller its own object and animator, so two animators built from one text keep
    // separate states and speeds. A parse error is only recorded here, because a fatal assertion
    // can't be used in a function that returns a value.
    Engine::Animator& AnimatorWith(const std::string& controllerText)
    {
        std::string error;
        auto controller = Engine::AnimationLibrary::ParseController(controllerText, "formation", "formation", &error);
        EXPECT_TRUE(controller) << error;
        auto* animator = world.CreateObject("Formation")->AddComponent<Engine::Animator>();
        animator->SetController(controller);
        return *animator;
    }

    Engine::Runtime world;

private:
    // A handle doesn't own the game state; the world does.
    Engine::Handle<GameManager> _game;
};

} // namespace

TEST_F(TrackSwitches, ObjectsEnableHelperEnablesOnceAndDisablesEveryTime)
{
    Engine::GameObject* shown = world.CreateObject("Shown");
    shown->SetActive(false);
    Engine::GameObject* hidden = world.CreateObject("Hidden");
    Engine::GameObject* helperObject = world.CreateObject("Switch");
    auto* collider = helperObject->AddComponent<Engine::BoxCollider>();
    collider->SetIsTrigger(true);
    // Starts switched off, so the check after the first frame can pass only if the helper switched
    // it on.
    collider->SetEnabled(false);
    auto* helper = helperObject->AddComponent<ObjectsEnableHelper>();
    helper->ObjectsForEnable = {shown};
    helper->ObjectsForDisable = {hidden};
    world.Frame(FRAME);
    EXPECT_TRUE(collider->Enabled()) << "switched on when the helper starts";

    helper->OnTriggerEnter(Visitor("Untagged"));
    EXPECT_FALSE(shown->ActiveSelf());
    EXPECT_TRUE(hidden->ActiveSelf());

    helper->OnTriggerEnter(Ball());
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_TRUE(helper->enabled);

    // Both lists put back; the second entry applies only the disable list.
    shown->SetActive(false);
    hidden->SetActive(true);
    // The lower-case tag also shows that case is ignored on this path.
    helper->OnTriggerEnter(Visitor("player"));
    EXPECT_FALSE(shown->ActiveSelf()) << "the enable list acts once";
    EXPECT_FALSE(hidden->ActiveSelf()) << "the disable list acts every time";
    // A direct call finds the enable list spent too, so acting once isn't a matter of the trigger
    // alone.
    helper->ActivateEnable();
    EXPECT_FALSE(shown->ActiveSelf());
}

TEST_F(TrackSwitches, DelayedObjectsEnableHelperSwitchesItsColliderOnAfterThreeSeconds)
{
    struct Case
    {
        bool Delayed;
        float Seconds;
        bool ColliderOn;
    };

    // The last two rows stand on either side of the three-second delay. With the start-up frame
    // and the overshoot, 2.9 s comes to no more than about 2.94 s, still short of it.
    const Case cases[] = {{false, 0.0f, true}, {true, 2.9f, false}, {true, 3.1f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "delayed " << c.Delayed << " after " << c.Seconds << " s");
        Engine::GameObject* object = world.CreateObject("Switch");
        // Inactive until the delay flag is set, because the helper reads the flag when it starts.
        object->SetActive(false);
        auto* collider = object->AddComponent<Engine::BoxCollider>();
        collider->SetEnabled(false);
        object->AddComponent<ObjectsEnableHelper>()->DelayedTriggerActivation = c.Delayed;
        object->SetActive(true);
        world.Frame(FRAME);
        Seconds(c.Seconds);
        EXPECT_EQ(collider->Enabled(), c.ColliderOn);
        world.Destroy(object);
    }
}

TEST_F(TrackSwitches, CollidersEnablerReadsObjectsWithCollidersAndSwitchesBothLists)
{
    // The door starts disabled and the wall enabled, so one entry has to flip both. The lists name
    // objects by their path from the root, and do so before the children appear in the text.
    const char* text = R"({"name": "Switch", "components": [
        {"type": "CollidersEnabler", "CollidersForEnable": ["Switch/Door"], "CollidersForDisable": ["Switch/Wall"]}],
      "children": [
        {"name": "Door", "components": [{"type": "BoxCollider", "enabled": false}]},
        {"name": "Wall", "components": [{"type": "SphereCollider"}]}]})";
    std::string error;
    auto asset = Engine::ParseSceneText(text, "switch.json", &error);
    ASSERT_TRUE(asset) << error;
    std::vector<std::string> errors;
    Engine::GameObject* root = Engine::BuildSceneAsset(*asset, world, &world.ActiveScene(), nullptr, &errors).front();
    ASSERT_TRUE(errors.empty()) << errors.front();
    auto* enabler = root->GetComponent<CollidersEnabler>();
    auto* door = root->Find("Door")->GetComponent<Engine::Collider>();
    auto* wall = root->Find("Wall")->GetComponent<Engine::Collider>();
    // Fatal, because the next line indexes the list. That line shows that the entry, written as an
    // object's path, has become the collider on it.
    ASSERT_EQ(enabler->CollidersForEnable.size(), 1u);
    EXPECT_EQ(enabler->CollidersForEnable[0].Get(), door);

    enabler->OnTriggerEnter(Visitor("Untagged"));
    EXPECT_FALSE(door->Enabled());
    EXPECT_TRUE(wall->Enabled());
    enabler->OnTriggerEnter(Ball());
    EXPECT_TRUE(door->Enabled());
    EXPECT_FALSE(wall->Enabled());

    // A named object without a collider is a load error that names it.
    const char* bad =
        R"({"name": "Switch", "components": [{"type": "CollidersEnabler", "CollidersForEnable": ["Switch/Empty"]}],
      "children": [{"name": "Empty"}]})";
    asset = Engine::ParseSceneText(bad, "bad_switch.json", &error);
    ASSERT_TRUE(asset) << error;
    Engine::LogCapture log;
    errors.clear();
    Engine::BuildSceneAsset(*asset, world, &world.ActiveScene(), nullptr, &errors);
    // One bad name gives exactly one error. The size is asserted first because the message is read
    // by index.
    ASSERT_EQ(errors.size(), 1u);
    // The message gives the path with a leading slash, though the scene text writes it without
    // one.
    EXPECT_NE(errors[0].find("'/Switch/Empty' has no collider"), std::string::npos) << errors[0];
}

TEST_F(TrackSwitches, AutoDestroyableAndTheAnimationHandlerRemoveTheirObjects)
{
    Engine::GameObject* fragment = world.CreateObject("Fragment");
    fragment->AddComponent<AutoDestroyable>();
    // Handles, not raw pointers, are kept for the checks after removal: a handle turns false once
    // its object is gone, where a raw pointer would dangle.
    const Engine::Handle<Engine::GameObject> fragmentHandle(fragment);
    Engine::GameObject* flying = world.CreateObject("FlyingCubes");
    Engine::GameObject* animated = world.CreateObject("Animated", flying);
    animated->AddComponent<DestroyObjectAnimationHandler>();
    const Engine::Handle<Engine::GameObject> flyingHandle(flying);

    // The event goes to the child, and the 1 says that one receiver took it. What disappears is
    // the parent, seen after the next frame.
    EXPECT_EQ(Engine::SendEvent(*animated, "OnDestroyParentEvent"), 1);
    world.Frame(FRAME);
    EXPECT_FALSE(flyingHandle) << "the event removes the whole flying object";

    // With the frame above, the fragment is now about 1.92 s old and must live; 0.2 s more takes
    // it past two seconds.
    Seconds(1.9f);
    EXPECT_TRUE(fragmentHandle);
    Seconds(0.2f);
    EXPECT_FALSE(fragmentHandle) << "two seconds after it started";
}

TEST_F(TrackSwitches, FormationTriggersPlayAtTheLevelsPace)
{
    // Moving is reached through the Play trigger from any state. No transition leads to
    // MultiCollectiblePlay, so that state has to be played by name.
    constexpr const char* FORMATION = R"({"layers": [{"states": [{"name": "Still"}, {"name": "Moving"},
        {"name": "MultiCollectiblePlay"}], "transitions": [{"trigger": "Play", "from": "any", "to": "Moving"}]}]})";
    const float multiplier = Game().GetSpeedMultiplier();
    // With a multiplier of 1 the speed checks below would pass even if nothing had changed the
    // speed.
    ASSERT_NE(multiplier, 1.0f);

    Engine::Animator& formation = AnimatorWith(FORMATION);
    Engine::Animator& extra = AnimatorWith(FORMATION);
    auto* once = world.CreateObject("Trigger")->AddComponent<AnimatedColletiblesTrigger>();
    once->CollectibleAnimator = &formation;
    once->AdditionalAnimator = &extra;
    once->OnTriggerEnter(Visitor("Untagged"));
    EXPECT_FALSE(once->activated);
    // Two entries and a direct call make three activations. If each one counted, the speed would
    // be the multiplier cubed.
    once->OnTriggerEnter(Visitor("PLAYER"));
    once->OnTriggerEnter(Ball());
    once->Activate();
    // The animators need a frame to act on the trigger. The replay further down is checked without
    // one, since playing a state by name takes effect at once.
    world.Frame(FRAME);
    for (Engine::Animator* animator : {&formation, &extra})
    {
        EXPECT_EQ(animator->CurrentStateName(0), "Moving");
        EXPECT_FLOAT_EQ(animator->Speed(), multiplier) << "sped up once, however often entered";
    }

    Engine::Animator& replayed = AnimatorWith(FORMATION);
    auto* every = world.CreateObject("Trigger")->AddComponent<MultipleCollectibleTrigger>();
    every->OnTriggerEnter(Ball()); // no animator: nothing to do
    every->CollectibleAnimator = &replayed;
    every->OnTriggerEnter(Ball());
    EXPECT_EQ(replayed.CurrentStateName(0), "MultiCollectiblePlay");
    every->OnTriggerEnter(Ball());
    EXPECT_FLOAT_EQ(replayed.Speed(), multiplier * multiplier) << "every entry speeds the replay up";
}

TEST_F(TrackSwitches, FinishZoneHidesItselfOnlyFromItsUnlockedOrIdleState)
{
    // There are no transitions, so a change of state can come only from a state being played by
    // name.
    constexpr const char* ZONE = R"({"layers": [{"default": "Other", "states": [{"name": "Other"},
        {"name": "FinishZoneIdle"}, {"name": "FinishZoneUnlock"}, {"name": "FinishZoneDeleteUnlock"},
        {"name": "FinishZoneDeleteLock"}]}]})";

    struct Case
    {
        const char* Before;
        const char* After;
    };

    // The unlocked and idle states have different ways out. The other two rows must stay as they
    // are, including a zone that is already on its way out.
    const Case cases[] = {{"FinishZoneUnlock", "FinishZoneDeleteUnlock"},
                          {"FinishZoneIdle", "FinishZoneDeleteLock"},
                          {"Other", "Other"},
                          {"FinishZoneDeleteLock", "FinishZoneDeleteLock"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Before);
        Engine::Animator& animator = AnimatorWith(ZONE);
        animator.Play(c.Before);
        auto* zone = animator.GetGameObject().AddComponent<FinishZoneController>();
        zone->ZoneAnimator = &animator;
        auto* trigger = world.CreateObject("Hide")->AddComponent<FinishZoneHideTrigger>();
        trigger->Controller = zone;
        trigger->OnTriggerEnter(Visitor("Untagged"));
        EXPECT_EQ(animator.CurrentStateName(0), c.Before);
        trigger->OnTriggerEnter(Ball());
        EXPECT_EQ(animator.CurrentStateName(0), c.After);
    }
}

TEST_F(TrackSwitches, KeyIsTakenOnceByAnythingTaggedWithPlayer)
{
    GameManager& game = Game();
    game.GameOver = false;
    Engine::GameObject* keyObject = world.CreateObject("Key");
    auto* key = keyObject->AddComponent<CollectibleKeyComponent>();
    const Engine::Handle<Engine::GameObject> handle(keyObject);

    key->OnTriggerEnter(Visitor("Untagged"));
    EXPECT_EQ(game.CurrentKeysCollected, 0);
    // MainPlayer contains the player tag without being equal to it, so the key accepts a wider set
    // of visitors than an exact match would. The ball then enters before any frame has run, while
    // the key object may still be there, and must not count again.
    key->OnTriggerEnter(Visitor("MainPlayer"));
    key->OnTriggerEnter(Ball());
    EXPECT_EQ(game.CurrentKeysCollected, 1);
    world.Frame(FRAME);
    EXPECT_FALSE(handle);
}

TEST(TrackTags, EqualityAndContainmentIgnoreCase)
{
    struct Case
    {
        const char* Tag;
        bool Equals;
        bool Contains;
    };

    // MainPlayer is the row that tells the two checks apart: it contains the tag but doesn't equal
    // it. An empty tag passes neither.
    const Case cases[] = {{"Player", true, true},      {"player", true, true},     {"PLAYER", true, true},
                          {"MainPlayer", false, true}, {"Untagged", false, false}, {"", false, false}};
    Engine::Runtime world;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Tag);
        Engine::GameObject* object = world.CreateObject("Tagged");
        object->SetTag(c.Tag);
        EXPECT_EQ(IsPlayerTag(*object), c.Equals);
        EXPECT_EQ(TagContainsPlayer(*object), c.Contains);
    }
}

// The count is the frame time divided by the interval, rounded to the nearest whole number and
// never below one in these rows. A frame of 0.1 s over 0.25 s gives 0.4, which would round to 0
// but still sheds one cube. The two half-way rows use values that binary floats hold exactly, so
// the quotients really are 2.5 and 3.5.
TEST(GamblingShedding, RemovalsPerFrameRoundTheRatioHalvesToEven)
{
    struct Case
    {
        float Frame;
        float Interval;
        int Cubes;
    };

    const Case cases[] = {
        {1.0f / 30.0f, 1.0f / 150.0f, 5}, // the run's usual pace
        {0.25f, 0.25f, 1},                // a frame as long as the interval
        {0.1f, 0.25f, 1},                 // shorter frames take one cube when the timer expires
        {0.5f, 0.25f, 2},
        {0.625f, 0.25f, 2}, // 2.5 goes to the even 2
        {0.875f, 0.25f, 4}, // 3.5 goes to the even 4
        {0.7f, 0.25f, 3},   // 2.8
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Frame << " / " << c.Interval);
        EXPECT_EQ(AttractionController::CubesToShed(c.Frame, c.Interval), c.Cubes);
    }
}

TEST_F(TrackSwitches, ChestFillsAsTheCubesGoInAndEmptiesWhenItOpens)
{
    Engine::GameObject* section = Engine::Instantiate("track/ChestSection");
    ASSERT_NE(section, nullptr);
    auto* chest = section->GetComponentInChildren<ChestComponent>();
    ASSERT_NE(chest, nullptr);
    Engine::Transform& body = chest->chest->GetTransform();
    // Copied before filling starts, as the measure for both the growth and the return to empty.
    const Engine::Vec3 emptyScale = body.LocalScale();
    EXPECT_FLOAT_EQ(chest->FillWeight(), chest->minBlendshapeValue);
    EXPECT_FALSE(chest->particles->ActiveSelf());
    // Initialize alone sets the filling going: from here the weight rises with time, and the test
    // puts in no cubes.
    chest->Initialize(37);
    EXPECT_EQ(chest->Capacity, 37);
    EXPECT_FALSE(chest->opened);
    EXPECT_EQ(chest->GetPointForFinishFx(), &chest->GetGameObject());

    // Filling: half-way through the carry the chest is about half full and drawn bigger; then full.
    Seconds(ChestComponent::FILL_SECONDS / 2.0f);
    // The middle of the weight range, not half the maximum, as the minimum may be above zero. The
    // tolerance of a tenth of the maximum leaves room for whole frames.
    const float half = (chest->minBlendshapeValue + chest->maxBlendshapeValue) / 2.0f;
    EXPECT_NEAR(chest->FillWeight(), half, 0.1f * chest->maxBlendshapeValue);
    EXPECT_GT(body.LocalScale().y, emptyScale.y);
    const float halfHeight = body.LocalScale().y;
    // This brings the total to one and a half times the fill time, so it also shows that the
    // weight stops at its maximum.
    Seconds(ChestComponent::FILL_SECONDS);
    EXPECT_FLOAT_EQ(chest->FillWeight(), chest->maxBlendshapeValue);
    EXPECT_GT(body.LocalScale().y, halfHeight);
    EXPECT_FALSE(chest->Filling());

    // Opening empties the chest and shows the particles within the call. The lid is animated and
    // needs the half second below.
    chest->OpenChest();
    EXPECT_TRUE(chest->opened);
    EXPECT_FLOAT_EQ(chest->FillWeight(), chest->minBlendshapeValue);
    EXPECT_EQ(body.LocalScale(), emptyScale) << "an opened chest is drawn empty";
    EXPECT_TRUE(chest->particles->ActiveSelf());
    Seconds(0.5f);
    EXPECT_EQ(chest->chestCapAnimator->CurrentStateName(0), "ChestOpen");
    const Engine::GameObject& lid = *chest->chestCap->Find("Lid");
    // The height is taken relative to the cap, so where the section stands doesn't matter. It
    // shows that the animation really moves the lid, which the state's name alone would not.
    EXPECT_GT(lid.GetTransform().Position().y - chest->chestCap->GetTransform().Position().y, 0.4f)
        << "the lid swung up about its back edge";
}
