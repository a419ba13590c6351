/*
 * Advances a world by hand in frames of fixed length, so a run depends on its seed and inputs
 * rather than the clock. Touches go to the world's input, and every helper moves time through
 * Step. The current preferences store is set globally, so harnesses whose lifetimes overlap
 * replace each other's.
 */
#include "engine/host/Harness.h"

#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"

namespace Engine
{

Harness::Harness(HarnessOptions options)
    : _options(std::move(options))
{
    // Seeded before the world is built, so random draws during its construction repeat too.
    Random::InitState(_options.Seed);
    _prefs = _options.DataDir.empty() ? PreferencesStore::OpenInMemory() : PreferencesStore::Open(_options.DataDir);
    if (!_options.DataDir.empty())
    {
        Application::SetDataDir(_options.DataDir);
    }
    PreferencesStore::SetCurrent(_prefs.get());
    RuntimeOptions runtimeOptions;
    runtimeOptions.ScreenWidth = _options.ScreenWidth;
    runtimeOptions.ScreenHeight = _options.ScreenHeight;
    runtimeOptions.Unseen = _options.Unseen;
    _world = std::make_unique<Runtime>(runtimeOptions);
}

Harness::~Harness()
{
    // The world goes while its store is still current; the pointer is cleared before _prefs frees
    // the store.
    _world.reset();
    PreferencesStore::SetCurrent(nullptr);
}

bool Harness::LoadScene(std::string_view name)
{
    return _world->LoadSceneNow(name);
}

void Harness::Step(int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        _world->Frame(_options.FrameSeconds);
    }
}

void Harness::StepSeconds(float seconds)
{
    // The slack keeps rounding from costing an extra frame: 0.5 s at 1/60 ends after 30 frames.
    const double end = _world->TimeData().UnscaledElapsed + seconds - 1e-6;
    while (_world->TimeData().UnscaledElapsed < end)
    {
        Step();
    }
}

void Harness::TouchDown(Vec2 position, int64_t finger)
{
    _world->GetInput().FingerDown(finger, position);
}

void Harness::TouchMove(Vec2 position, int64_t finger)
{
    _world->GetInput().FingerMove(finger, position);
}

void Harness::TouchUp(Vec2 position, int64_t finger)
{
    _world->GetInput().FingerUp(finger, position);
}

void Harness::Tap(Vec2 position)
{
    TouchDown(position);
    Step();
    TouchUp(position);
    Step();
}

void Harness::Drag(Vec2 from, Vec2 to, int frames)
{
    TouchDown(from);
    Step();
    for (int i = 1; i <= frames; ++i)
    {
        // Counting from 1 ends exactly on the target: 4 frames from 0 to 100 give 25, 50, 75, 100.
        TouchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
        Step();
    }
    TouchUp(to);
    Step();
}

int64_t RunHeadless(Runtime& world, float frameSeconds, int64_t maxFrames)
{
    int64_t frames = 0;
    // A limit of 0 runs nothing.
    while ((maxFrames < 0 || frames < maxFrames) && !Application::QuitRequested())
    {
        world.Frame(frameSeconds);
        ++frames;
    }
    return frames;
}

} // namespace Engine
