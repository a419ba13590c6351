// Step cost of the animation system: many animators in the states a level keeps them in for most of its run.
#include <benchmark/benchmark.h>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/host/EngineComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/CanvasGroup.h"

#include <memory>

namespace
{

using namespace Engine;

std::shared_ptr<const AnimatorController> OneState(std::shared_ptr<const AnimationClip> clip)
{
    auto controller = std::make_shared<AnimatorController>();
    controller->Name = clip->Name();
    AnimatorState state;
    state.Name = clip->Name();
    state.Clip = std::move(clip);
    controller->Layers.push_back({"Base", 0, {state}, {}});
    return controller;
}

// A window out of sight: its group held transparent and its panel held off, pass after pass.
std::shared_ptr<const AnimatorController> HiddenWindow()
{
    auto clip = std::make_shared<AnimationClip>("IdleWindow", 1.0f, true, "bench");
    clip->AddCurve("", "alpha", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.0f));
    clip->AddCurve("Panel", "active", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.0f));
    return OneState(std::move(clip));
}

// A turning track piece with a row of spikes bobbing on it.
std::shared_ptr<const AnimatorController> Spinner()
{
    auto clip = std::make_shared<AnimationClip>("Spin", 2.0f, true, "bench");
    clip->AddCurve("", "localEulerAngles.y", AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 360.0f));
    clip->AddCurve("Row", "localPosition.y", AnimationCurve::PiecewiseLinear({{0.0f, 0.62f}, {1.0f, 0.72f}, {2.0f, 0.62f}}));
    return OneState(std::move(clip));
}

void RunAnimators(benchmark::State& state, const std::shared_ptr<const AnimatorController>& controller,
                  const char* child)
{
    RegisterEngineComponents();
    Runtime world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
    {
        GameObject* object = world.CreateObject("Animated");
        object->AddComponent<CanvasGroup>();
        world.CreateObject(child, object);
        object->AddComponent<Animator>()->SetController(controller);
    }
    AnimationSystem& animation = world.System<AnimationSystem>();
    for (auto _ : state)
    {
        animation.Update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_HiddenWindows(benchmark::State& state)
{
    RunAnimators(state, HiddenWindow(), "Panel");
}

void BM_Spinners(benchmark::State& state)
{
    RunAnimators(state, Spinner(), "Row");
}

BENCHMARK(BM_HiddenWindows)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Spinners)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
