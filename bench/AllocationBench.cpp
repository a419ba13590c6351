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
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long long> allocations{0};
}

// Set while frames are counted: a debugger can break on operator new when it is on.
volatile bool countingFrames = false;

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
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

BENCHMARK_MAIN();
