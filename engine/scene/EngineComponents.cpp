#include "engine/scene/TypeRegistry.h"

namespace Engine
{

void RegisterEngineComponents()
{
    // Engine modules add their component types here as they land.
}

} // namespace Engine
