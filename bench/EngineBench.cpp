// Frame cost of the scene core.
#include <benchmark/benchmark.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace
{

// A behaviour with nothing to do: what most track objects are between events.
class Idle : public Engine::Component
{
    ENGINE_COMPONENT("Idle")
};

void BM_FrameOfIdleObjects(benchmark::State& state)
{
    Engine::Runtime world;
    const int count = static_cast<int>(state.range(0));
    Engine::GameObject* track = world.CreateObject("Track");
    for (int i = 0; i < count; ++i)
    {
        Engine::GameObject* object = world.CreateObject("Item", track);
        object->GetTransform().SetLocalPosition({0.0f, 0.0f, static_cast<float>(i)});
        object->AddComponent<Idle>();
    }
    world.Frame(0.02f);
    for (auto _ : state)
    {
        world.Frame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_FrameOfIdleObjects)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
