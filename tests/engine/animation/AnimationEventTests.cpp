/*
 * Runs animators for frames of fixed length and compares the events that reach a receiver, in
 * order and tagged with their frame number, with lists worked out by hand. The first tests cover
 * when an event fires and what happens if no component handles it. The later ones let a handler
 * disable, destroy, redirect or create animators while the animation step is still running, then
 * check how far the step went. Objects may vanish during a frame, so weak handles decide whether
 * an animator or receiver may still be touched, and the active count shows that nothing stayed
 * behind.
 */
#include "AnimationTestSupport.h"
#include "engine/animation/AnimationSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using AnimationTesting::AnimationWorld;
using AnimationTesting::EventReceiver;

namespace
{

// Adds to the shared world a receiver for the events of test_events. The helpers work on one
// receiver at a time, so Listener must be called before Heard.
class AnimationEvents : public AnimationWorld
{
protected:
    // An object with a receiver and an animator playing test_events, whose events are recorded as
    // "<frame>:<event>".
    Animator* Listener(const std::string& name = "Listener")
    {
        Animator* animator = AnimatedObject(name, "test_events");
        // A later call to Listener replaces this pointer, so Heard follows the newest listener.
        _receiver = animator->GetGameObject().AddComponent<EventReceiver>();
        return animator;
    }

    // Runs frames, returning what the receiver heard with the frame (counted from 1) it heard it in.
    std::vector<std::string> Heard(int frames, float seconds)
    {
        // The record lives here and not in the receiver because a handler may destroy the receiver
        // in mid-frame; what it heard up to then must stay readable.
        std::vector<std::string> sink;
        const Handle<EventReceiver> receiver(_receiver);
        _receiver->Sink = &sink;
        std::vector<std::string> heard;
        for (int frame = 1; frame <= frames; ++frame)
        {
            // Entries from this index on were added by the coming frame, which is how they get its
            // number.
            const size_t before = sink.size();
            _world.Frame(seconds);
            for (size_t i = before; i < sink.size(); ++i)
            {
                heard.push_back(std::to_string(frame) + ":" + sink[i]);
            }
        }
        // The sink is about to go out of scope, so a surviving receiver must let go of it. A
        // destroyed one must not be touched, which the handle detects and the raw pointer could
        // not.
        if (receiver)
        {
            receiver->Sink = nullptr;
        }
        return heard;
    }

    // Not owned, and left dangling once the listener's object is destroyed.
    EventReceiver* _receiver = nullptr;
};

using Events = std::vector<std::string>;

} // namespace

