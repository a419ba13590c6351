/*
 * Pins down the lifetimes of three singleton kinds and the text their logger writes. One is a
 * component bound to its scene, one is a component that its accessor creates and that outlives
 * scene loads, and one is a plain object built on first use. The component tests each own a
 * Runtime, where Destroy takes effect when a frame is run. Counters, the log switch and the editor
 * flag are static, so the fixture resets them around its tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <thread>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Runtime.h"
#include "game/core/DontDestroyOnLoadSingleton.h"
#include "game/core/GenericMBSingletone.h"
#include "game/core/SdkLogger.h"
#include "game/core/SimpleSingletone.h"

using namespace Engine;
using Brindlemoss::Casual::SDK::GenericMBSingletone;
using Brindlemoss::Services::DontDestroyOnLoadSingleton;
using Brindlemoss::Services::SdkLogger;
using Brindlemoss::Services::SimpleSingletone;

namespace
{

// Counts OnAwake calls in a static, so the number can still be read after a duplicate component
// has been destroyed.
class SampleManager : public GenericMBSingletone<SampleManager>
{
    ENGINE_COMPONENT("SampleManager")
public:
    static inline int OnAwakeCalls = 0;

protected:
    void OnAwake() override { ++OnAwakeCalls; }
};

class SampleBootstrap : public DontDestroyOnLoadSingleton<SampleBootstrap>
{
    ENGINE_COMPONENT("SampleBootstrap")
public:
    static inline int OnAwakeCalls = 0;

protected:
    void OnAwake() override { ++OnAwakeCalls; }
};

struct SampleService
{
    // Atomic, so the count stays exact even if several threads were to construct the service at
    // once. SetUp does not reset it, so a second test using this type in the same process would
    // see the earlier construction.
    static inline std::atomic<int> Constructed{0};
    SampleService() { ++Constructed; }
};

// Keeps the logger's switch and the editor flag as each test found them.
class Singletons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static counters carry over between tests in one process, and the tests below compare
        // them with exact numbers.
        SampleManager::OnAwakeCalls = 0;
        SampleBootstrap::OnAwakeCalls = 0;
    }
    // Teardown also runs when an ASSERT ends a test early, so a changed switch cannot leak into
    // the next test. The values put back are fixed: logging on, editor off.
    void TearDown() override
    {
        SdkLogger::EnabledLogs = true;
        Application::SetEditor(false);
    }
};

} // namespace

TEST_F(Singletons, SceneBoundInstanceIsAbsentBeforeWakeAndAfterItsObjectGoes)
{
    Runtime world;
    EXPECT_EQ(SampleManager::Instance(), nullptr);
    EXPECT_FALSE(SampleManager::InstanceExist());

    LogCapture log;
    GameObject* object = world.CreateObject("Managers");
    auto* manager = object->AddComponent<SampleManager>();
    // No frame has run yet: adding the component is enough to wake it and register the instance.
    EXPECT_EQ(SampleManager::Instance(), manager);
    EXPECT_TRUE(log.Contains("GenericMBSingletone: new instance created. type=SampleManager"));

    world.Destroy(object);
    // Destroy only marks the object, and the frame carries the removal out.
    world.Frame(0.02f);
    EXPECT_FALSE(SampleManager::InstanceExist()) << "a destroyed instance counts as absent";
}

TEST_F(Singletons, SecondSceneBoundCopyRunsOnAwakeThenGoesAtEndOfFrame)
{
    Runtime world;
    auto* first = world.CreateObject("First")->AddComponent<SampleManager>();
    GameObject* duplicate = world.CreateObject("Duplicate");
    duplicate->AddComponent<SampleManager>();
    // A handle turns false once its object is gone, which a raw pointer could not show.
    Handle<GameObject> duplicateHandle(duplicate);

    EXPECT_EQ(SampleManager::OnAwakeCalls, 2) << "the duplicate's OnAwake still runs";
    EXPECT_EQ(SampleManager::Instance(), first);
    EXPECT_TRUE(duplicateHandle) << "it lives for the rest of the frame";
    world.Frame(0.02f);
    EXPECT_FALSE(duplicateHandle);
    EXPECT_EQ(SampleManager::Instance(), first);
}

TEST_F(Singletons, SceneBoundLineIgnoresLoggerSwitch)
{
    Runtime world;
    SdkLogger::EnabledLogs = false;
    LogCapture log;
    world.CreateObject("M")->AddComponent<SampleManager>();
    SdkLogger::Info("hidden");
    SdkLogger::Warning("hidden");
    SdkLogger::Exception("hidden", std::runtime_error("boom"));
    // The three SdkLogger calls, Exception included, are silenced. The one line left is the
    // creation message, which bypasses SdkLogger and so lacks its [BMS] prefix.
    EXPECT_EQ(log.Lines().size(), 1u) << log.Joined();
    EXPECT_TRUE(log.Contains("GenericMBSingletone: new instance created. type=SampleManager"));
    EXPECT_FALSE(log.Contains("[BMS]"));
}

TEST_F(Singletons, PersistentAccessorCreatesOneThatSurvivesSceneChanges)
{
    Runtime world;
    LogCapture log;
    // No object was set up beforehand, so this call has to create the GameObject, name it after
    // the type and mark it to survive scene loads.
    SampleBootstrap* created = SampleBootstrap::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetGameObject().Name(), "SampleBootstrap");
    EXPECT_TRUE(created->GetGameObject().IsDontDestroyOnLoad());
    EXPECT_EQ(log.Count(LogLevel::Info, "DontDestroyOnLoadSingleton: new instance created. type=SampleBootstrap"), 1);
    EXPECT_TRUE(log.Contains("[BMS] DontDestroyOnLoadSingleton"));

    EXPECT_EQ(SampleBootstrap::Instance(), created);
    // The process id in the folder name keeps test runs going on at the same time from overwriting
    // or deleting each other's scene file.
    const auto assets = std::filesystem::temp_directory_path() / ("bmb-singletons-" + std::to_string(getpid()));
    std::filesystem::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes" / "other.json") << R"({"objects": [{"name": "OtherRoot"}]})";
    // The assets root is global, so the old value is kept and put back. That happens after the
    // frame, so the folder still exists while the scene change is processed.
    const auto previous = Resources::AssetsRoot();
    Resources::SetAssetsRoot(assets);
    // This ordinary object is the control: it must vanish with the old scene while the singleton
    // stays.
    world.CreateObject("SceneBound");
    world.LoadScene("other");
    world.Frame(0.02f);
    Resources::SetAssetsRoot(previous);
    std::filesystem::remove_all(assets);
    EXPECT_EQ(world.ActiveScene().Name(), "other");
    EXPECT_EQ(world.Find("SceneBound"), nullptr);
    EXPECT_EQ(SampleBootstrap::Instance(), created);
    // A count of one shows that the scene change neither woke the instance again nor led to a
    // second one.
    EXPECT_EQ(SampleBootstrap::OnAwakeCalls, 1);
}

TEST_F(Singletons, SecondPersistentCopyDestroysItselfWithoutOnAwake)
{
    Runtime world;
    world.CreateObject("Boot")->AddComponent<SampleBootstrap>();
    GameObject* again = world.CreateObject("BootAgain");
    again->AddComponent<SampleBootstrap>();
    Handle<GameObject> againHandle(again);
    // A scene-bound duplicate raises this count to 2. The persistent kind turns the second copy
    // away before OnAwake, so it stays at 1.
    EXPECT_EQ(SampleBootstrap::OnAwakeCalls, 1);
    world.Frame(0.02f);
    EXPECT_FALSE(againHandle);
}

TEST_F(Singletons, PersistentAccessorLogsNothingWhenLoggingIsOff)
{
    Runtime world;
    SdkLogger::EnabledLogs = false;
    LogCapture log;
    // Called for its side effect: creating the instance would log a line if logging were on.
    SampleBootstrap::Instance();
    EXPECT_FALSE(log.Contains("DontDestroyOnLoadSingleton"));

    // EnabledLogs is still false here, so the editor flag alone lets the line through.
    Application::SetEditor(true);
    SdkLogger::Info("in the editor");
    EXPECT_TRUE(log.Contains("[BMS] in the editor")) << "the editor always logs";
}

TEST_F(Singletons, PlainSingletonIsMadeOnceAcrossThreads)
{
    // Holds only if nothing in the process has asked for this instance earlier.
    EXPECT_FALSE(SimpleSingletone<SampleService>::InstanceExist());
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start, so each thread writes its own element
    // without a lock or a reallocation.
    std::vector<SampleService*> seen(8);
    LogCapture log;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        threads.emplace_back([&seen, i] { seen[i] = &SimpleSingletone<SampleService>::Instance(); });
    }
    // Joining first makes the writes to seen visible here and lets the checks read it without a
    // race.
    for (auto& t : threads)
    {
        t.join();
    }
    EXPECT_EQ(SampleService::Constructed.load(), 1);
    for (SampleService* s : seen)
    {
        EXPECT_EQ(s, seen.front());
    }
    EXPECT_TRUE(SimpleSingletone<SampleService>::InstanceExist());
}

// Uses no fixture, so it relies on logging being on, which the Singletons teardown restores.
TEST(SdkLoggerText, PrefixesAndPlaceholders)
{
    LogCapture log;
    SdkLogger::Info("ready");
    SdkLogger::Warning("slow");
    SdkLogger::Exception("Critical error parse target GDPR", std::invalid_argument("bad number"));
    // Three calls give four lines, because Exception writes its message first and then the
    // exception itself as a separate entry.
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(log.Lines()[0].Text, "[BMS] ready");
    EXPECT_EQ(log.Lines()[1].Text, "[BMS] [WARN] slow");
    EXPECT_EQ(log.Lines()[2].Text, "[BMS] [ERROR] Critical error parse target GDPR");
    EXPECT_EQ(log.Lines()[3].Level, LogLevel::Exception);
    EXPECT_NE(log.Lines()[3].Text.find("bad number"), std::string::npos);

    // Placeholders are filled by index, so {0} can appear twice. An index with no argument, such
    // as {2} with one value, is left in the text.
    EXPECT_EQ(SdkLogger::Format("Level {0} reason {1} {0}", 3, "gate"), "Level 3 reason gate 3");
    EXPECT_EQ(SdkLogger::Format("{2} stays", 1), "{2} stays");
}
