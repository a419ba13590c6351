// The built-in player's choice of lane, on looks like those it makes in play: a few rows of cubes ahead, a wall,
// sometimes a hop pad, over the track's eighteen lanes.
#include "game/services/AutoPlayer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

using Brindlemoss::Services::AutoPlayer;

// Looks drawn from a fixed sequence: the same marks on every run.
std::vector<std::vector<AutoPlayer::LaneMark>> Looks(int count, int marksEach)
{
    uint64_t state = 7;
    const auto next = [&state](float low, float high) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return low + (high - low) * static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
    };
    std::vector<std::vector<AutoPlayer::LaneMark>> looks(static_cast<size_t>(count));
    for (auto& marks : looks)
    {
        for (int i = 0; i < marksEach; ++i)
        {
            const float dz = next(0.2f, 9.0f);
            const float kind = next(0.0f, 1.0f);
            if (kind < 0.1f)
            {
                marks.push_back(
                    {false, next(-0.8f, 0.8f), dz, next(0.4f, 0.9f), -100.0f * (8.0f - dz), dz * 0.35f + 0.2f});
            }
            else if (kind < 0.15f)
            {
                marks.push_back({true, next(-0.6f, 0.6f), dz, 0.65f, -9.0f / (1.0f + 0.25f * dz), dz * 0.35f + 0.2f});
            }
            else
            {
                marks.push_back({false, next(-0.8f, 0.8f), dz, 0.36f, 1.0f / (1.0f + 0.25f * dz), dz * 0.35f + 0.2f});
            }
        }
    }
    return looks;
}

void BM_BestLane(benchmark::State& state)
{
    const auto looks = Looks(256, static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
    {
        const auto& marks = looks[i++ % looks.size()];
        benchmark::DoNotOptimize(AutoPlayer::BestLane(marks, -0.85f, 0.85f, 0.1f));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

BENCHMARK(BM_BestLane)->Arg(4)->Arg(10)->Arg(30);

BENCHMARK_MAIN();
