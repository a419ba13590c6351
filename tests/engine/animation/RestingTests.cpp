// In a world that is never drawn, animators whose steps would change nothing but their time rest instead of
// stepping, and their time is made up in one go when read. These tests hold that such a world animates exactly
// as one that is drawn, whatever is done to the animators and their objects, and that the time made up in one go
// is the very double the steps give one by one.
#include "AnimationTestSupport.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Engine;

namespace
{

// Frames of three lengths in turn: a resting animator must make up each update with its own length, in order.
float FrameLength(int frame)
{
    // Steps last 1/120, 2/120 and 3/120 of a second in turn, so three frames make 0.05 s and 200
    // frames make 3.325 s. Because neighbouring frames differ, time made up as a count times one
    // length would come out wrong.
    return static_cast<float>(1 + frame % 3) / 120.0f;
}

// Calls what it is given from its Update and LateUpdate (before and after the animation step).
class Hook : public Component
{
    ENGINE_COMPONENT("RestingTestHook")
public:
    // Either function may be empty, in which case that half of the frame does nothing. Scripts set
    // them between frames and also swap them from inside a running hook.
    std::function<void()> OnUpdate;
    std::function<void()> OnLateUpdate;

protected:
    void Update() override
    {
        if (OnUpdate)
        {
            OnUpdate();
        }
    }

    void LateUpdate() override
    {
        if (OnLateUpdate)
        {
            OnLateUpdate();
        }
    }
};

// Where a second animator, whose clip's event reads the window's time, joins the system.
enum class Ticker
{
    None,
    Before, // advanced before the window in each update
    After,
};

// A window (a canvas group on the animated object, a panel below it) and a controller of states that rest and
// states that do not.
struct Windowed
{
    // The world is built first, from options made in place, since everything below is created in
    // it. The flag is the one difference between the two worlds a script is run in.
    Windowed(bool unseen, Ticker ticker)
        : World([unseen] {
            RuntimeOptions options;
            options.Unseen = unseen;
            return options;
        }())
    {
        // Creation order is what sets the order of advance here, so the ticker has to be made
        // either before the window or after it, and nothing may move these two calls past the
        // window's own creation.
        if (ticker == Ticker::Before)
        {
            AddTicker();
        }
        Root = World.CreateObject("Window");
        Root->AddComponent<CanvasGroup>();
        Panel = World.CreateObject("Panel", Root);
        Panel->AddComponent<Image>();
        Heard = Root->AddComponent<AnimationTesting::EventReceiver>();
        Animator = Root->AddComponent<Engine::Animator>();
        Animator->SetController(Controller());
        if (ticker == Ticker::After)
        {
            AddTicker();
        }
        HookObject = World.CreateObject("Hook");
        Hooks = HookObject->AddComponent<Hook>();
    }

    void AddTicker()
    {
        GameObject* object = World.CreateObject("Ticker");
        auto* receiver = object->AddComponent<AnimationTesting::EventReceiver>();
        // The event fires in the middle of the animation update, so this read falls between the
        // steps of two animators. It keeps a pointer to this object, which therefore has to stay
        // where it was built for as long as its world runs.
        receiver->OnEvent = [this](const std::string&) {
            Read("tick");
        };
        auto* animator = object->AddComponent<Engine::Animator>();
        animator->SetController(Controller());
        // The shared controller offers the same states to both animators, and only Ticking carries
        // an event, so the ticker has to be put into that state or it would never read anything.
        animator->Play("Ticking");
    }

    // Notes the window's time as a reader of it would see it (while the window is there).
    void Read(const char* who)
    {
        // Scripts that destroy the window clear Root once it is deleted, and hooks may still run
        // in later frames.
        if (!Root)
        {
            return;
        }
        char line[96];
        // Seventeen significant digits tell any two different finite doubles apart, so equal lines
        // mean equal times to the last bit and not merely close ones.
        std::snprintf(line, sizeof line, "%s %.17g", who, Animator->StateTime());
        Reads.push_back(line);
    }

