#pragma once

#include <string>

namespace Brindlemoss::Casual::SDK
{

class GameManager;

// The saved progress as the central game state holds it, as one JSON object.
std::string DumpGameState(const GameManager& game);

} // namespace Brindlemoss::Casual::SDK
