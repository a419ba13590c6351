/*
 * Steps animators through frames of known length and compares state, normalized time and the
 * values written to objects with figures worked out by hand. Some tests play the controllers
 * "test_mover" and "test_states" by name; the others build clips, states and layers in code, so
 * that each curve key and exit time can be read beside the expectation. The table-driven tests
 * create a fresh Runtime for each case, so no state, trigger or pose carries over. Normalized time
 * counts passes of a state: it grows beyond 1, and exits are given on that same scale.
 */
#include "AnimationTestSupport.h"

#include "engine/animation/AnimationProperties.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Image.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Engine;
using AnimationTesting::AnimationWorld;

namespace
{

// Frames of a quarter second keep every state time exact in binary.
constexpr float QUARTER = 0.25f;

// Takes the value of the "testGlow" animation property.
class Glow : public Component
{
    ENGINE_COMPONENT("Glow")
public:
    // Starts at a value no case writes, so a property that never arrives is told apart from one
    // that does.
    float Value = -1.0f;
};

} // namespace

using AnimatorPlayback = AnimationWorld;

TEST_F(AnimatorPlayback, ClipMovesAChildOverTimeAndTouchesNothingElse)
{
    Animator* animator = AnimatedObject("Mover", "test_mover");
    GameObject& mover = animator->GetGameObject();
    // The mover stands off the origin and the child has its own y, z and scale, so a channel
    // overwritten with a default value would be seen.
    mover.GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    GameObject* child = _world.CreateObject("Child", &mover);
    child->GetTransform().SetLocalPosition({0.0f, 5.0f, -2.0f});
    child->GetTransform().SetLocalScale(Vec3(3.0f));

    struct Step
    {
        int Frames;
        float ExpectedX;
    };

    // The clip runs x from 0 to 10 over one second and then holds.
    const Step steps[] = {{15, 2.5f}, {15, 5.0f}, {30, 10.0f}, {30, 10.0f}};
    // At 60 frames a second the running totals of 15, 30, 60 and 90 frames are 0.25, 0.5, 1 and
    // 1.5 s, which gives x = 2.5, 5, 10 and again 10.
    int total = 0;
    for (const Step& step : steps)
    {
        Frames(step.Frames, 1.0f / 60.0f);
        total += step.Frames;
        SCOPED_TRACE("after " + std::to_string(total) + " frames");
        const Vec3 local = child->GetTransform().LocalPosition();
        // A sixtieth of a second is not exact in binary and its error adds up, hence the
        // tolerance. The untouched channels are compared exactly, since nothing may write them.
        EXPECT_NEAR(local.x, step.ExpectedX, 1e-3f);
        EXPECT_EQ(local.y, 5.0f) << "only the animated channel changes";
        EXPECT_EQ(local.z, -2.0f);
        EXPECT_EQ(child->GetTransform().LocalScale(), Vec3(3.0f));
        // The mover is neither rotated nor scaled, so the child's world x is the mover's 1 plus
        // the local x.
        EXPECT_NEAR(child->GetTransform().Position().x, 1.0f + step.ExpectedX, 1e-3f) << "world placement follows";
    }
    EXPECT_EQ(mover.GetTransform().LocalPosition(), Vec3(1.0f, 0.0f, 0.0f))
        << "the animated object itself has no curve";
    EXPECT_NEAR(animator->NormalizedTime(), 1.5f, 1e-3f) << "a state that does not loop keeps counting past its end";
}

