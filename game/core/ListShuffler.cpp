/*
 * Owns the generator that ListShuffler draws from: Rng builds it on first use, and Reseed replaces
 * it.
 */
#include "game/core/ListShuffler.h"

#include <memory>

namespace Brindlemoss::Casual::SDK
{

namespace
{

std::unique_ptr<Engine::Random>& Generator()
{
    static std::unique_ptr<Engine::Random> rng;
    return rng;
}

} // namespace

Engine::Random& ListShuffler::Rng()
{
    auto& rng = Generator();
    if (!rng)
    {
        rng = std::make_unique<Engine::Random>(Engine::Random::Shared().NextUInt32());
    }
    return *rng;
}

void ListShuffler::Reseed(uint32_t seed)
{
    // Destroys the old generator, so a reference kept from Rng must not outlive this call.
    Generator() = std::make_unique<Engine::Random>(seed);
}

} // namespace Brindlemoss::Casual::SDK