TEST_F(AnimationEvents, FireOnceWhenThePlayheadCrossesThem)
{
    struct Case
    {
        const char* Name;
        const char* State;
        float FromNormalized;
        float Speed;
        float FrameSeconds;
        int Frames;
        Events Expected;
    };

    // As a start time this leaves a fresh animator's playhead at 0, so an event at 0 still lies
    // ahead and fires in frame 1. Starting at 0.6 instead, quarter-second frames reach 0.85 and
    // then 1.10, so End and the next pass's Start both fall in frame 2.
    const float fromStart = Animator::CONTINUE_IF_CURRENT;
    const Case cases[] = {
        // Loop: Start at 0, Mid at 0.5, End at 1 of a one-second loop.
        {"a frame a quarter second; the end of a pass is the start of the next",
         "Loop",
         fromStart,
         1.0f,
         0.25f,
         4,
         {"1:Start", "2:Mid", "4:End", "4:Start"}},
        {"many frames between events",
         "Loop",
         fromStart,
         1.0f,
         1.0f / 60.0f,
         119,
         {"1:Start", "30:Mid", "60:End", "60:Start", "90:Mid"}},
        {"several passes in one frame",
         "Loop",
         fromStart,
         10.0f,
         0.25f,
         1,
         {"1:Start", "1:Mid", "1:End", "1:Start", "1:Mid", "1:End", "1:Start", "1:Mid"}},
        {"a clip that does not loop fires each event once", "Once", fromStart, 1.0f, 0.25f, 6, {"1:Start", "2:End"}},
        {"playing from a normalized time skips what lies before it",
         "Loop",
         0.6f,
         1.0f,
         0.25f,
         2,
         {"2:End", "2:Start"}},
        {"events of one time fire in their order, with their arguments",
         "Arguments",
         fromStart,
         1.0f,
         0.25f,
         4,
         {"1:Amount:2.5", "1:Count:7", "2:Say:hello"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A world for each case keeps playheads and recorded events from leaking into the next
        // one.
        Runtime world;
        GameObject* object = world.CreateObject("Listener");
        auto* receiver = object->AddComponent<EventReceiver>();
        auto* animator = object->AddComponent<Animator>();
        animator->SetController("test_events");
        animator->SetSpeed(c.Speed);
        animator->Play(c.State, 0, c.FromNormalized);
        Events heard;
        for (int frame = 1; frame <= c.Frames; ++frame)
        {
            const size_t before = receiver->Heard.size();
            world.Frame(c.FrameSeconds);
            for (size_t i = before; i < receiver->Heard.size(); ++i)
            {
                heard.push_back(std::to_string(frame) + ":" + receiver->Heard[i]);
            }
        }
        EXPECT_EQ(heard, c.Expected);
    }
}

TEST_F(AnimationEvents, EventWithoutReceiverWarnsOnceAndHarmsNothing)
{
    Animator* animator = Listener();
    LogCapture log;
    for (int pass = 0; pass < 3; ++pass)
    {
        // The explicit time 0 restarts the state even when it is already current, so its events
        // come round again on each of the three passes.
        animator->Play("Arguments", 0, 0.0f);
        Frames(5, 0.25f);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, "animation event 'Nobody'"), 1) << log.Joined();
    EXPECT_TRUE(log.Contains("no component of '/Listener' handles it"));
    // Three handled events, Amount, Count and Say, over three passes make nine.
    EXPECT_EQ(_receiver->Heard.size(), 9u) << "the handled events still arrive every time";
}

TEST_F(AnimationEvents, HandlersMayChangeOrEndTheirOwnAnimator)
{
    struct Case
    {
        const char* Name;
        // Done by the handler of every "Mid".
        std::function<void(Animator&)> OnMid;
        Events Expected; // over two frames of 2.5 s of animation each
        bool Survives;
    };

    // At speed 10 a quarter-second frame covers 2.5 s, enough for Start, Mid, End, Start, Mid,
    // End, Start, Mid. A list that stops at the first Mid therefore proves that the handler cut
    // the step short. The speed case hears all eight because the new speed counts from the next
    // frame, which then adds nothing.
    const Case cases[] = {
        {"disabling it ends the step and holds it",
         [](Animator& a) { a.SetEnabled(false); },
         {"1:Start", "1:Mid"},
         true},
        {"destroying its object ends the step",
         [](Animator& a) { a.GetRuntime().Destroy(&a.GetGameObject()); },
         {"1:Start", "1:Mid"},
         false},
        {"deactivating its object ends the step",
         [](Animator& a) { a.GetGameObject().SetActive(false); },
         {"1:Start", "1:Mid"},
         true},
        {"playing another state ends the step; the state starts next frame",
         [](Animator& a) { a.Play("Once"); },
         {"1:Start", "1:Mid", "2:Start", "2:End"},
         true},
        {"restarting its state ends the step",
         [](Animator& a) { a.Play("Loop", 0, 0.0f); },
         {"1:Start", "1:Mid", "2:Start", "2:Mid"},
         true},
        {"replacing its controller ends the step; the new one starts next frame",
         [](Animator& a) {
             // Dropping the cached entry makes the next call load the controller again instead of
             // finding the one already playing.
             AnimationLibrary::ForgetController("test_events"); // the animator holds the only reference
             a.SetController("test_events");
         },
         {"1:Start", "1:Mid", "2:Start", "2:Mid"},
         true},
        {"a change of speed lets the step go on",
         [](Animator& a) { a.SetSpeed(0.0f); },
         {"1:Start", "1:Mid", "1:End", "1:Start", "1:Mid", "1:End", "1:Start", "1:Mid"},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Animator* animator = Listener(c.Name);
        animator->SetSpeed(10.0f);
        // The handler and the checks below reach the animator through this handle, since one case
        // destroys it during the first frame.
        Handle<Animator> handle(animator);
        _receiver->OnEvent = [&](const std::string& event) {
            if (event == "Mid")
            {
                c.OnMid(*handle);
            }
        };
        EXPECT_EQ(Heard(2, 0.25f), c.Expected);
        EXPECT_EQ(handle.IsAlive(), c.Survives);
        if (handle)
        {
            // Only the disabled and the deactivated animator are held to this time; the others may
            // move on.
            const float held = handle->NormalizedTime();
            Frames(1, 0.25f);
            if (!handle->IsActiveAndEnabled())
            {
                EXPECT_EQ(handle->NormalizedTime(), held) << "a stopped animator does not advance";
            }
            _world.Destroy(&handle->GetGameObject());
        }
        // A frame of no length lets the destruction finish without advancing any animation, so the
        // count must be back at 0 before the next case.
        _world.Frame(0.0f);
        EXPECT_EQ(_world.System<AnimationSystem>().ActiveCount(), 0u);
    }
}

// First is created before Second, so its Start handler runs while Second is still waiting for its
// turn in the same update.
TEST_F(AnimationEvents, HandlersMayEnableAndDisableOtherAnimatorsMidUpdate)
{
    Animator* first = Listener("First");
    Animator* second = AnimatedObject("Second", "test_states");
    second->Play("Run");
    Animator* third = nullptr;
    _receiver->OnEvent = [&](const std::string& event) {
        // Without the check on third, a later Start would create another object.
        if (event == "Start" && !third)
        {
            second->SetEnabled(false);
            third = AnimatedObject("Third", "test_states");
            third->Play("Run");
        }
    };

    _world.Frame(0.25f);
    EXPECT_EQ(second->NormalizedTime(), 0.0f) << "disabled before its turn came";
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->NormalizedTime(), 0.0f) << "one added during the update starts with the next";
    // First and Third remain; Second left the count when it was disabled.
    EXPECT_EQ(_world.System<AnimationSystem>().ActiveCount(), 2u);

    _world.Frame(0.25f);
    // Run lasts 2 s, so Third's first quarter second is 0.125 of it, while First has had two such
    // frames of a one-second loop.
    EXPECT_NEAR(third->NormalizedTime(), 0.125f, 1e-5f);
    EXPECT_NEAR(first->NormalizedTime(), 0.5f, 1e-5f);
    EXPECT_EQ(second->NormalizedTime(), 0.0f);
}

TEST_F(AnimationEvents, ObjectDestroyedEarlierInTheFrameCallsNothing)
{
    Animator* listener = Listener();
    const Handle<Animator> handle(listener);
    // The receiver dies with its object during the frame, so its own record could not be read
    // afterwards.
    std::vector<std::string> sink;
    _receiver->Sink = &sink;
    _world.Destroy(&listener->GetGameObject()); // as an Update would, before the animation step

    _world.Frame(0.25f);
    EXPECT_TRUE(sink.empty()) << "the event at 0 does not fire on an object on its way out";
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_EQ(_world.System<AnimationSystem>().ActiveCount(), 0u);
}
