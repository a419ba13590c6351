/*
 * Runs the built game as a separate process and compares what it prints with a preferences store
 * written beforehand. Each test fills a temporary directory, passes it with --data-dir for a
 * headless run of a fixed number of frames, and reads the dump from standard output. Standard
 * error is kept apart so that log lines cannot mix with the dump.
 */
#include "engine/platform/Prefs.h"

#include "support/TempDir.h"
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{

std::string RunCommand(const std::string& command)
{
    std::string out;
    // The pipe is closed on every way out. If it could not be opened, the deleter is not run and
    // the result is an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 512> buffer{};
    // Reads at most 511 characters at a time, and the pieces are joined, so a long dump line
    // arrives whole.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
    {
        out += buffer.data();
    }
    return out;
}

} // namespace

TEST(StateDump, PrintsWhatAStoreWrittenByAnotherProgramHolds)
{
    TempDir dir;
    {
        // The inner scope releases the store before the game process opens the same directory.
        auto store = Engine::PreferencesStore::Open(dir.Path());
        store->SetInt("clevel", 12);
        store->SetInt("coins", 345);
        store->SetInt("keys", 2);
        store->SetInt("cskin", 14);
        // Only the list before the first dash becomes UnlockedSkins, here 10 and 14.
        store->SetString("skins", "10,14-1-1-0-0");
        // For these switches 1 reads as muted and 2 as not muted.
        store->SetInt("music", 1);
        store->SetInt("vibration", 2);
        store->SetString("lreward", "12/21/2026 8:30:00 PM");
    }
    const std::string out =
        RunCommand(std::string(BRINDLEMOSS_GAME_BINARY) + " --headless --frames 30 --dump-state --data-dir " +
                   dir.Path().string() + " 2>/dev/null");
    // Compares the whole text, so field order counts too, as do the defaults of keys not stored,
    // such as day 1 and secondary skin 100.
    EXPECT_EQ(out, R"({"CurrentLevel":12,"CurrentScore":0,"BestScore":0,"CoinsCount":345,"KeysCount":2,)"
                   R"("CurrentSkin":14,"SecondarySkin":100,"UnlockedSkins":[10,14],"CurrentAccumulationProgress":0,)"
                   R"("CurrentDay":1,"LastDailyReward":"12/21/2026 8:30:00 PM","VibrationMuted":false,)"
                   R"("SoundsMuted":false,"MusicMuted":true})"
                   "\n");
}

TEST(UiDump, MainScreenTextsInTheChosenLanguage)
{
    TempDir dir;
    {
        // Consent given at an earlier launch: the loading scene goes on to the main scene by itself.
        auto store = Engine::PreferencesStore::Open(dir.Path());
        store->SetInt("gdpr_status", 4);
    }
    const auto errors = dir.Path() / "stderr.txt";
    const std::string out = RunCommand(std::string(BRINDLEMOSS_GAME_BINARY) +
                                       " --headless --frames 300 --lang Russian --dump-ui --data-dir " +
                                       dir.Path().string() + " 2>" + errors.string());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), '[');
    EXPECT_NE(out.find(R"({"path":"/Canvas/MainScreen/Panel/BaseHeader/LevelText","text":"уровень 1","fill":null})"),
              std::string::npos)
        << out.substr(0, 400);
    EXPECT_NE(out.find("Нажми, чтобы начать"), std::string::npos);

    // The dump works, so the run says nothing against it.
    std::ifstream log(errors);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged.find("--dump-ui"), std::string::npos) << logged;
}
