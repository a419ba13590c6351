#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/platform/Random.h"

namespace Brindlemoss::Casual::SDK
{

// The framework's in-place shuffle for the level cycles. Its one generator is made on first use, seeded
// from the game's shared generator (itself seeded by --seed or the clock), so seeded runs repeat.
class ListShuffler
{
public:
    // Fisher–Yates, drawing from the largest range first.
    template <class T>
    static void Shuffle(std::vector<T>& list)
    {
        size_t n = list.size();
        while (n > 1)
        {
            const int k = Rng().NextRange(0, static_cast<int>(n));
            --n;
            std::swap(list[static_cast<size_t>(k)], list[n]);
        }
    }

    static Engine::Random& Rng();
    // Reseeds the generator (tests, and a new run in the same process).
    static void Reseed(uint32_t seed);
};

} // namespace Brindlemoss::Casual::SDK