    static std::shared_ptr<const AnimatorController> Controller()
    {
        // A looping clip of one second whose two keys have the same value: sampling it anywhere
        // writes the same alpha and the same panel switch, so only the time moves. This is what
        // lets a state using it rest.
        auto held = [](float alpha, float active) {
            auto clip = std::make_shared<AnimationClip>("Held", 1.0f, true, "code");
            clip->AddCurve("", "alpha", AnimationCurve{{0.0f, alpha, 0.0f, 0.0f}, {1.0f, alpha, 0.0f, 0.0f}});
            clip->AddCurve("Panel", "active", AnimationCurve{{0.0f, active, 0.0f, 0.0f}, {1.0f, active, 0.0f, 0.0f}});
            return clip;
        };
        auto fade = std::make_shared<AnimationClip>("Fade", 0.25f, false, "code");
        // Alpha rises from 0 to 1 over a quarter of a second, so steps do change something until
        // the end. It does not loop, so past 0.25 s the pose stays put and the animator can rest
        // there.
        fade->AddCurve("", "alpha", AnimationCurve::Linear(0.0f, 0.0f, 0.25f, 1.0f));
        fade->AddCurve("Panel", "active", AnimationCurve{{0.0f, 1.0f, 0.0f, 0.0f}, {0.25f, 1.0f, 0.0f, 0.0f}});
        auto ticking = std::make_shared<AnimationClip>("Ticking", 0.3f, true, "code");
        // An event inside the loop keeps this state from resting, although it has no curves: a
        // skipped step could skip the event at 0.1 s of each 0.3 s pass.
        ticking->AddEvent({0.1f, "Mid", {}});
        // A clip of zero length with one key has no time span to move through, which is the edge
        // case of a pose that is written without any playing.
        auto pose = std::make_shared<AnimationClip>("Pose", 0.0f, false, "code");
        pose->AddCurve("", "alpha", AnimationCurve{{0.0f, 0.75f, 0.0f, 0.0f}});
        auto controller = std::make_shared<AnimatorController>();
        controller->Name = "window";
        controller->Triggers = {"Go"};
        AnimatorLayer layer{"Base", 0, {}, {}};
        // Transitions refer to states by their place in this list: Hidden is 0 and Leaving is 4. A
        // state put in anywhere but at the end shifts those numbers, and the transitions below
        // have to follow.
        layer.States.push_back({"Hidden", held(0.0f, 0.0f), 1.0f, std::nullopt});
        layer.States.push_back({"Shown", fade, 1.0f, std::nullopt});
        layer.States.push_back({"Empty", nullptr, 1.0f, std::nullopt});
        layer.States.push_back({"Ticking", ticking, 1.0f, std::nullopt});
        // Leaving goes back to state 0 at 3.0. Its clip lasts one second, so that is three passes;
        // the animator must therefore stop for the exit at the right frame even when its pose is
        // held all the while.
        layer.States.push_back({"Leaving", held(1.0f, 1.0f), 1.0f, ExitTransition{0, 3.0f}});
        layer.States.push_back({"Slow", held(0.0f, 1.0f), 0.375f, std::nullopt});
        layer.States.push_back({"Pose", pose, 1.0f, std::nullopt});
        layer.States.push_back({"Backwards", fade, -1.0f, std::nullopt});
        // Trigger 0, which is Go, leads from whichever state is current to state 4, Leaving.
        layer.Transitions.push_back({0, TriggerTransition::ANY_STATE, 4});
        controller->Layers.push_back(layer);
        return controller;
    }

