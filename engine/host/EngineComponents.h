#pragma once

namespace Engine
{

// Registers the engine's own component types (colliders, bodies, animation, UI, renderers); idempotent.
void RegisterEngineComponents();

} // namespace Engine
