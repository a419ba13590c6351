/*
 * Checks the order and number of component and system callbacks by comparing logs of text lines.
 * Spy components and recording systems append to one log as the world calls them, so the log holds
 * the order across objects and systems. Tests clear it between phases to compare only what the
 * next frame adds. The log must be declared before the world, and the systems' global pointer to
 * it must stay set until the world has ended, because teardown writes to it too.
 */
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;

namespace
{

// Records every callback it gets, as "<name>.<callback>".
class Spy : public Component
{
    ENGINE_COMPONENT("Spy")
public:
    // Keeps a reference to the log, not a copy: the test reads the same vector, which therefore
    // has to live longer than the component.
    Spy(std::vector<std::string>& log, std::string name)
        : _log(log)
        , _name(std::move(name))
    {
    }

    // The hooks run after the callback has been recorded, so whatever a hook creates shows up in
    // the log behind its creator's own line.
    std::function<void()> OnUpdate;
    std::function<void()> OnLateUpdate;

protected:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override
    {
        Record("Update");
        if (OnUpdate)
        {
            OnUpdate();
        }
    }
    void LateUpdate() override
    {
        Record("LateUpdate");
        if (OnLateUpdate)
        {
            OnLateUpdate();
        }
    }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    void Record(const char* what) { _log.push_back(_name + "." + what); }

    std::vector<std::string>& _log;
    std::string _name;
};

// Searching backwards from position 0 can match only at the start of a line, so this is a prefix
// test. The dot in prefixes such as "child." keeps names that merely begin alike apart.
std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& line : log)
    {
        if (line.rfind(prefix, 0) == 0)
        {
            out.push_back(line);
        }
    }
    return out;
}

} // namespace

TEST(SceneLifecycle, FirstFrameRunsAwakeEnableStartThenFixedUpdateUpdateLateUpdate)
{
    std::vector<std::string> log; // outlives the world, whose teardown still reports
    Runtime world;
    // On an active object, Awake and OnEnable run inside AddComponent; Start waits for the next
    // frame.
    world.CreateObject("A")->AddComponent<Spy>(log, "a");
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));

    world.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                                             "a.LateUpdate"}));
}

TEST(SceneLifecycle, ObjectCreatedInUpdateStartsAndUpdatesNextFrame)
{
    std::vector<std::string> log; // outlives the world, whose teardown still reports
    Runtime world;
    Spy* creator = world.CreateObject("Creator")->AddComponent<Spy>(log, "creator");
    // The creator updates in both frames; without the flag the second one would make another
    // child, whose Awake and OnEnable would join the compared lines.
    bool created = false;
    creator->OnUpdate = [&] {
        if (!created)
        {
            created = true;
            world.CreateObject("Child")->AddComponent<Spy>(log, "child");
        }
    };

    world.Frame(0.01f); // no fixed step yet
    EXPECT_EQ(Only(log, "child."), (std::vector<std::string>{"child.Awake", "child.OnEnable"}))
        << "a component made during Update gets no Update or LateUpdate in that frame";

    log.clear();
    world.Frame(0.01f); // 0.02 s accumulated: one fixed step
    EXPECT_EQ(Only(log, "child."),
              (std::vector<std::string>{"child.Start", "child.FixedUpdate", "child.Update", "child.LateUpdate"}));
}

TEST(SceneLifecycle, ObjectCreatedInLateUpdateStartsBeforeNextFixedStep)
{
    std::vector<std::string> log; // outlives the world, whose teardown still reports
    Runtime world;
    Spy* creator = world.CreateObject("Creator")->AddComponent<Spy>(log, "creator");
    // The flag lives in the lambda, which must be mutable to change it; the exchange reads and
    // clears it in one go, so only the first LateUpdate makes a child.
    creator->OnLateUpdate = [&, once = true]() mutable {
        if (std::exchange(once, false))
        {
            world.CreateObject("Child")->AddComponent<Spy>(log, "child");
        }
    };
    world.Frame(0.02f);
    // Drops the child's Awake and OnEnable from the first frame, so that its first remaining line
    // is Start.
    log.clear();
    world.Frame(0.02f);
    const auto child = Only(log, "child.");
    ASSERT_FALSE(child.empty());
    EXPECT_EQ(child.front(), "child.Start");
    EXPECT_EQ(child[1], "child.FixedUpdate");
}

