#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// The chest at the end of a bonus level.
class ChestComponent : public Engine::Component
{
    ENGINE_COMPONENT("ChestComponent")
public:
    int Capacity = 0;

    // The number of cubes the chest is sized for.
    void Initialize(int capacity) { Capacity = capacity; }
};

} // namespace Brindlemoss::Casual::Ball