TEST_F(AnimatorPlayback, StatesFollowPlayExitsTriggersAndSpeeds)
{
    using Frames = std::function<void(int)>;

    // A script gets the animator and a function that runs a number of quarter-second frames; the
    // expected state and time are those after its last frame.
    struct Case
    {
        const char* Name;
        std::function<void(Animator&, const Frames&)> Script;
        const char* ExpectedState;
        float ExpectedNormalized;
    };

    // One frame moves Idle on by 0.25 and Run by 0.125, so a pass of Run takes 2 s. The figures
    // for these two states follow from that: ten frames of Run give 1.25, for example.
    const Case cases[] = {
        {"starts in the layer's default state", [](Animator&, const Frames& frames) { frames(1); }, "Idle", 0.25f},
        {"playing another state starts it from 0",
         [](Animator& a, const Frames& frames) {
             a.Play("Run");
             frames(1);
         },
         "Run", 0.125f},
        {"playing the current state without a time goes on",
         [](Animator& a, const Frames& frames) {
             a.Play("Run");
             frames(2);
             // Code may ask for the same state again and again without holding it at its start:
             // the three frames add up to 0.375.
             a.Play("Run");
             frames(1);
         },
         "Run", 0.375f},
        {"playing the current state with a time restarts it",
         [](Animator& a, const Frames& frames) {
             a.Play("Run");
             frames(2);
             // An explicit time, even 0, makes the call a jump; the two frames played before it no
             // longer count.
             a.Play("Run", 0, 0.0f);
             frames(1);
         },
         "Run", 0.125f},
        {"playing from a normalized time",
         [](Animator& a, const Frames& frames) {
             a.Play("Run", 0, 0.5f);
             frames(1);
         },
         "Run", 0.625f},
        {"a looping state's normalized time grows past 1",
         [](Animator& a, const Frames& frames) {
             a.Play("Run");
             frames(10);
         },
         "Run", 1.25f},
        {"an exit hands the rest of the step to the next state",
         [](Animator& a, const Frames& frames) {
             a.Play("Jump");
             frames(2); // 0.5 s crosses the exit at 0.4 s: 0.1 s go to Idle
             EXPECT_TRUE(a.IsInState("Idle"));
             EXPECT_NEAR(a.NormalizedTime(), 0.1f, 1e-5f);
             frames(1);
         },
         "Idle", 0.35f},
        {"a looping state's exit below 1 waits for that point of a pass",
         [](Animator& a, const Frames& frames) {
             // Each frame adds 0.125: 2.375 after the first and 2.5 after the second, where the
             // exit is taken. The third frame belongs to Idle and brings it to 0.25.
             a.Play("Patrol", 0, 2.25f); // the exit at 0.5 of a pass comes at 2.5
             frames(1);
             EXPECT_TRUE(a.IsInState("Patrol"));
             frames(2); // 0.5 s reach it: the rest of the step is Idle's
         },
         "Idle", 0.25f},
        {"a state's own speed",
         [](Animator& a, const Frames& frames) {
             a.Play("Slow");
             frames(4);
         },
         "Slow", 0.25f},
        {"speed 0 holds",
         [](Animator& a, const Frames& frames) {
             a.Play("Run");
             frames(2);
             a.SetSpeed(0.0f);
             frames(4);
         },
         "Run", 0.25f},
        {"speed 2 doubles",
         [](Animator& a, const Frames& frames) {
             a.SetSpeed(2.0f);
             // The speed belongs to the animator and survives the change of state: 0.5 s at double
             // speed is 1 s, half a pass of Run.
             a.Play("Run");
             frames(2);
         },
         "Run", 0.5f},
        {"a negative speed holds",
         [](Animator& a, const Frames& frames) {
             a.Play("Run");
             // A negative speed does not play backwards; the time stays at 0, where Play put it.
             a.SetSpeed(-1.0f);
             frames(2);
         },
         "Run", 0.0f},
        {"a trigger from any state",
         [](Animator& a, const Frames& frames) {
             a.Play("Run");
             frames(2);
             // The first frame enters Idle and gives it the full step. A trigger left set would
             // enter Idle again in the second frame and end at 0.25 instead of 0.5.
             a.SetTrigger("Reset");
             frames(2); // taken once: the second frame goes on in Idle
         },
         "Idle", 0.5f},
        {"a trigger waits, set, until its transition's state is reached",
         [](Animator& a, const Frames& frames) {
             a.Play("Run");
             frames(1);
             a.SetTrigger("Go"); // only from Idle
             frames(1);
             EXPECT_TRUE(a.IsInState("Run"));
             // Idle is where "Go" leads on from, so the trigger still waiting is taken in the next
             // frame, and Run gets that whole step.
             a.Play("Idle");
             frames(1);
         },
         "Run", 0.125f},
        {"a reset trigger is not taken",
         [](Animator& a, const Frames& frames) {
             a.SetTrigger("Go");
             a.ResetTrigger("Go");
             frames(1);
         },
         "Idle", 0.25f},
        {"an unknown state or trigger changes nothing",
         [](Animator& a, const Frames& frames) {
             // Unknown names are no error either: the count of error lines checked after each
             // script must stay 0.
             a.Play("Flying");
             a.SetTrigger("Soar");
             frames(1);
         },
         "Idle", 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Runtime world;
        GameObject* object = world.CreateObject("Runner");
        auto* animator = object->AddComponent<Animator>();
        animator->SetController("test_states");
        // Without a controller the script would have no states to play, so the test stops here if
        // the name was not resolved.
        ASSERT_TRUE(animator->Controller());
        LogCapture log;
        c.Script(*animator, [&](int count) {
            for (int i = 0; i < count; ++i)
            {
                world.Frame(QUARTER);
            }
        });
        EXPECT_EQ(animator->CurrentStateName(), c.ExpectedState);
        EXPECT_TRUE(animator->IsInState(c.ExpectedState));
        EXPECT_NEAR(animator->NormalizedTime(), c.ExpectedNormalized, 1e-5f);
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Joined();
    }
}

TEST_F(AnimatorPlayback, StatesWriteTheirPoseAndLayersPlayTogether)
{
    Animator* animator = AnimatedObject("Runner", "test_states");
    Transform& transform = animator->GetTransform();
    // Layers count from 0, so the two here are 0 and 1. Asking layer 2 for its state gives an
    // empty name, and HasState looks in one layer, by default the first.
    ASSERT_EQ(animator->LayerCount(), 2);
    EXPECT_EQ(animator->CurrentStateName(1), "Blink");
    EXPECT_EQ(animator->CurrentStateName(2), "") << "no such layer";
    EXPECT_TRUE(animator->HasState("Jump"));
    EXPECT_FALSE(animator->HasState("Jump", 1));

    animator->Play("Run", 0, 0.5f); // x = 1 at the start of the step
    Frames(1, 0.125f);
    // Run moves x by 1 a second: starting from half of its 2 s pass, x = 1, an eighth of a second
    // brings it to 1.125.
    EXPECT_NEAR(transform.LocalPosition().x, 1.125f, 1e-5f);
    EXPECT_NEAR(transform.LocalScale().x, 1.5f, 1e-5f) << "the second layer's clip, from its own file";

    animator->Play("Jump");
    Frames(1, 0.125f);
    EXPECT_NEAR(transform.LocalPosition().y, 0.25f, 1e-5f);
    EXPECT_NEAR(transform.LocalPosition().x, 1.125f, 1e-5f) << "a state writes only what its clip animates";
    // Play changed the first layer alone. Blink has run for two steps, 0.25 s in all, and its
    // scale has gone on from 1.5 to 2.
    EXPECT_NEAR(transform.LocalScale().x, 2.0f, 1e-5f);

    animator->Play("Run");
    Frames(16, 0.125f); // Run at 2 s is back at the start of its loop; Blink at 2.25 s is a quarter into a pass
    EXPECT_NEAR(transform.LocalPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(transform.LocalScale().x, 2.0f, 1e-5f);
}

TEST_F(AnimatorPlayback, BuiltInAndRegisteredPropertiesReachTheirTarget)
{
    TypeRegistry::Get().Register<Glow>();
    // The property has to be registered before a curve names it, because AddCurve refuses names it
    // does not know. The setter itself passes over objects that carry no Glow.
    AnimationProperties::Register("testGlow", [](GameObject& object, float value) {
        if (auto* glow = object.GetComponent<Glow>())
        {
            glow->Value = value;
        }
    });

    struct Case
    {
        const char* Property;
        float Value;
        std::function<float(GameObject&)> Read;
    };

    // "active" appears twice because a float drives a switch: from 0.5 up the object is on, so 0.7
    // turns it on and 0 turns it off. Both rotation properties are read back as Euler angles in
    // degrees.
    const Case cases[] = {
        {"localPosition.z", 3.0f,
         [](GameObject& o) {
             return o.GetTransform().LocalPosition().z;
         }},
        {"localEulerAngles.y", 90.0f,
         [](GameObject& o) {
             return o.GetTransform().LocalEulerAngles().y;
         }},
        {"localRotation.x", 30.0f,
         [](GameObject& o) {
             return o.GetTransform().LocalEulerAngles().x;
         }},
        {"localScale.y", 0.5f,
         [](GameObject& o) {
             return o.GetTransform().LocalScale().y;
         }},
        {"active", 0.0f,
         [](GameObject& o) {
             return o.ActiveSelf() ? 1.0f : 0.0f;
         }},
        {"active", 0.7f,
         [](GameObject& o) {
             return o.ActiveSelf() ? 1.0f : 0.0f;
         }},
        {"testGlow", 0.25f,
         [](GameObject& o) {
             return o.GetComponent<Glow>()->Value;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Property) + " = " + std::to_string(c.Value));
        Runtime world;
        GameObject* root = world.CreateObject("Root");
        GameObject* target = world.CreateObject("Target", world.CreateObject("Holder", root));
        target->AddComponent<Glow>();
        if (std::string(c.Property) == "active")
        {
            // The target is switched, not the root with the Animator, so the animation keeps
            // running while its target is inactive. For 0.7 the target starts off, for 0 it starts
            // on.
            target->SetActive(c.Value < 0.5f); // start on the other side
        }

        auto clip = std::make_shared<AnimationClip>("Pose", 1.0f, false, "code");
        // A single key makes the curve constant, so the expected value does not depend on how far
        // the frame has moved the state.
        ASSERT_TRUE(clip->AddCurve("Holder/Target", c.Property, AnimationCurve{{0.0f, c.Value, 0.0f, 0.0f}}));
        auto controller = std::make_shared<AnimatorController>();
        controller->Name = "pose";
        AnimatorState pose;
        pose.Name = "Pose";
        pose.Clip = clip;
        // The layer's one state is also its default, so the pose plays without a call to Play.
        controller->Layers.push_back({"Base", 0, {pose}, {}});
        auto* animator = root->AddComponent<Animator>();
        animator->SetController(controller);

        world.Frame(QUARTER);
        const float expected = std::string(c.Property) == "active" ? (c.Value >= 0.5f ? 1.0f : 0.0f) : c.Value;
        EXPECT_NEAR(c.Read(*target), expected, 1e-3f);
    }
    AnimationClip clip("Pose", 1.0f, false);
    // The name lacks an "i" and so matches no property; the refused curve must not leave an empty
    // entry in the clip either.
    EXPECT_FALSE(clip.AddCurve("", "localPositon.x", AnimationCurve{})) << "an unknown property is refused";
    EXPECT_TRUE(clip.Curves().empty());
}

// A state that holds one pose (a window idling at full alpha, say) writes nothing while its objects keep that
// pose, and puts back whatever other code changed, at the next step, as it always did.
TEST_F(AnimatorPlayback, AHeldPoseComesBackAfterOtherCodeChangesIt)
{
    struct Case
    {
        const char* Property;
        float Value;
        std::function<void(GameObject&)> Disturb;
        std::function<float(GameObject&)> Read;
        bool Group = false; // the target fades through a canvas group rather than its image
    };

    // The values used here are exact in binary, which allows exact comparisons. Each disturbance
    // sets something other than the held value, so a pose that is not put back cannot pass
    // unnoticed.
    const Case cases[] = {
        {"localPosition.y", 0.5f, [](GameObject& o) { o.GetTransform().SetLocalPosition({0, 2, 0}); },
         [](GameObject& o) { return o.GetTransform().LocalPosition().y; }},
        {"localScale.x", 2.0f, [](GameObject& o) { o.GetTransform().SetLocalScale(Vec3(1.0f)); },
         [](GameObject& o) { return o.GetTransform().LocalScale().x; }},
        {"active", 1.0f, [](GameObject& o) { o.SetActive(false); },
         [](GameObject& o) { return o.ActiveSelf() ? 1.0f : 0.0f; }},
        {"alpha", 1.0f, [](GameObject& o) { o.GetComponent<CanvasGroup>()->Alpha = 0.25f; },
         [](GameObject& o) { return o.GetComponent<CanvasGroup>()->Alpha; }, true},
        {"alpha", 0.5f, [](GameObject& o) { o.GetComponent<Image>()->SetAlpha(0.0f); },
         [](GameObject& o) { return o.GetComponent<Image>()->GetColor().a; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Property) + " = " + std::to_string(c.Value));
        Runtime world;
        GameObject* root = world.CreateObject("Root");
        GameObject* target = world.CreateObject("Target", root);
        // All cases get an image; where a canvas group stands beside it, the alpha is expected in
        // the group.
        target->AddComponent<Image>();
        if (c.Group)
        {
            target->AddComponent<CanvasGroup>();
        }

        // Two equal keys with flat slopes make a looping clip that has the same value at each
        // point of its pass: a pose that is held.
        auto clip = std::make_shared<AnimationClip>("Idle", 1.0f, true, "code");
        ASSERT_TRUE(clip->AddCurve("Target", c.Property, AnimationCurve{{0.0f, c.Value, 0.0f, 0.0f},
                                                                        {1.0f, c.Value, 0.0f, 0.0f}}));
        auto controller = std::make_shared<AnimatorController>();
        controller->Name = "idle";
        AnimatorState idle;
        idle.Name = "Idle";
        idle.Clip = clip;
        controller->Layers.push_back({"Base", 0, {idle}, {}});
        root->AddComponent<Animator>()->SetController(controller);

        world.Frame(QUARTER);
        EXPECT_EQ(c.Read(*target), c.Value) << "the pose is written";
        // Writing the same value again would not show in the value itself, so the transform's
        // version is compared across the step.
        const uint64_t version = target->GetTransform().Version();
        world.Frame(QUARTER);
        EXPECT_EQ(target->GetTransform().Version(), version) << "a pose held writes nothing";

        // The change is made after a step that wrote nothing, the point at which an animator that
        // had stopped looking at its target would miss it.
        c.Disturb(*target);
        world.Frame(QUARTER);
        EXPECT_EQ(c.Read(*target), c.Value) << "what other code changed is put back";
    }
}

// States whose clip holds one pose (or a clip played to its end, or no clip at all) write nothing on most steps;
// their time, passes, speeds and exits go on exactly as those of a state that writes every step, and what other
// code changes is put back exactly where it was before.
TEST_F(AnimatorPlayback, AStateWritingNothingKeepsItsTimeExitsAndSpeeds)
{
    using Frames = std::function<void(int)>;

    struct Case
    {
        const char* Name;
        std::function<void(Animator&, GameObject&, const Frames&)> Script;
        const char* ExpectedState;
        float ExpectedNormalized;
        float ExpectedY; // the target's local y at the end
    };

    // No clip below reaches y = 9, so a 9 at the end can only be the disturbance left in place.
    const auto disturb = [](GameObject& target) {
        target.GetTransform().SetLocalPosition({0, 9, 0});
    };
    const Case cases[] = {
        {"a held pose before its exit",
         [](Animator& a, GameObject&, const Frames& frames) {
             // Nine steps of 0.25 make 2.25, the last step short of Hold's exit at 2.5.
             a.Play("Hold");
             frames(9);
         },
         "Hold", 2.25f, 1.0f},
        {"a held pose's exit, met at the end of a step",
         [](Animator& a, GameObject&, const Frames& frames) {
             // Ten steps meet the exit at exactly 2.5. Nothing of the step is left, yet After is
             // already the current state and has written its y for time 0.
             a.Play("Hold");
             frames(10);
         },
         "After", 0.0f, 0.0f},
        {"a held pose's exit hands on the rest of the step",
         [](Animator& a, GameObject&, const Frames& frames) {
             a.Play("Hold");
             frames(11);
         },
         "After", 0.25f, 0.25f},
        {"a held pose at twice the speed",
         [](Animator& a, GameObject&, const Frames& frames) {
             // At double speed a step counts 0.5, so four steps make 2.0, still before the exit.
             a.SetSpeed(2.0f);
             a.Play("Hold");
             frames(4);
         },
         "Hold", 2.0f, 1.0f},
        {"a held pose sped up on its way to the exit",
         [](Animator& a, GameObject&, const Frames& frames) {
             a.Play("Hold");
             frames(4);
             a.SetSpeed(2.0f);
             frames(4); // 1 + 3 x 0.5 reaches the exit; the fourth step plays After at twice the speed
         },
         "After", 0.5f, 0.5f},
        {"a held pose put back after other code moved it",
         [disturb](Animator& a, GameObject& target, const Frames& frames) {
             a.Play("Hold");
             frames(3);
             // Hold loops, so its pose is still in force and the fourth frame returns y from 9 to
             // 1.
             disturb(target);
             frames(1);
         },
         "Hold", 1.0f, 1.0f},
        {"a clip played to its end",
         [](Animator& a, GameObject&, const Frames& frames) {
             // The clip is half a second long, so each frame is half a pass and five make 2.5. The
             // value stays at the last key's 0.75 from the second frame on.
             a.Play("Done");
             frames(5);
         },
         "Done", 2.5f, 0.75f},
        {"a clip played to its end leaves what other code changed",
         [disturb](Animator& a, GameObject& target, const Frames& frames) {
             a.Play("Done");
             frames(4);
             // Unlike the looping Hold, a clip that has run out no longer claims its target: y
             // keeps the 9, while the state's time goes on as before.
             disturb(target);
             frames(1);
         },
         "Done", 2.5f, 9.0f},
        {"the exit of a clip played to its end",
         [](Animator& a, GameObject&, const Frames& frames) {
             // Six frames reach the exit at 3 passes, and the seventh is After's: 0.25 s in, with
             // y at 0.25.
             a.Play("Done");
             frames(7);
         },
         "After", 0.25f, 0.25f},
        {"a state without a clip",
         [](Animator& a, GameObject&, const Frames& frames) {
             // A state with no clip is timed as if a pass took one second: five quarters give
             // 1.25. Nothing writes y, which stays 0.
             a.Play("Empty");
             frames(5);
         },
         "Empty", 1.25f, 0.0f},
        {"the exit of a state without a clip",
         [](Animator& a, GameObject&, const Frames& frames) {
             a.Play("Empty");
             frames(7);
         },
         "After", 0.25f, 0.25f},
    };
    auto hold = std::make_shared<AnimationClip>("Hold", 1.0f, true, "code");
    ASSERT_TRUE(hold->AddCurve("Target", "localPosition.y",
                               AnimationCurve{{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}));
    auto done = std::make_shared<AnimationClip>("Done", 0.5f, false, "code");
    ASSERT_TRUE(done->AddCurve("Target", "localPosition.y",
                               AnimationCurve{{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.75f, 0.0f, 0.0f}}));
    // Slopes of 1 between the keys (0, 0) and (1, 1) make y equal to the time in seconds. Time
    // handed on by an exit can therefore be read from the pose as well as from the state.
    auto after = std::make_shared<AnimationClip>("After", 1.0f, false, "code");
    ASSERT_TRUE(after->AddCurve("Target", "localPosition.y",
                                AnimationCurve{{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}));
    auto controller = std::make_shared<AnimatorController>();
    controller->Name = "quiet";
    // Rest comes first and is the default state. Having no clip, it writes nothing before a script
    // plays the state under test.
    AnimatorState rest{"Rest", nullptr, 1.0f, std::nullopt};
    // The 4 is After's position in the list of states pushed below, and 2.5 is the exit in passes
    // of the clip. Reordering that list would send all three exits to another state.
    AnimatorState holding{"Hold", hold, 1.0f, ExitTransition{4, 2.5f}};
    AnimatorState ending{"Done", done, 1.0f, ExitTransition{4, 3.0f}};
    AnimatorState empty{"Empty", nullptr, 1.0f, ExitTransition{4, 1.5f}};
    AnimatorState following{"After", after, 1.0f, std::nullopt};
    controller->Layers.push_back({"Base", 0, {rest, holding, ending, empty, following}, {}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Runtime world;
        GameObject* root = world.CreateObject("Root");
        GameObject* target = world.CreateObject("Target", root);
        auto* animator = root->AddComponent<Animator>();
        animator->SetController(controller);
        c.Script(*animator, *target, [&](int count) {
            for (int i = 0; i < count; ++i)
            {
                world.Frame(QUARTER);
            }
        });
        EXPECT_EQ(animator->CurrentStateName(), c.ExpectedState);
        // The comparison allows only a few units of rounding, tight enough to show a time that was
        // rebuilt from skipped steps instead of being kept exactly.
        EXPECT_FLOAT_EQ(animator->NormalizedTime(), c.ExpectedNormalized);
        EXPECT_FLOAT_EQ(target->GetTransform().LocalPosition().y, c.ExpectedY);
    }
}

// A pose found held is looked for again where its test reads: the group's alpha, or the one image's. When the
// object gains or loses components, the next test reads where the alpha is now.
TEST_F(AnimatorPlayback, AHeldPoseIsLookedForWhereItsObjectKeepsItNow)
{
    struct Case
    {
        const char* Name;
        bool Group; // the target starts with a canvas group beside its image
        std::function<void(Runtime&, GameObject&)> Change;
        int Frames; // after the change
        std::function<std::vector<float>(GameObject&)> Read;
        std::vector<float> Expected;
    };

    // Returns the alpha of each image on the object, so comparing with the expected list also
    // checks how many images there are.
    const auto images = [](GameObject& o) {
        std::vector<Image*> found;
        o.GetComponents(found);
        std::vector<float> alphas;
        for (const Image* image : found)
        {
            alphas.push_back(image->GetColor().a);
        }
        return alphas;
    };
    const Case cases[] = {
        {"a group added fades the whole object",
         false,
         [](Runtime&, GameObject& o) { o.AddComponent<CanvasGroup>(); },
         1,
         [images](GameObject& o) {
             // The image was already brought to 0 before the change and must stay there; the
             // group's alpha, appended last, must now reach 0 as well.
             auto read = images(o);
             read.push_back(o.GetComponent<CanvasGroup>()->Alpha);
             return read;
         },
         {0.0f, 0.0f}},
        {"a group removed leaves the image to hold the alpha",
         true,
         [](Runtime& world, GameObject& o) {
             // With the group present the clip leaves the image alone, so 0.25 stays on it. Once
             // the group is gone, the image has to be driven to 0 in its place.
             o.GetComponent<Image>()->SetAlpha(0.25f);
             world.Destroy(o.GetComponent<CanvasGroup>());
         },
         2,
         images,
         {0.0f}},
        {"a second image gets the alpha too",
         false,
         [](Runtime&, GameObject& o) { o.AddComponent<Image>(); },
         1,
         images,
         {0.0f, 0.0f}},
        {"a group's alpha changed by other code",
         true,
         [](Runtime&, GameObject& o) { o.GetComponent<CanvasGroup>()->Alpha = 0.75f; },
         1,
         [](GameObject& o) { return std::vector<float>{o.GetComponent<CanvasGroup>()->Alpha}; },
         {0.0f}},
        {"an image's alpha changed by other code",
         false,
         [](Runtime&, GameObject& o) { o.GetComponent<Image>()->SetAlpha(0.75f); },
         1,
         images,
         {0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Runtime world;
        GameObject* root = world.CreateObject("Root");
        GameObject* target = world.CreateObject("Target", root);
        target->AddComponent<Image>();
        if (c.Group)
        {
            target->AddComponent<CanvasGroup>();
        }
        auto clip = std::make_shared<AnimationClip>("Idle", 1.0f, true, "code");
        // The clip holds alpha at 0, so a value left over from a change, or a component never
        // reached, shows up as something other than 0.
        ASSERT_TRUE(
            clip->AddCurve("Target", "alpha", AnimationCurve{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}}));
        auto controller = std::make_shared<AnimatorController>();
        controller->Name = "idle";
        AnimatorState idle;
        idle.Name = "Idle";
        idle.Clip = clip;
        controller->Layers.push_back({"Base", 0, {idle}, {}});
        root->AddComponent<Animator>()->SetController(controller);
        // The change has to meet an animator that has already settled on where the alpha is kept;
        // made before the first frame, it would test nothing but the first lookup.
        for (int i = 0; i < 3; ++i)
        {
            world.Frame(QUARTER); // written, then found held
        }
        c.Change(world, *target);
        for (int i = 0; i < c.Frames; ++i)
        {
            world.Frame(QUARTER);
        }
        EXPECT_EQ(c.Read(*target), c.Expected);
    }
}

// Curves of one path are added apart from each other, and a clip reaches more objects than a player keeps
// in place: each value must still land on its own object, before and after the state changes.
TEST_F(AnimatorPlayback, EveryPathOfAClipReachesItsOwnObject)
{
    Runtime world;
    // B lies under A while C and D are siblings of A, so the clips need a nested path, "A/B",
    // beside the plain ones.
    GameObject* root = world.CreateObject("Root");
    GameObject* a = world.CreateObject("A", root);
    GameObject* b = world.CreateObject("B", a);
    GameObject* c = world.CreateObject("C", root);
    GameObject* d = world.CreateObject("D", root);

    struct Curve
    {
        const char* Path;
        const char* Property;
        float Value;
    };

    auto clipOf = [](const char* name, std::initializer_list<Curve> curves) {
        auto clip = std::make_shared<AnimationClip>(name, 1.0f, true, "code");
        for (const Curve& curve : curves)
        {
            // EXPECT is used because ASSERT cannot return from a lambda that yields a value. Equal
            // ends make each curve constant, so the moment at which it is read does not matter.
            EXPECT_TRUE(clip->AddCurve(curve.Path, curve.Property, AnimationCurve::Linear(0.0f, curve.Value, 1.0f,
                                                                                              curve.Value)));
        }
        return clip;
    };
    // A, D and the empty path, which is the animator's own object, each come up twice with other
    // paths between. "Missing" matches no object: its 7 must go nowhere and must not shift the
    // values after it. Each number is used once, so a value on the wrong object is recognised.
    auto wide = clipOf("Wide", {{"A", "localPosition.x", 1.0f},
                                {"D", "localPosition.x", 4.0f},
                                {"A/B", "localPosition.x", 2.0f},
                                {"", "localPosition.x", 9.0f},
                                {"C", "localPosition.x", 3.0f},
                                {"A", "localPosition.y", 10.0f},
                                {"D", "localScale.z", 0.5f},
                                {"Missing", "localPosition.x", 7.0f},
                                {"", "localPosition.y", 90.0f}});
    // The second clip names fewer objects, in another order and on another channel, so targets
    // remembered from the first clip would put its values in the wrong place.
    auto narrow = clipOf("Narrow", {{"C", "localPosition.z", 30.0f}, {"A/B", "localPosition.z", 20.0f}});
    auto controller = std::make_shared<AnimatorController>();
    controller->Name = "paths";
    AnimatorState wideState;
    wideState.Name = "Wide";
    wideState.Clip = wide;
    AnimatorState narrowState;
    narrowState.Name = "Narrow";
    narrowState.Clip = narrow;
    controller->Layers.push_back({"Base", 0, {wideState, narrowState}, {}});
    auto* animator = root->AddComponent<Animator>();
    animator->SetController(controller);

    world.Frame(QUARTER);
    EXPECT_EQ(root->GetTransform().LocalPosition(), Vec3(9.0f, 90.0f, 0.0f));
    EXPECT_EQ(a->GetTransform().LocalPosition(), Vec3(1.0f, 10.0f, 0.0f));
    // Positions are local, so B's x is its own 2, without the 1 of its parent A.
    EXPECT_EQ(b->GetTransform().LocalPosition(), Vec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(c->GetTransform().LocalPosition(), Vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(d->GetTransform().LocalPosition(), Vec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(d->GetTransform().LocalScale(), Vec3(1.0f, 1.0f, 0.5f));

    animator->Play("Narrow");
    world.Frame(QUARTER);
    // z comes from Narrow, while x still holds what Wide wrote last: changing state does not reset
    // channels that the new clip leaves out.
    EXPECT_EQ(b->GetTransform().LocalPosition(), Vec3(2.0f, 0.0f, 20.0f));
    EXPECT_EQ(c->GetTransform().LocalPosition(), Vec3(3.0f, 0.0f, 30.0f));
    EXPECT_EQ(a->GetTransform().LocalPosition(), Vec3(1.0f, 10.0f, 0.0f)) << "no longer animated";
}

TEST_F(AnimatorPlayback, DisabledAnimatorHoldsAndCostsNothing)
{
    Animator* animator = AnimatedObject("Runner", "test_states");
    animator->Play("Run");
    Frames(2, QUARTER);
    EXPECT_EQ(_world.System<AnimationSystem>().ActiveCount(), 1u);

    animator->SetEnabled(false);
    EXPECT_EQ(_world.System<AnimationSystem>().ActiveCount(), 0u) << "a disabled animator is not visited";
    // Run would have x at 0.5 here, so a 9 that is still there after four frames shows that no
    // pose was written.
    animator->GetTransform().SetLocalPosition({9.0f, 0.0f, 0.0f});
    Frames(4, QUARTER);
    EXPECT_NEAR(animator->NormalizedTime(), 0.25f, 1e-5f);
    EXPECT_EQ(animator->GetTransform().LocalPosition().x, 9.0f) << "nothing is written while off";

    animator->SetEnabled(true);
    Frames(1, QUARTER);
    EXPECT_TRUE(animator->IsInState("Run")) << "switching on again resumes where it stood";
    EXPECT_NEAR(animator->NormalizedTime(), 0.375f, 1e-5f);
    // Three frames of Run are 0.75 s in all, and x moves by 1 a second; the 9 set in between is
    // overwritten.
    EXPECT_NEAR(animator->GetTransform().LocalPosition().x, 0.75f, 1e-5f);
}

TEST_F(AnimatorPlayback, DeactivatedObjectComesBackInTheDefaultState)
{
    Animator* animator = AnimatedObject("Runner", "test_states");
    animator->Play("Run");
    Frames(2, QUARTER);
    animator->Play("Idle");
    // "Go" leads from Idle to Run, so a trigger that outlived the deactivation would be taken in
    // the first frame afterwards and show up as Run.
    animator->SetTrigger("Go");
    animator->GetGameObject().SetActive(false);
    EXPECT_EQ(_world.System<AnimationSystem>().ActiveCount(), 0u);
    Frames(2, QUARTER);

    // Activating the object starts the animator over in its default state, unlike SetEnabled,
    // which resumes where it stopped.
    animator->GetGameObject().SetActive(true);
    Frames(1, QUARTER);
    EXPECT_TRUE(animator->IsInState("Idle")) << "the trigger set before was cleared";
    EXPECT_NEAR(animator->NormalizedTime(), 0.25f, 1e-5f);
}

TEST_F(AnimatorPlayback, SceneFilesSetControllerAndSpeed)
{
    std::string error;
    auto asset = ParseSceneText(R"({"objects": [
        {"name": "Runner", "components": [{"type": "Animator", "controller": "test_states", "speed": 2}]},
        {"name": "Mover", "components": [{"type": "Animator", "controller": "test_mover"}],
         "children": [{"name": "Child"}]}
    ]})",
                                "animated.json", &error);
    // The asset is dereferenced below, so a text that does not parse has to end the test here,
    // with the parser's message.
    ASSERT_TRUE(asset) << error;
    LogCapture log;
    std::vector<std::string> errors;
    BuildSceneAsset(*asset, _world, nullptr, nullptr, &errors);
    // The message after << is evaluated only when the check fails, that is when there is an error
    // to take from the front.
    EXPECT_TRUE(errors.empty()) << errors.front();

    auto* runner = _world.Find("Runner")->GetComponent<Animator>();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->ControllerName(), "test_states");
    EXPECT_EQ(runner->Speed(), 2.0f);
    Frames(2, QUARTER);
    // Two quarter-second frames at speed 2 make one full second of Idle. The mover names no speed
    // and runs at 1, so its child is at 5 after half a second.
    EXPECT_NEAR(runner->NormalizedTime(), 1.0f, 1e-5f);
    EXPECT_NEAR(_world.Find("Mover/Child")->GetTransform().LocalPosition().x, 5.0f, 1e-4f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Joined();
}