TEST(SceneLifecycle, FixedStepsPerFrameFollowAccumulatedTime)
{
    struct Case
    {
        const char* Name;
        float FrameSeconds;
        int Frames;
        int ExpectedSteps;
    };
    // Steps are 0.02 s and unused time carries over to the next frame: six frames of 1/60 s make
    // 0.1 s, thus five steps, though one of those frames has none. In the last case 1/3 s divided
    // by 0.02 s is 16.67, which gives 16 whole steps.
    const Case cases[] = {
        {"1/60 s frames: 5 steps in 6 frames", 1.0f / 60.0f, 6, 5},
        {"1/50 s frames: one step each", 0.02f, 10, 10},
        {"1/120 s frames: a step every 2.4 frames", 1.0f / 120.0f, 12, 5},
        {"0.1 s frames: 5 steps each", 0.1f, 3, 15},
        {"a 2 s frame is clamped to 1/3 s: 16 steps", 2.0f, 1, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Each case gets its own log and world, so no leftover time from one case adds a step to
        // the next.
        std::vector<std::string> log;
        Runtime world;
        world.CreateObject("A")->AddComponent<Spy>(log, "a");
        for (int i = 0; i < c.Frames; ++i)
        {
            world.Frame(c.FrameSeconds);
        }
        const auto steps = std::count(log.begin(), log.end(), "a.FixedUpdate");
        EXPECT_EQ(steps, c.ExpectedSteps);
        // Update runs once a frame, however many fixed steps that frame holds.
        EXPECT_EQ(std::count(log.begin(), log.end(), "a.Update"), c.Frames);
    }
}

TEST(SceneLifecycle, InactiveObjectWakesOnFirstActivation)
{
    std::vector<std::string> log; // outlives the world, whose teardown still reports
    Runtime world;
    GameObject* parent = world.CreateObject("Parent");
    parent->SetActive(false);
    // The child's own flag stays on, but the inactive parent keeps its component from waking until
    // the parent is activated.
    GameObject* child = world.CreateObject("Child", parent);
    child->AddComponent<Spy>(log, "c");
    world.Frame(0.02f);
    EXPECT_TRUE(log.empty());

    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    world.Frame(0.02f);
    EXPECT_EQ(Only(log, "c.Start").size(), 1u);

    log.clear();
    parent->SetActive(false);
    world.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable"})) << "no callbacks while inactive";
    // The parent's switch changes only what holds in the hierarchy; the child's own flag is
    // untouched, which is why it can wake again with its parent.
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
}

TEST(SceneLifecycle, DisabledComponentStartsWhenFirstEnabled)
{
    std::vector<std::string> log; // outlives the world, whose teardown still reports
    Runtime world;
    GameObject* a = world.CreateObject("A");
    Spy* spy = a->AddComponent<Spy>(log, "a");
    // A component is enabled when added, so OnEnable has already run and is answered by OnDisable
    // here; Start stays pending because the component is off when the frame comes.
    spy->SetEnabled(false);
    world.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    log.clear();
    // Awake is not repeated; Start, still owed, runs in the next frame ahead of the first fixed
    // step.
    spy->SetEnabled(true);
    world.Frame(0.02f);
    EXPECT_EQ(log,
              (std::vector<std::string>{"a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

namespace
{

// A system that records where the frame calls it, into the log the test points it at.
std::vector<std::string>* g_systemLog = nullptr;

class LateSystem;

class RecordingSystem : public FrameSystem
{
public:
    explicit RecordingSystem(Runtime& world)
        : _world(world)
    {
        Record("made");
    }

    ~RecordingSystem() override { Record("ended"); }

    // The next fixed step asks the world for a LateSystem.
    bool MakeLateSystem = false;

    // Defined below LateSystem, because asking the world for that system needs its complete type.
    void FixedStep(float dt) override;

    void Advance(float scaledDt) override
    {
        // Logs whole milliseconds. Adding 0.5 before the cut to int rounds, so 0.02 s reads 20
        // even if the float product lands just under it.
        Record("Advance " + std::to_string(static_cast<int>(scaledDt * 1000 + 0.5f)));
    }

private:
    // Writes through the global pointer without a null check, so the pointer has to be set before
    // the first system is made.
    static void Record(const std::string& what) { g_systemLog->push_back("system." + what); }

    Runtime& _world;
};

// Made during a fixed step of the recording system: a system made mid-frame joins that very step.
class LateSystem : public FrameSystem
{
public:
    explicit LateSystem(Runtime&) {}

    void FixedStep(float) override { g_systemLog->push_back("late.FixedStep"); }
};

void RecordingSystem::FixedStep(float dt)
{
    Record("FixedStep " + std::to_string(static_cast<int>(dt * 1000 + 0.5f)));
    // Clears the request before acting on it, so the second step of the same frame does not ask
    // again.
    if (std::exchange(MakeLateSystem, false))
    {
        _world.System<LateSystem>();
    }
}

} // namespace

TEST(SceneLifecycle, SystemsRunAtTheirPlaceInTheFrameAndEndAfterTheScenes)
{
    std::vector<std::string> log;
    g_systemLog = &log;
    {
        // The inner block ends the world while the log is still there, so the lines written by
        // teardown can be compared after it.
        Runtime world;
        world.CreateObject("A")->AddComponent<Spy>(log, "a");
        RecordingSystem& system = world.System<RecordingSystem>();
        EXPECT_EQ(&world.System<RecordingSystem>(), &system) << "one system of a kind per world";
        system.MakeLateSystem = true;
        // Drops the lines from setup: the spy's Awake and OnEnable and the system's "made".
        log.clear();

        // In each step the components' FixedUpdate comes before the systems' FixedStep, and
        // Advance falls between Update and LateUpdate.
        world.Frame(0.04f); // two fixed steps
        EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "system.FixedStep 20", "late.FixedStep",
                                                 "a.FixedUpdate", "system.FixedStep 20", "late.FixedStep", "a.Update",
                                                 "system.Advance 40", "a.LateUpdate"}))
            << "a system made during a step takes part in it at once";

        log.clear();
        world.TimeData().TimeScale = 0.5f;
        world.Frame(0.04f); // 0.02 s of scaled time: one step
        EXPECT_EQ(Only(log, "system."), (std::vector<std::string>{"system.FixedStep 20", "system.Advance 20"}));
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy", "system.ended"}))
        << "the scenes go first, while their systems still exist";
    g_systemLog = nullptr;
}
