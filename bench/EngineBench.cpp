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

// A component type no object has, as the interface looks for a window that is not up.
class Absent : public Engine::Component
{
    ENGINE_COMPONENT("Absent")
};

// A whole-tree search by type that finds nothing: every component of every object is asked once.
void BM_FindAbsentComponentType(benchmark::State& state)
{
    Engine::Runtime world;
    const int count = static_cast<int>(state.range(0));
    Engine::GameObject* root = world.CreateObject("Canvas");
    for (int i = 0; i < count; ++i)
    {
        Engine::GameObject* object = world.CreateObject("Item", root);
        object->AddComponent<Idle>();
        object->AddComponent<Idle>();
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(world.FindObjectOfType<Absent>());
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
}

BENCHMARK(BM_FindAbsentComponentType)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
