// One rendered gameplay frame of the main scene with 500 cubes on the ball and 1,000 more objects on the track,
// through SDL's offscreen video driver (Mesa's llvmpipe where there is no GPU). Reports the draw calls of the
// frame and the CPU time to build and submit it (scene walk, culling, batching, uploads, GL calls); the
// simulation step, the buffer swap and the rasterizing of the frame after its submission are outside the
// measured time.
#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/Runtime.h"

#include "game/core/GameComponents.h"
#include "game/core/SdkLogger.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

Engine::GameObject* FindByName(Engine::GameObject& object, const std::string& name)
{
    if (object.Name() == name)
    {
        return &object;
    }
    for (size_t i = 0; i < object.ChildCount(); ++i)
    {
        if (Engine::GameObject* found = FindByName(object.Child(i), name))
        {
            return found;
        }
    }
    return nullptr;
}

Engine::GameObject* FindInWorld(Engine::Runtime& world, const std::string& name)
{
    for (const auto& scene : world.Scenes())
    {
        for (size_t i = 0; i < scene->RootCount(); ++i)
        {
            if (Engine::GameObject* found = FindByName(scene->Root(i), name))
            {
                return found;
            }
        }
    }
    return nullptr;
}

void AddCube(Engine::Runtime& world, Engine::GameObject* parent, Engine::Vec3 position, float size, const char* color,
             const char* mesh = "cube")
{
    Engine::GameObject* cube = world.CreateObject("BenchCube", parent);
    cube->GetTransform().SetLocalPosition(position);
    cube->GetTransform().SetLocalScale(Engine::Vec3{size});
    auto* renderer = cube->AddComponent<Engine::MeshRenderer>();
    renderer->Mesh = mesh;
    const unsigned value = static_cast<unsigned>(std::strtoul(color + 1, nullptr, 16));
    renderer->BaseColor = {((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f, (value & 0xFF) / 255.0f,
                           1.0f};
}

void BM_GameplayFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Brindlemoss::RegisterGameComponents();
    Brindlemoss::Services::SdkLogger::EnabledLogs = false;
    Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});

    std::string error;
    auto window = Engine::Window::Open({}, error);
    auto renderer = window ? Engine::Renderer::Create({}, error) : nullptr;
    if (!renderer)
    {
        Engine::Log::SetSink(nullptr);
        state.SkipWithError(("no offscreen GL window: " + error).c_str());
        return;
    }
    {
        Engine::HarnessOptions options;
        options.ScreenWidth = window->DrawableWidth();
        options.ScreenHeight = window->DrawableHeight();
        Engine::Harness harness(options);
        harness.LoadScene("main_scene_182_easy");
        harness.Step(3);
        Engine::Runtime& world = harness.World();

        // 500 cubes stuck all over the ball, as after a good run of collecting.
        Engine::GameObject* holder = FindInWorld(world, "Holder");
        for (int i = 0; i < 500; ++i)
        {
            const float t = (static_cast<float>(i) + 0.5f) / 500.0f;
            const float polar = std::acos(1.0f - 2.0f * t);
            const float azimuth = static_cast<float>(i) * 2.39996f;
            const Engine::Vec3 at{std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                  std::sin(polar) * std::sin(azimuth)};
            AddCube(world, holder, at * 0.55f, 0.2f, "#ffd23f");
        }
        // 1,000 objects along the track: cube formations, coins and pads.
        Engine::GameObject* track = FindInWorld(world, "Track");
        for (int i = 0; i < 1000; ++i)
        {
            const float x = -0.9f + 0.2f * static_cast<float>(i % 10);
            const float z = -static_cast<float>(i / 10) * 0.7f;
            const char* mesh = i % 10 == 0 ? "cylinder" : i % 25 == 0 ? "pad" : "cube";
            AddCube(world, track, {x, 0.06f, z}, 0.12f, i % 10 == 0 ? "#f9c80e" : "#ffd23f", mesh);
        }

        world.SetRenderHook([&] { renderer->RenderFrame(world, window->DrawableWidth(), window->DrawableHeight()); });
        harness.Step(2);
        window->SwapBuffers();
        renderer->WaitForGpu();
        double build = 0.0;
        for (auto _ : state)
        {
            harness.Step(1);
            state.SetIterationTime(renderer->LastFrameStats().CpuMilliseconds / 1000.0);
            build += renderer->LastFrameStats().BuildMilliseconds;
            window->SwapBuffers();
            // The software rasterizer finishes the frame here, outside the measured submission.
            renderer->WaitForGpu();
        }
        const Engine::RenderStats& stats = renderer->LastFrameStats();
        state.counters["draw_calls"] = stats.DrawCalls;
        state.counters["meshes_drawn"] = stats.MeshesDrawn;
        state.counters["meshes_culled"] = stats.MeshesCulled;
        // The engine's own share of the time: the scene walk, culling and batching, before the driver's.
        state.counters["build_ms"] = build / static_cast<double>(state.iterations());
        world.SetRenderHook(nullptr);
    }
    renderer.reset();
    window.reset();
    Engine::Log::SetSink(nullptr);
}

BENCHMARK(BM_GameplayFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
