#pragma once

#include <cstddef>
#include <functional>

namespace Sdk
{

// Where the stand-ins give their answers: on the main thread, from a hidden object that survives scene
// changes, at the engine's unscaled time. A service that "takes a while" posts its answer here, so runs
// with a fixed frame time see every answer at the same frame.
class Dispatcher
{
public:
    // Runs fn once `seconds` of unscaled time have passed (at the earliest in the next frame).
    static void After(double seconds, std::function<void()> fn);
    // The engine's unscaled seconds since start; 0 without a running world.
    static double Now();
    static size_t Pending();
    // Drops every pending answer (a new run in the same process, tests).
    static void Reset();
};

// Registers the stand-ins' own scene components, so that scene files can carry them.
void RegisterSdkComponents();

} // namespace Sdk
