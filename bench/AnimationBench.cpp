// Step cost of the animation system: many animators in the states a level keeps them in for most of its run, in a
// drawn world and in one never drawn (where animators whose steps change nothing rest).
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/host/EngineComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/CanvasGroup.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

// A window shown and left open: a fade that has played to its end.
std::shared_ptr<const AnimatorController> ShownWindow()
{
    auto clip = std::make_shared<AnimationClip>("ShowWindow", 0.25f, false, "bench");
    clip->AddCurve("", "alpha", AnimationCurve::Linear(0.0f, 0.0f, 0.25f, 1.0f));
    clip->AddCurve("Panel", "active", AnimationCurve::Linear(0.0f, 1.0f, 0.25f, 1.0f));
    return OneState(std::move(clip));
}

// A turning track piece with a row of spikes bobbing on it.
std::shared_ptr<const AnimatorController> Spinner()
{
    auto clip = std::make_shared<AnimationClip>("Spin", 2.0f, true, "bench");
    clip->AddCurve("", "localEulerAngles.y", AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 360.0f));
    clip->AddCurve("Row", "localPosition.y",
                   AnimationCurve::PiecewiseLinear({{0.0f, 0.62f}, {1.0f, 0.72f}, {2.0f, 0.62f}}));
    return OneState(std::move(clip));
}

// Arg 0: animators; arg 1: 1 for a world never drawn. readTime asks each animator its time after every update.
void RunAnimators(benchmark::State& state, const std::shared_ptr<const AnimatorController>& controller,
                  const char* child, bool readTime = false)
{
    RegisterEngineComponents();
    RuntimeOptions options;
    options.Unseen = state.range(1) != 0;
    Runtime world(options);
    const int count = static_cast<int>(state.range(0));
    std::vector<Animator*> animators;
    for (int i = 0; i < count; ++i)
    {
        GameObject* object = world.CreateObject("Animated");
        object->AddComponent<CanvasGroup>();
        world.CreateObject(child, object);
        animators.push_back(object->AddComponent<Animator>());
        animators.back()->SetController(controller);
    }
    AnimationSystem& animation = world.System<AnimationSystem>();
    // Past the first steps, into the state the bench is about.
    for (int i = 0; i < 30; ++i)
    {
        animation.Update(1.0f / 60.0f);
    }
    float sum = 0.0f;
    for (auto _ : state)
    {
        animation.Update(1.0f / 60.0f);
        if (readTime)
        {
            for (const Animator* animator : animators)
            {
                sum += animator->NormalizedTime();
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_HiddenWindows(benchmark::State& state)
{
    RunAnimators(state, HiddenWindow(), "Panel");
}

void BM_ShownWindows(benchmark::State& state)
{
    RunAnimators(state, ShownWindow(), "Panel");
}

void BM_ShownWindowsTimeRead(benchmark::State& state)
{
    RunAnimators(state, ShownWindow(), "Panel", true);
}

void BM_Spinners(benchmark::State& state)
{
    RunAnimators(state, Spinner(), "Row");
}

BENCHMARK(BM_HiddenWindows)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShownWindows)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShownWindowsTimeRead)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Spinners)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
