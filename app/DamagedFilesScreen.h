#pragma once

#include "engine/scene/Runtime.h"

#include <memory>

namespace Brindlemoss::App
{

// A world of its own that only says the game's files are damaged and should be reinstalled: what a window shows
// once the game cannot go on (Engine::GameFiles). Plain, in English, made of nothing the damaged files hold.
std::unique_ptr<Engine::Runtime> MakeDamagedFilesScreen(int screenWidth, int screenHeight);

} // namespace Brindlemoss::App
