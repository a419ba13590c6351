#include "game/core/GameComponents.h"

#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss
{

void RegisterGameComponents()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    registered = true;
    Engine::RegisterEngineComponents();
}

} // namespace Brindlemoss