    // What a game could read of the window and its animator; its time too when asked for, which (in the world
    // never drawn) makes up what a resting animator rested through.
    std::string Look(bool withTime) const
    {
        // Once the window is deleted both worlds give this same word, so the comparison still
        // holds that it went away in both.
        if (!Root)
        {
            return "gone";
        }
        char line[320];
        const auto* group = Root->GetComponent<CanvasGroup>();
        const auto* image = Root->GetComponent<Image>();
        std::string images;
        std::vector<Image*> all;
        Root->GetComponents(all);
        // The alpha of each image on the root is listed, not just the first, so that a second
        // image under the same curve is compared too.
        for (const Image* each : all)
        {
            images += " " + std::to_string(each->GetColor().a);
        }
        // Without the time, -1 stands in its place. A look that always read the time would make up
        // the rested time after every run of frames, and long rests across several runs would
        // never be tested.
        std::snprintf(line, sizeof line, "%s t=%.9g time=%.17g alpha=%.9g panel=%d image=%.9g heard=%zu images%s",
                      std::string(Animator->CurrentStateName()).c_str(),
                      withTime ? static_cast<double>(Animator->NormalizedTime()) : -1.0,
                      withTime ? Animator->StateTime() : -1.0, group ? static_cast<double>(group->Alpha) : -1.0,
                      Panel->ActiveSelf() ? 1 : 0, image ? static_cast<double>(image->GetColor().a) : -1.0,
                      Heard->Heard.size(), images.c_str());
        return line;
    }

    Runtime World;
    // These pointers do not own anything; the world does. A script that destroys one of the
    // objects has to clear or replace its pointer before the next look, because Look goes through
    // Panel and Animator whenever Root is set.
    GameObject* Root = nullptr;
    GameObject* Panel = nullptr;
    GameObject* HookObject = nullptr;
    Hook* Hooks = nullptr;
    AnimationTesting::EventReceiver* Heard = nullptr;
    Engine::Animator* Animator = nullptr;
    std::vector<std::string> Reads;
};

using Script = std::function<void(Windowed&, const std::function<void(int)>& frames)>;

} // namespace

class Resting : public AnimationTesting::AnimationWorld
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, and the hook type is registered before a test adds the
        // component to a world.
        AnimationWorld::SetUp();
        TypeRegistry::Get().Register<Hook>();
    }
};

