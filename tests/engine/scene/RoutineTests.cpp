/*
 * Checks when coroutines of a component run, wait, resume and end. Each routine notes its progress
 * in the Runner's Steps, while the test moves time on with frames of 0.02 s and compares the
 * notes. A routine runs up to its first wait inside StartCoroutine and goes on only within later
 * frames. Ending one from outside has to destroy its frame and locals, which a counting guard
 * makes visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

using namespace Engine;

namespace
{

class Runner : public Component
{
    ENGINE_COMPONENT("Runner")
public:
    std::vector<std::string> Steps;

    Routine Timed()
    {
        Steps.push_back("begin");
        co_await WaitSeconds{1.0f};
        Steps.push_back("after 1 s");
        co_await NextFrame{};
        Steps.push_back("next frame");
    }

    Routine Inner()
    {
        Steps.push_back("inner begin");
        co_await WaitSeconds{0.1f};
        Steps.push_back("inner end");
    }

    Routine Outer()
    {
        Steps.push_back("outer begin");
        // Inner starts at once and runs to its own wait; Outer goes on only when Inner has
        // finished, so "outer end" comes after "inner end".
        co_await Inner();
        Steps.push_back("outer end");
    }

    Routine StopsItself()
    {
        Steps.push_back("stopping");
        // Stopping does not cut the body off here: control comes back from the call, and the
        // routine ends at the next wait, which is never resumed.
        StopAllCoroutines();
        co_await NextFrame{};
        Steps.push_back("never");
    }

    // A local whose destructor shows the frame was cleaned up.
    struct Guard
    {
        int* Count;
        ~Guard() { ++*Count; }
    };
    Routine Forever(int* destroyed)
    {
        // The loop has no exit, so the guard's destructor can run only when the suspended frame
        // itself is destroyed.
        Guard guard{destroyed};
        for (;;)
        {
            co_await NextFrame{};
            Steps.push_back("tick");
        }
    }
};

} // namespace

TEST(TimedRoutines, RunAtOnceThenResumeAfterScaledWait)
{
    Runtime world;
    Runner* r = world.CreateObject("R")->AddComponent<Runner>();
    r->StartCoroutine(r->Timed());
    EXPECT_EQ(r->Steps, (std::vector<std::string>{"begin"}));
    for (int i = 0; i < 49; ++i)
    {
        world.Frame(0.02f);
    }
    EXPECT_EQ(r->Steps.size(), 1u);
    // The 50th frame completes 1.00 s of waiting and resumes the routine, which then waits again
    // and ends in the 51st.
    world.Frame(0.02f);
    EXPECT_EQ(r->Steps.back(), "after 1 s");
    world.Frame(0.02f);
    EXPECT_EQ(r->Steps.back(), "next frame");
    EXPECT_EQ(r->RunningRoutineCount(), 0u);
}

TEST(TimedRoutines, NestedRoutineResumesItsCaller)
{
    Runtime world;
    Runner* r = world.CreateObject("R")->AddComponent<Runner>();
    r->StartCoroutine(r->Outer());
    // Ten frames make 0.2 s, enough for the inner wait of 0.1 s.
    for (int i = 0; i < 10; ++i)
    {
        world.Frame(0.02f);
    }
    EXPECT_EQ(r->Steps, (std::vector<std::string>{"outer begin", "inner begin", "inner end", "outer end"}));
}

TEST(TimedRoutines, EndWithTheirComponentAndWithDeactivation)
{
    struct Case
    {
        const char* Name;
        std::function<void(Runtime&, GameObject&, Runner&)> End;
    };
    const Case cases[] = {
        {"object destroyed", [](Runtime& w, GameObject& o, Runner&) { w.Destroy(&o); }},
        {"component destroyed", [](Runtime& w, GameObject&, Runner& r) { w.Destroy(&r); }},
        {"object deactivated", [](Runtime&, GameObject& o, Runner&) { o.SetActive(false); }},
        {"parent deactivated", [](Runtime&, GameObject& o, Runner&) { o.Parent()->SetActive(false); }},
        {"stopped", [](Runtime&, GameObject&, Runner& r) { r.StopAllCoroutines(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Runtime world;
        GameObject* parent = world.CreateObject("Parent");
        GameObject* object = world.CreateObject("R", parent);
        Runner* r = object->AddComponent<Runner>();
        int destroyed = 0;
        r->StartCoroutine(r->Forever(&destroyed));
        world.Frame(0.02f);
        world.Frame(0.02f);
        // The start only reaches the first wait, so two frames give two ticks.
        EXPECT_EQ(std::count(r->Steps.begin(), r->Steps.end(), "tick"), 2);
        // After this the object or the runner may be gone, so the checks below use only the local
        // count and the world.
        c.End(world, *object, *r);
        world.Frame(0.02f);
        EXPECT_EQ(destroyed, 1) << "the frame and its locals are gone";
        world.Frame(0.02f);
        EXPECT_EQ(world.RoutineCount(), 0u);
    }
}

TEST(TimedRoutines, RoutineMayStopItsOwnComponent)
{
    Runtime world;
    Runner* r = world.CreateObject("R")->AddComponent<Runner>();
    r->StartCoroutine(r->StopsItself());
    world.Frame(0.02f);
    world.Frame(0.02f);
    EXPECT_EQ(r->Steps, (std::vector<std::string>{"stopping"}));
}

TEST(TimedRoutines, InactiveObjectStartsNone)
{
    Runtime world;
    GameObject* object = world.CreateObject("R");
    Runner* r = object->AddComponent<Runner>();
    object->SetActive(false);
    // Calling Timed() only makes the routine; its body would begin in StartCoroutine, which
    // refuses here, so not even "begin" is noted.
    EXPECT_FALSE(r->StartCoroutine(r->Timed()));
    EXPECT_TRUE(r->Steps.empty());
}
