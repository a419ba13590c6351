#include "engine/host/Harness.h"

#include "game/core/GameComponents.h"
#include "game/services/BrindlemossAnalytics.h"
#include "game/services/analytics/CrashlyticsInit.h"

#include "sdk/Dispatcher.h"
#include "sdk/LaunchConsent.h"
#include "sdk/crash/CrashReporter.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Brindlemoss::Services;

namespace
{

// The report files a run left in DATA_DIR/crash.
std::vector<std::filesystem::path> Reports(const std::filesystem::path& dataDir)
{
    std::vector<std::filesystem::path> found;
    // With an error_code a missing crash folder gives an empty range instead of an exception, so a
    // run that never made the folder simply has no reports.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir / "crash", ec))
    {
        // A match is accepted only at position 0, so keys.json, which lies in the same folder, is
        // not counted as a report.
        if (entry.path().filename().string().rfind("fatal-", 0) == 0)
        {
            found.push_back(entry.path());
        }
    }
    return found;
}

// In a child process: brings the crash reporter up (with consent or not), sets a key, says it is ready on
// the pipe and waits to be killed. Never returns.
[[noreturn]] void RunChild(const std::filesystem::path& dataDir, bool consent, int ready)
{
    Sdk::LaunchConsent::Reset();
    Brindlemoss::RegisterGameComponents();
    Engine::HarnessOptions options;
    options.DataDir = dataDir;
    auto harness = std::make_unique<Engine::Harness>(options);
    harness->World().CreateObject("Crash")->AddComponent<CrashlyticsInit>();
    harness->Step(3);
    if (!CrashlyticsInit::IsInitialized())
    {
        _exit(3);
    }
    if (consent)
    {
        Sdk::LaunchConsent::Pass();
        BrindlemossAnalytics::AcceptGDPR();
    }
    BrindlemossAnalytics::SetCrashlyticsDataKey("last_ads_unit_id", "unit-9");
    const char byte = 'r';
    if (write(ready, &byte, 1) != 1)
    {
        _exit(4);
    }
    for (;;)
    {
        pause();
    }
}

} // namespace

TEST(CrashReport, AProcessKilledByAFatalSignalLeavesAReportWithItsKeysWhenCollectionIsOn)
{
    struct Case
    {
        const char* Name;
        bool Consent;    // this launch's consent check passed and the player's consent reached the reporter
        bool KeptSwitch; // crash collection was left on by an earlier launch
    };
    const Case cases[] = {
        {"with consent", true, false},
        {"without consent", false, false},
        // The consent screen is up again (a raised target, a withdrawn consent): the kept switch counts for nothing.
        {"without consent, the switch kept on", false, true},
    };
    for (const Case& c : cases)
    {
        const bool consent = c.Consent;
        SCOPED_TRACE(c.Name);
        TempDir dir;
        if (c.KeptSwitch)
        {
            std::filesystem::create_directories(dir.Path() / "crash");
            std::ofstream(dir.Path() / "crash" / "settings.json") << R"({"crash_collection": true})";
        }
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(pipeEnds[0]);
            RunChild(dir.Path(), consent, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        char byte = 0;
        ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1) << "the child came up";
        close(pipeEnds[0]);
        kill(child, SIGSEGV);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the signal still ends the process";
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);

        const auto reports = Reports(dir.Path());
        if (!consent)
        {
            EXPECT_TRUE(reports.empty()) << "no report without consent";
            EXPECT_FALSE(std::filesystem::exists(dir.Path() / "crash" / "keys.json")) << "no keys without consent";
            continue;
        }
        // The keys file, written in the background, has caught up with the last set before the process ended.
        std::ifstream keys(dir.Path() / "crash" / "keys.json");
        const std::string keysText((std::istreambuf_iterator<char>(keys)), {});
        EXPECT_NE(keysText.find(R"("last_ads_unit_id": "unit-9")"), std::string::npos) << keysText;
        ASSERT_EQ(reports.size(), 1u);
        std::ifstream in(reports[0]);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.rfind("fatal signal 11 (SIGSEGV)\n", 0), 0u) << text;
        EXPECT_NE(text.find("last_ads_unit_id=unit-9\n"), std::string::npos) << text;
        EXPECT_NE(text.find("time_from_start="), std::string::npos) << text;
    }
}