// Each script is played twice, once in a drawn world as the reference and once in a world never
// drawn, and the looks and reads must match line for line. The expected resting flag guards
// against a case that passes only because nothing rested.
TEST_F(Resting, AWorldNeverDrawnAnimatesAsOneThatIsDrawn)
{
    struct Case
    {
        const char* Name;
        Script Run;
        bool RestsAtTheEnd; // in the world never drawn
        Ticker With = Ticker::None;
    };

    const Case cases[] = {
        {"a hidden window idles", [](Windowed&, const auto& frames) { frames(200); }, true},
        {"its alpha changed by other code",
         [](Windowed& w, const auto& frames) {
             frames(100);
             w.Root->GetComponent<CanvasGroup>()->Alpha = 0.5f;
             // One step is enough to put the alpha back, and the remaining frames let the animator
             // come to rest again, which the flag below expects.
             frames(3);
         },
         true},
        {"its panel switched on by other code",
         [](Windowed& w, const auto& frames) {
             frames(100);
             w.Panel->SetActive(true);
             frames(1); // put back: this step writes
             frames(2); // and then rests again
         },
         true},
        {"shown after a long idle",
         [](Windowed& w, const auto& frames) {
             frames(300);
             w.Animator->Play("Shown");
             // Frames 300 to 304 last 9/120 s, or 0.075 s, well within the fade of 0.25 s, so the
             // animator is still stepping when it is asked.
             frames(5);
         },
         false},
        {"shown to its end, then left",
         [](Windowed& w, const auto& frames) {
             w.Animator->Play("Shown");
             // A hundred frames last about 1.66 s, so most of this run is spent resting at the end
             // of the fade.
             frames(100);
         },
         true},
        {"a pose of no length, its alpha changed by other code afterwards",
         [](Windowed& w, const auto& frames) {
             w.Animator->Play("Pose");
             frames(40);
             w.Root->GetComponent<CanvasGroup>()->Alpha = 0.5f; // not written back: sampled where it was
             frames(40);
         },
         true},
        {"a fade played backwards",
         [](Windowed& w, const auto& frames) {
             w.Animator->Play("Backwards", 0, 1.0f);
             // Sixty frames last one second, four times the length of the fade, so the time runs
             // far past its start. The animator is still expected not to rest.
             frames(60);
         },
         false},
        {"a state without a clip",
         [](Windowed& w, const auto& frames) {
             w.Animator->Play("Empty");
             frames(90);
         },
         true},
        {"a state without a clip, played backwards by a negative speed",
         [](Windowed& w, const auto& frames) {
             w.Animator->Play("Empty");
             // The speed is negative, so the time made up has to run downwards.
             w.Animator->SetSpeed(-2.0f);
             frames(90);
         },
         true},
        {"a state with an event does not rest",
         [](Windowed& w, const auto& frames) {
             w.Animator->Play("Ticking");
             frames(150);
         },
         false},
        {"a trigger after a long idle, then its exit",
         [](Windowed& w, const auto& frames) {
             frames(120);
             w.Animator->SetTrigger("Go");
             // These 200 frames last 3.325 s, which is enough for the exit at three passes to be
             // taken and for Hidden to rest again afterwards.
             frames(200);
         },
         true},
        {"sped up and slowed while idle",
         [](Windowed& w, const auto& frames) {
             frames(70);
             // Time rested so far belongs to the old speed. It has to be made up at 1 before 3
             // applies, and at 3 before 0.5 does; using the latest speed for the whole rest would
             // give a different time.
             w.Animator->SetSpeed(3.0f);
             frames(40);
             w.Animator->SetSpeed(0.5f);
             frames(40);
         },
         true},
        {"held at speed 0",
         [](Windowed& w, const auto& frames) {
             frames(20);
             w.Animator->SetSpeed(0.0f);
             frames(20);
             w.Root->GetComponent<CanvasGroup>()->Alpha = 0.5f;
             frames(20);
         },
         true},
        {"switched off and on again",
         [](Windowed& w, const auto& frames) {
             frames(80);
             w.Animator->SetEnabled(false);
             // The frames spent switched off must not be mistaken for rested ones: the final time
             // has to agree with an animator in the drawn world that was off for the same thirty
             // frames.
             frames(30);
             w.Animator->SetEnabled(true);
             frames(30);
         },
         true},
        {"its object put away and back",
         [](Windowed& w, const auto& frames) {
             frames(80);
             w.Root->SetActive(false);
             frames(10);
             w.Root->SetActive(true);
             frames(30);
         },
         true},
        {"its group taken away, leaving an image that other code fades",
         [](Windowed& w, const auto& frames) {
             w.Root->AddComponent<Image>();
             frames(60);
             w.World.Destroy(w.Root->GetComponent<CanvasGroup>());
             w.Root->GetComponent<Image>()->SetAlpha(0.25f);
             frames(30);
         },
         true},
        {"a second image under its alpha, which the probes cannot follow, faded by other code",
         [](Windowed& w, const auto& frames) {
             w.World.Destroy(w.Root->GetComponent<CanvasGroup>());
             w.Root->AddComponent<Image>()->SetAlpha(0.0f);
             frames(60);
             auto* second = w.Root->AddComponent<Image>();
             second->SetAlpha(0.0f); // still held, by two places the probes do not keep
             frames(20);
             second->SetAlpha(0.5f);
             // With the second image changed, the animator must notice and write as the stepping
             // one does, so it is expected to keep stepping here and not rest.
             frames(5);
         },
         false},
        {"its panel destroyed while resting, then its alpha changed",
         [](Windowed& w, const auto& frames) {
             frames(60);
             w.World.Destroy(w.Panel);
             // Look reads the panel's switch through this pointer, so it needs a living object
             // once the real panel is destroyed.
             w.Panel = w.World.CreateObject("Spare", w.Root); // read by the looks in its place
             frames(20);
             w.Root->GetComponent<CanvasGroup>()->Alpha = 0.5f;
             frames(20);
         },
         true},
        {"asked its time while idle",
         [](Windowed& w, const auto& frames) {
             for (int i = 0; i < 50; ++i)
             {
                 // A read every three frames breaks the rest into fifty short runs, each made up
                 // from where the last one ended.
                 frames(3);
                 (void)w.Animator->NormalizedTime();
             }
         },
         true},
        {"asked its time before and after each animation step",
         [](Windowed& w, const auto& frames) {
             // Within one frame the first read must not yet include that frame's step and the
             // second must, so a resting animator has to know whether the current update has
             // already passed it.
             w.Hooks->OnUpdate = [&w] {
                 w.Read("update");
             };
             w.Hooks->OnLateUpdate = [&w] {
                 w.Read("late");
             };
             frames(150);
             w.Animator->Play("Shown");
             frames(60);
         },
         true},
        {"asked its time by the event of an animator advanced before it",
         [](Windowed&, const auto& frames) { frames(200); }, true, Ticker::Before},
        {"asked its time by the event of an animator advanced after it",
         [](Windowed&, const auto& frames) { frames(200); }, true, Ticker::After},
        {"destroyed while resting on a held pose, its time read in that frame after the animation step",
         [](Windowed& w, const auto& frames) {
             frames(90);
             w.Hooks->OnUpdate = [&w] {
                 w.World.Destroy(w.Root);
             };
             // In the frame of the destruction the window still exists after the animation step,
             // and its time must be what a drawn world gives. The hooks then replace themselves,
             // so exactly one late read is noted.
             w.Hooks->OnLateUpdate = [&w] {
                 w.Read("late");
                 w.Hooks->OnUpdate = nullptr;
                 w.Hooks->OnLateUpdate = [&w] {
                     w.Root = nullptr;
                 }; // deleted at the end of that frame
             };
             // The first frame destroys and reads, and the second clears Root. The look after the
             // third is then "gone", and with no Root the resting flag is false.
             frames(3);
         },
         false},
        {"destroyed while resting at a clip's end, its time read in that frame after the animation step",
         [](Windowed& w, const auto& frames) {
             w.Animator->Play("Shown");
             frames(90);
             w.Hooks->OnUpdate = [&w] {
                 w.World.Destroy(w.Root);
             };
             w.Hooks->OnLateUpdate = [&w] {
                 w.Read("late");
                 w.Hooks->OnUpdate = nullptr;
                 w.Hooks->OnLateUpdate = [&w] {
                     w.Root = nullptr;
                 }; // deleted at the end of that frame
             };
             // As in the held case, but here the time has run on past the end of a clip that does
             // not loop.
             frames(3);
         },
         false},
        {"a state of its own pace",
         [](Windowed& w, const auto& frames) {
             w.Animator->Play("Slow");
             // At a pace of 0.375 these 3.325 s move the state by only about 1.25 s, so the
             // state's own speed has to enter each made-up step.
             frames(200);
             w.Animator->SetEnabled(false);
             frames(10);
             w.Animator->SetEnabled(true);
             frames(100);
         },
         true},
        {"switched off while resting, asked its time while off",
         [](Windowed& w, const auto& frames) {
             frames(80);
             w.Animator->SetEnabled(false);
             (void)w.Animator->NormalizedTime();
             frames(20);
         },
         false},
        {"played again in its own state",
         [](Windowed& w, const auto& frames) {
             frames(90);
             w.Animator->Play("Hidden");
             frames(20);
             // A start at a quarter of the clip replaces the time reached, so nothing rested
             // before this call may be added on top of it later.
             w.Animator->Play("Hidden", 0, 0.25f);
             frames(20);
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Index 0 holds the drawn world and index 1 the one never drawn.
        std::vector<std::string> looks[2];
        std::vector<std::string> reads[2];
        bool restedAtTheEnd = false;
        for (int unseen = 0; unseen < 2; ++unseen)
        {
            Windowed w(unseen == 1, c.With);
            int frame = 0;
            c.Run(w, [&](int count) {
                for (int i = 0; i < count; ++i)
                {
                    // The frame counter runs on across the calls of one script, so the three
                    // lengths keep their turn and both worlds get the same sequence.
                    w.World.Frame(FrameLength(frame++));
                }
                // Asked before the look, and overwritten on each call, so the value left is that
                // of the script's last run of frames. Root is tested first because the animator
                // goes with its object.
                restedAtTheEnd = w.Root && w.Animator->Resting();
                looks[unseen].push_back(w.Look(false));
            });
            // The time is read just once more at the very end, so whatever is still resting is
            // made up in one go and compared with the stepped result.
            looks[unseen].push_back(w.Look(true));
            reads[unseen] = w.Reads;
            if (unseen == 1)
            {
                EXPECT_EQ(restedAtTheEnd, c.RestsAtTheEnd);
            }
        }
        EXPECT_EQ(looks[0], looks[1]);
        EXPECT_EQ(reads[0], reads[1]);
    }
}

// Hidden is used because it is a state that does rest in the other kind of world, so a failure
// here points at the drawing condition and not at the clip.
TEST_F(Resting, ADrawnWorldNeverRests)
{
    Windowed w(false, Ticker::None);
    for (int i = 0; i < 100; ++i)
    {
        w.World.Frame(FrameLength(i));
        ASSERT_FALSE(w.Animator->Resting());
    }
}

TEST_F(Resting, ManyWindowsRestAndRiseInTurn)
{
    // Windows shown one after another while the others idle, under frames of three lengths: each made up over
    // runs of its own, some settled while others rest.
    std::vector<std::string> looks[2];
    for (int unseen = 0; unseen < 2; ++unseen)
    {
        RuntimeOptions options;
        options.Unseen = unseen == 1;
        Runtime world(options);
        std::vector<Engine::Animator*> animators;
        for (int i = 0; i < 6; ++i)
        {
            GameObject* root = world.CreateObject("Window" + std::to_string(i));
            root->AddComponent<CanvasGroup>();
            world.CreateObject("Panel", root)->AddComponent<Image>();
            animators.push_back(root->AddComponent<Engine::Animator>());
            animators.back()->SetController(Windowed::Controller());
        }
        for (int frame = 0; frame < 600; ++frame)
        {
            // Showing and hiding go round the six windows at different paces, 37 and 53 frames, so
            // they meet in changing combinations. At frame 0 both choose window 0, and hiding
            // comes second.
            if (frame % 37 == 0)
            {
                animators[static_cast<size_t>(frame / 37) % animators.size()]->Play("Shown");
            }
            if (frame % 53 == 0)
            {
                animators[static_cast<size_t>(frame / 53) % animators.size()]->Play("Hidden");
            }
            world.Frame(FrameLength(frame));
            if (frame % 29 == 0)
            {
                char line[64];
                // Only window 2 is read along the way. It is made up every 29 frames, while the
                // others rest on until they are played again or read at the end.
                std::snprintf(line, sizeof line, "%d %.17g", frame, animators[2]->StateTime());
                looks[unseen].emplace_back(line);
            }
        }
        for (const Engine::Animator* animator : animators)
        {
            char line[96];
            std::snprintf(line, sizeof line, "%s %.17g", std::string(animator->CurrentStateName()).c_str(),
                          animator->StateTime());
            looks[unseen].emplace_back(line);
        }
        if (unseen == 1)
        {
            // Window 4 was shown at frame 592 and has had only 17/120 s of its fade, so not every
            // window can be resting; the check asks for at least one. Without it the comparison
            // could pass with no rest at all.
            EXPECT_GT(world.System<AnimationSystem>().RestingCount(), 0u);
        }
    }
    EXPECT_EQ(looks[0], looks[1]);
}

TEST(SteppedSum, IsTheSameDoubleAsTheStepsOneByOne)
{
    // The edges covered include a range's end: from 2 - 2^-50, four steps of 2^-52 reach 2, where
    // the spacing doubles and each further step is a tie that stays at 2. Overflow comes at the
    // eighteenth step of 1e307, and the time then stays infinite. Minus zero plus zero gives plus
    // zero, so even a step of nothing can change the bits.
    struct Case
    {
        const char* Name;
        double Time;
        double Step;
        uint64_t Count;
    };

    // A frame length is a float widened to double, so it has at most 24 significant bits.
    // Multiples of it up to 200000 need at most 42 bits and are exact, while the paced step in the
    // next case has more bits and makes the sum round.
    const double frame = static_cast<double>(1.0f / 60.0f);
    // Rounding on each step is why a plain product will not do. Above 1 doubles lie 2^-52 apart,
    // so a step of one and a half units always lands on a tie and goes to the even neighbour: 0,
    // 2, 4 units. A thousand steps move 2000 units, not 1500. At 1e6 a step of 1e-12 is below half
    // the spacing and never moves the time, however often it is taken.
    const Case cases[] = {
        {"frames from the start", 0.0, frame, 200000},
        {"frames at a state's pace", 0.0, frame * static_cast<double>(1.2f) * static_cast<double>(0.375f), 300000},
        {"from within a pass", 0.7131, frame, 5000},
        {"no steps", 3.5, frame, 0},
        {"a tie that rounds to an even time staying", 1.0, 0x1p-53, 10},
        {"a tie from an odd time", 1.0 + 0x1p-52, 0x1p-53, 10},
        {"one and a half units: ties all along", 1.0, 0x1.8p-52, 1000},
        {"a step below half a unit", 1.0e6, 1.0e-12, 100000},
        {"up to a binade's end", 2.0 - 0x1p-50, 0x1p-52, 10},
        {"steps longer than the time", 1.0e-3, 1.0, 1000},
        {"backwards through zero", 10.0, -0.01, 5000},
        {"nothing from minus zero", -0.0, 0.0, 5},
        {"minus nothing", 2.5, -0.0, 5},
        {"tiny times", 1.0e-310, 1.0e-320, 1000},
        {"to infinity", 1.0e300, 1.0e307, 100},
        {"from infinity", std::numeric_limits<double>::infinity(), frame, 4},
        {"from nothing known", std::numeric_limits<double>::quiet_NaN(), frame, 4},
        {"a step of nothing known", 1.0, std::numeric_limits<double>::quiet_NaN(), 4},
    };
    // The reference: one rounded addition per step, and the time unchanged for a count of zero.
    auto oneByOne = [](double time, double step, uint64_t count) {
        for (uint64_t k = 0; k < count; ++k)
        {
            time = time + step;
        }
        return time;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The bits are compared because equality on doubles would take minus zero for zero and
        // would fail for two NaNs that are the same.
        EXPECT_EQ(std::bit_cast<uint64_t>(SteppedSum(c.Time, c.Step, c.Count)),
                  std::bit_cast<uint64_t>(oneByOne(c.Time, c.Step, c.Count)));
    }
    // And steps as animators take them: a frame's float length, times two float speeds, from float times.
    std::mt19937 random(29);
    std::uniform_real_distribution<float> length(0.0f, 0.1f);
    std::uniform_real_distribution<float> speed(0.0f, 3.0f);
    std::uniform_real_distribution<float> start(0.0f, 500.0f);
    std::uniform_int_distribution<uint64_t> count(1, 20000);
    for (int i = 0; i < 300; ++i)
    {
        const double step = static_cast<double>(length(random)) * static_cast<double>(speed(random)) *
                            static_cast<double>(speed(random));
        // Every third sum starts at zero, as a state played from its start does; the rest start
        // somewhere up to 500 s in, where the spacing of doubles is coarser and more of each step
        // is rounded away.
        const double time = i % 3 == 0 ? 0.0 : static_cast<double>(start(random));
        const uint64_t n = count(random);
        SCOPED_TRACE(std::to_string(time) + " + " + std::to_string(step) + " x " + std::to_string(n));
        ASSERT_EQ(std::bit_cast<uint64_t>(SteppedSum(time, step, n)), std::bit_cast<uint64_t>(oneByOne(time, step, n)));
    }
}
