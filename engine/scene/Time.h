#pragma once

#include <cstdint>

namespace Engine
{

// Clocks of the running world, as the frame loop advances them. All in seconds.
struct TimeState
{
    float DeltaTime = 0.0f;          // scaled length of this frame (the fixed step while fixed steps run)
    float UnscaledDeltaTime = 0.0f;  // length of this frame before the time scale
    float FixedDeltaTime = 0.02f;    // length of one physics step
    float MaximumDeltaTime = 1.0f / 3.0f; // longest frame the simulation follows; longer frames are clamped
    float TimeScale = 1.0f;
    double Elapsed = 0.0;            // scaled time since the world started
    double UnscaledElapsed = 0.0;
    double FixedElapsed = 0.0;       // scaled time of the physics steps taken so far
    double FixedAccumulator = 0.0;
    double RealtimeSinceStartup = 0.0;
    int64_t FrameCount = 0;
    bool InFixedStep = false;
};

// Read access for components; the world's frame loop writes the state.
class Time
{
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Scaled seconds since start (the fixed-step clock while fixed steps run).
    static double Elapsed();
    static double UnscaledElapsed();
    static double RealtimeSinceStartup();
    static int64_t FrameCount();
};

} // namespace Engine
