#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/base/Math.h"
#include "engine/scene/Runtime.h"

namespace Engine
{

class PreferencesStore;

struct HarnessOptions
{
    float FrameSeconds = 1.0f / 60.0f;
    uint32_t Seed = 1;
    int ScreenWidth = 540;
    int ScreenHeight = 960;
    // Where the preferences store lives; empty: an in-memory store.
    std::filesystem::path DataDir;
    // A world that is never drawn, as the program's headless runs are (RuntimeOptions::Unseen).
    bool Unseen = false;
};

// Drives a headless world for tests and tools: a seeded world with its own preferences store, frames of a
// fixed length, and touches injected through the same input path a finger uses.
class Harness
{
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();

    Runtime& World() { return *_world; }
    PreferencesStore& Prefs() { return *_prefs; }
    float FrameSeconds() const { return _options.FrameSeconds; }

    bool LoadScene(std::string_view name);
    void Step(int frames = 1);
    // Frames until at least this much simulated time passed.
    void StepSeconds(float seconds);
    // Frames until the condition holds or maxSeconds pass; true when it held.
    template <class Predicate>
    bool StepUntil(Predicate&& done, float maxSeconds)
    {
        for (float t = 0.0f; t < maxSeconds; t += _options.FrameSeconds)
        {
            if (done())
            {
                return true;
            }
            Step();
        }
        return done();
    }

    // Touches in screen pixels (origin bottom left); they reach the game at the next frame.
    void TouchDown(Vec2 position, int64_t finger = 0);
    void TouchMove(Vec2 position, int64_t finger = 0);
    void TouchUp(Vec2 position, int64_t finger = 0);
    // Down, one frame, up, one frame.
    void Tap(Vec2 position);
    // Down at from, moves to `to` in equal steps over `frames` frames, then up.
    void Drag(Vec2 from, Vec2 to, int frames);

private:
    HarnessOptions _options;
    std::unique_ptr<PreferencesStore> _prefs;
    std::unique_ptr<Runtime> _world;
};

// Runs frames of a fixed length until the application asks to quit or maxFrames ran (-1: no limit);
// returns the number of frames run.
int64_t RunHeadless(Runtime& world, float frameSeconds, int64_t maxFrames);

} // namespace Engine
