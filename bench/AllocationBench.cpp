// Heap allocations per frame, counted by this program's own operator new: on the idle main screen (the level
// waits for the first touch) and in a level's steady stretch (the built-in player steering along the track,
// between its first and last two seconds). A steady frame should allocate nothing: every allocation there is a
// pool or a buffer that is missing. BRINDLEMOSS_ALLOC_SITES=1 lists where the counted ones come from.
#include "engine/host/Harness.h"
#include "engine/physics/BulletScene.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/mechanics/PlayerController.h"
#include "game/services/AutoPlayer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <new>
#include <string>
#include <unistd.h>

// Set while frames are counted: a debugger can break on operator new when it is on.
volatile bool countingFrames = false;

namespace
{
std::atomic<long long> allocations{0};

// BRINDLEMOSS_ALLOC_SITES=1 records the call stack of every counted allocation and prints each distinct stack
// with its count at exit, resolved by addr2line: the list of places that still need a pool or a buffer.
constexpr int SITE_DEPTH = 28;
constexpr int SITE_LIMIT = 2048;
struct Site
{
    void* Frames[SITE_DEPTH];
    int Depth;
    long long Count;
    const char* Bench;
};
Site sites[SITE_LIMIT];
int siteCount = 0;
bool recordSites = std::getenv("BRINDLEMOSS_ALLOC_SITES") != nullptr;
bool inRecord = false;
const char* currentBench = "";

void RecordSite()
{
    inRecord = true;
    void* frames[SITE_DEPTH];
    const int depth = backtrace(frames, SITE_DEPTH);
    for (int i = 0; i < siteCount; ++i)
    {
        if (sites[i].Depth == depth && sites[i].Bench == currentBench &&
            std::memcmp(sites[i].Frames, frames, sizeof(void*) * depth) == 0)
        {
            ++sites[i].Count;
            inRecord = false;
            return;
        }
    }
    if (siteCount < SITE_LIMIT)
    {
        Site& site = sites[siteCount++];
        std::memcpy(site.Frames, frames, sizeof(void*) * depth);
        site.Depth = depth;
        site.Count = 1;
        site.Bench = currentBench;
    }
    inRecord = false;
}

void PrintSites()
{
    inRecord = true;
    for (int i = 0; i < siteCount; ++i)
    {
        const Site& site = sites[i];
        std::printf("== %s: %lld allocations\n", site.Bench, site.Count);
        char** symbols = backtrace_symbols(site.Frames, site.Depth);
        std::string offsets;
        for (int f = 2; f < site.Depth; ++f)
        {
            const char* plus = symbols ? std::strstr(symbols[f], "(+0x") : nullptr;
            if (plus && std::strstr(symbols[f], "AllocationBench"))
            {
                offsets += ' ';
                offsets.append(plus + 2, std::strcspn(plus + 2, ")"));
            }
        }
        std::free(symbols);
        const std::string command = "addr2line -C -f -p -e /proc/" + std::to_string(getpid()) + "/exe" + offsets;
        std::fflush(stdout);
        std::system(command.c_str());
    }
    inRecord = false;
}

} // namespace


void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (recordSites && countingFrames && !inRecord)
    {
        RecordSite();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
    {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, std::align_val_t align)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = nullptr;
    if (posix_memalign(&p, std::max(sizeof(void*), static_cast<std::size_t>(align)), size == 0 ? 1 : size) != 0)
    {
        throw std::bad_alloc();
    }
    return p;
}

