// Heap allocations per frame, counted by this program's own operator new: on the idle main screen (the level
// waits for the first touch) and in a level's steady stretch (the built-in player steering along the track,
// past the start). A steady frame should allocate nothing: every allocation there is a pool or a buffer
// that is missing.
#include "engine/host/Harness.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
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

// Set while frames are counted: a debugger can break on operator new when it is on.
volatile bool countingFrames = false;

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
constexpr int COUNTED_FRAMES = 300;

struct QuietWorld
{
    QuietWorld()
    {
        Brindlemoss::RegisterGameComponents();
        Brindlemoss::Services::SdkLogger::EnabledLogs = false;
        Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
        Engine::Application::ResetQuit();
        harness.LoadScene("main_scene_182_easy");
    }

    ~QuietWorld() { Engine::Log::SetSink(nullptr); }

    // Allocations per frame over the next frames.
    double Count(int frames)
    {
        const long long before = allocations.load();
        countingFrames = true;
        harness.Step(frames);
        countingFrames = false;
        return static_cast<double>(allocations.load() - before) / frames;
    }

    Engine::Harness harness;
};

void BM_AllocationsPerFrameIdleMainScreen(benchmark::State& state)
{
    double perFrame = 0.0;
    for (auto _ : state)
    {
        currentBench = "idle main screen";
        QuietWorld world;
        world.harness.Step(120); // the start-up's one-off work is done
        perFrame = world.Count(COUNTED_FRAMES);
    }
    state.counters["allocs_per_frame"] = perFrame;
}

void BM_AllocationsPerFrameLevelSteadyStretch(benchmark::State& state)
{
    double perFrame = 0.0;
    for (auto _ : state)
    {
        currentBench = "level steady stretch";
        QuietWorld world;
        auto* player =
            world.harness.World().CreateObject("AutoPlayer")->AddComponent<Brindlemoss::Services::AutoPlayer>();
        player->LevelsToPlay = 1;
        using Brindlemoss::Casual::SDK::GameManager;
        world.harness.StepUntil([] { return GameManager::Instance() && GameManager::Instance()->LevelStarted; }, 30.0f);
        world.harness.Step(120); // past the start: the track runs, the ball steers and collects
        perFrame = world.Count(COUNTED_FRAMES);
    }
    state.counters["allocs_per_frame"] = perFrame;
}

BENCHMARK(BM_AllocationsPerFrameIdleMainScreen)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AllocationsPerFrameLevelSteadyStretch)->Unit(benchmark::kMillisecond)->Iterations(1);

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
