// The heaviest level of the set, played start to finish by the built-in player, headless.
// Reports simulated seconds per wall second and the process's peak memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include "engine/host/Harness.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "game/core/GameComponents.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelsManager.h"
#include "game/core/SdkLogger.h"
#include "game/services/AutoPlayer.h"

namespace
{

// The level with the most cubes on its track: the longest gambling run.
std::string HeaviestLevel()
{
    std::string best;
    // Starting below zero lets a level with no cubes still be chosen; the name stays empty only if
    // no file qualifies.
    int bestCubes = -1;
    for (const auto& entry : std::filesystem::directory_iterator(Engine::Resources::AssetsRoot() / "levels"))
    {
        const std::string name = entry.path().stem().string();
        std::string error;
        auto text = Engine::Resources::LoadText("levels/" + name + ".json");
        // A file that can't be loaded or parsed is skipped and its error text dropped, so one bad
        // level doesn't stop the search.
        auto level = text ? Brindlemoss::Casual::SDK::ParseLevelFile(*text, name, error) : std::nullopt;
        // Bonus levels don't compete, and on a tie the first one met stays, in whatever order the
        // directory lists them.
        if (level && !level->Bonus && level->CubesOnTrack() > bestCubes)
        {
            bestCubes = level->CubesOnTrack();
            best = name;
        }
    }
    return best;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB. It is a high-water mark for
    // the whole process, scene loading included.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_HeaviestLevel(benchmark::State& state)
{
    Brindlemoss::RegisterGameComponents();
    Brindlemoss::Services::SdkLogger::EnabledLogs = false;
    const std::string level = HeaviestLevel();
    double simulated = 0.0;
    double wall = 0.0;
    for (auto _ : state)
    {
        Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
        // The pass before this one ends through Quit, so that request is cleared before a new run.
        Engine::Application::ResetQuit();
        Engine::Harness harness;
        harness.LoadScene("main_scene_182_easy");
        Brindlemoss::Casual::SDK::LevelsManager::Instance()->Levels = {level};
        auto* player = harness.World().CreateObject("AutoPlayer")->AddComponent<Brindlemoss::Services::AutoPlayer>();
        player->LevelsToPlay = 1;
        player->OnFinished = [] { Engine::Application::Quit(); };
        // Both clocks start after the scene load, which therefore counts in the benchmark's own
        // time but not in sim_per_wall.
        const double before = harness.World().TimeData().Elapsed;
        const auto start = std::chrono::steady_clock::now();
        // 60 * 600 is 36,000 frames, or 600 simulated seconds at 1/60 s each.
        Engine::RunHeadless(harness.World(), 1.0f / 60.0f, 60 * 600);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += harness.World().TimeData().Elapsed - before;
        Engine::Log::SetSink(nullptr);
    }
    // A ratio of totals over all passes: three of 90 simulated seconds, each taking 1.5 s, give
    // 270 / 4.5 = 60.
    state.counters["sim_per_wall"] = simulated / wall;
    state.counters["sim_seconds"] = simulated / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = PeakMegabytes();
    state.SetLabel(level);
}

BENCHMARK(BM_HeaviestLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
