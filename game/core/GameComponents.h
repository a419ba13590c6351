#pragma once

namespace Brindlemoss
{

// Registers every component type of the game (and the engine's) for scene files; idempotent.
void RegisterGameComponents();

} // namespace Brindlemoss
