#pragma once

namespace Engine
{

// A world-wide system that the frame loop drives at fixed points of the frame order (Runtime.h): physics
// steps in FixedStep, animation advances in Advance. Scene code knows systems only through this, so the
// systems sit above scene and reach the world through Runtime::System<T>().
class FrameSystem
{
public:
    virtual ~FrameSystem() = default;

    // Step 4: once in each fixed step, after every component's FixedUpdate.
    virtual void FixedStep(float /*dt*/) {}

    // Step 7: once a frame, after the timed routines and before LateUpdate, by the frame's scaled time.
    virtual void Advance(float /*scaledDt*/) {}
};

} // namespace Engine
