#include "engine/platform/Random.h"

#include <algorithm>

namespace Engine
{

namespace
{

// Used until the application seeds the process-wide generator, so that even an unseeded run is reproducible.
constexpr std::uint32_t DEFAULT_SEED = 0x6272'6d62U;

// Spreads a 32-bit seed over the four state words (the Mersenne Twister's initialisation multiplier). The second
// word is never zero when the first is, so the state is never all zero, the one state xorshift cannot leave.
constexpr std::uint32_t SEED_MULTIPLIER = 1812433253U;

// Value() maps 24 bits (a float's precision) onto 2^24 evenly spaced values, 0 and 1 included.
constexpr std::uint32_t VALUE_STEPS = (1U << 24) - 1;

} // namespace

Random::Random(std::uint32_t seed)
{
    Seed(seed);
}

void Random::Seed(std::uint32_t seed)
{
    _x = seed;
    _y = _x * SEED_MULTIPLIER + 1;
    _z = _y * SEED_MULTIPLIER + 1;
    _w = _z * SEED_MULTIPLIER + 1;
}

std::uint32_t Random::NextUInt32()
{
    // Marsaglia's xorshift128 with shifts (11, 8, 19).
    std::uint32_t t = _x ^ (_x << 11);
    _x = _y;
    _y = _z;
    _z = _w;
    _w = _w ^ (_w >> 19) ^ t ^ (t >> 8);
    return _w;
}

int Random::NextRange(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive)
    {
        return minInclusive;
    }
    // The span fits 32 unsigned bits even for [INT_MIN, INT_MAX). Lemire's multiply-and-reject maps a draw onto it
    // without the bias of a plain modulo.
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt32()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span)
    {
        std::uint32_t threshold = (0U - span) % span;
        while (low < threshold)
        {
            product = static_cast<std::uint64_t>(NextUInt32()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(product >> 32));
}

float Random::NextRange(float minInclusive, float maxInclusive)
{
    float t = NextValue();
    if (t >= 1.0f)
    {
        return maxInclusive;
    }
    // Rounding in the lerp can step one ulp past an end; clamp so that both ends stay inclusive bounds.
    float value = minInclusive + (maxInclusive - minInclusive) * t;
    return std::clamp(value, std::min(minInclusive, maxInclusive), std::max(minInclusive, maxInclusive));
}

float Random::NextValue()
{
    // Dividing in double and rounding to float once keeps the top step exactly 1.
    std::uint32_t steps = NextUInt32() >> 8;
    return static_cast<float>(static_cast<double>(steps) / static_cast<double>(VALUE_STEPS));
}

void Random::InitState(std::uint32_t seed)
{
    Shared().Seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive)
{
    return Shared().NextRange(minInclusive, maxExclusive);
}

float Random::Range(float minInclusive, float maxInclusive)
{
    return Shared().NextRange(minInclusive, maxInclusive);
}

float Random::Value()
{
    return Shared().NextValue();
}

Random& Random::Shared()
{
    static Random shared(DEFAULT_SEED);
    return shared;
}

} // namespace Engine