void* operator new[](std::size_t size, std::align_val_t align)
{
    return operator new(size, align);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace
{

constexpr float FRAME = 1.0f / 60.0f;
constexpr int IDLE_SETTLE_FRAMES = 120; // the start-up's one-off work, effects built ahead of need among it
constexpr int IDLE_FRAMES = 1200;        // 20 s of the main screen waiting for the first touch
// Left out at both ends of a level: the first 2 s after the start press (the first pieces are built, the track
// gets going) and the last 2 s before the finish (gate, gambling run or chest, result windows).
constexpr int EDGE_FRAMES = 120;
constexpr float LEVEL_LIMIT_SECONDS = 180.0f;

using Brindlemoss::Casual::SDK::GameManager;

struct QuietWorld
{
    explicit QuietWorld(int level = 1)
    {
        Brindlemoss::RegisterGameComponents();
        Brindlemoss::Services::SdkLogger::EnabledLogs = false;
        Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
        Engine::Application::ResetQuit();
        harness.Prefs().SetInt("clevel", level);
        harness.LoadScene("main_scene_182_easy");
    }

    ~QuietWorld() { Engine::Log::SetSink(nullptr); }

    // Allocations per frame over the next frames; in bulletPerFrame the blocks Bullet's allocator (which goes
    // past operator new) took from the heap.
    double Count(int frames, double& bulletPerFrame)
    {
        const long long before = allocations.load();
        const uint64_t bulletBefore = Engine::BulletScene::HeapBlocks();
        countingFrames = true;
        harness.Step(frames);
        countingFrames = false;
        bulletPerFrame = static_cast<double>(Engine::BulletScene::HeapBlocks() - bulletBefore) / frames;
        return static_cast<double>(allocations.load() - before) / frames;
    }

    // The built-in player plays the current level; returns once it pressed start.
    bool StartLevel()
    {
        auto* player = harness.World().CreateObject("AutoPlayer")->AddComponent<Brindlemoss::Services::AutoPlayer>();
        player->LevelsToPlay = 1;
        return harness.StepUntil([] { return GameManager::Instance() && GameManager::Instance()->LevelStarted; },
                                 30.0f);
    }

    Engine::Harness harness;
};

// Between the start press and the finish: the track runs and nothing has ended it yet.
bool LevelRunning()
{
    const GameManager* game = GameManager::Instance();
    if (!game || !game->LevelStarted || game->GameOver)
    {
        return false;
    }
    const auto* player = game->CurrentPlayerController.Get();
    return !player || (!player->GamblingStarted && !player->finishChestRunning);
}

void BM_AllocationsPerFrameIdleMainScreen(benchmark::State& state)
{
    double perFrame = 0.0;
    double bulletPerFrame = 0.0;
    for (auto _ : state)
    {
        currentBench = "idle main screen";
        QuietWorld world;
        world.harness.Step(IDLE_SETTLE_FRAMES);
        perFrame = world.Count(IDLE_FRAMES, bulletPerFrame);
    }
    state.counters["allocs_per_frame"] = perFrame;
    state.counters["bullet_allocs_per_frame"] = bulletPerFrame;
    state.counters["frames"] = IDLE_FRAMES;
}

// A level's steady stretch: from 2 s after the start press to 2 s before the ball reaches the finish, the frames
// found by a first run of the same seeded level.
void BM_AllocationsPerFrameLevelSteadyStretch(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    double perFrame = 0.0;
    double bulletPerFrame = 0.0;
    int counted = 0;
    for (auto _ : state)
    {
        int running = 0;
        {
            QuietWorld probe(level);
            if (!probe.StartLevel())
            {
                state.SkipWithError("the level did not start");
                return;
            }
            while (LevelRunning() && running < static_cast<int>(LEVEL_LIMIT_SECONDS / FRAME))
            {
                probe.harness.Step();
                ++running;
            }
        }
        counted = running - 2 * EDGE_FRAMES;
        if (counted <= 0)
        {
            state.SkipWithError("the level is too short for a steady stretch");
            return;
        }
        static char labels[100][40];
        std::snprintf(labels[level % 100], sizeof(labels[0]), "level %d steady stretch", level);
        currentBench = labels[level % 100];
        QuietWorld world(level);
        world.StartLevel();
        world.harness.Step(EDGE_FRAMES);
        perFrame = world.Count(counted, bulletPerFrame);
    }
    state.counters["allocs_per_frame"] = perFrame;
    state.counters["bullet_allocs_per_frame"] = bulletPerFrame;
    state.counters["frames"] = counted;
}

BENCHMARK(BM_AllocationsPerFrameIdleMainScreen)->Unit(benchmark::kMillisecond)->Iterations(1);
// The first two levels, the first with a magnet pulling cubes, and the first with copters dropping cubes.
BENCHMARK(BM_AllocationsPerFrameLevelSteadyStretch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(6)
    ->Arg(12)
    ->ArgName("level")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (recordSites)
    {
        PrintSites();
    }
    return 0;
}
