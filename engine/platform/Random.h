#pragma once

#include <cstdint>

namespace Engine
{

// Seeded xorshift128 generator. A seed gives the same draws on every run, compiler and platform: nothing here goes
// through std::uniform_*_distribution, whose results differ between standard libraries.
//
// The static functions draw from one process-wide generator (game code, seeded once at start-up by --seed); owners
// that need a stream of their own (benchmarks, physics scenarios) hold an instance. Neither is thread-safe.
class Random
{
public:
    explicit Random(std::uint32_t seed);

    // Restarts this generator's sequence; the draws that follow depend only on the seed.
    void Seed(std::uint32_t seed);

    // The next raw 32-bit draw, uniform over all values.
    std::uint32_t NextUInt32();

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int NextRange(int minInclusive, int maxExclusive);

    // Uniform float in [minInclusive, maxInclusive], both ends included.
    float NextRange(float minInclusive, float maxInclusive);

    // Uniform float in [0, 1], both ends included.
    float NextValue();

    // Reseeds the process-wide generator.
    static void InitState(std::uint32_t seed);

    // Integer in [minInclusive, maxExclusive) from the process-wide generator; minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);

    // Float in [minInclusive, maxInclusive] from the process-wide generator.
    static float Range(float minInclusive, float maxInclusive);

    // Float in [0, 1] from the process-wide generator.
    static float Value();

    // The process-wide generator behind the static functions; seeded with a fixed value until InitState is called.
    static Random& Shared();

private:
    std::uint32_t _x = 0;
    std::uint32_t _y = 0;
    std::uint32_t _z = 0;
    std::uint32_t _w = 0;
};

} // namespace Engine
