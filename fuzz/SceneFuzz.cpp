// Scene and template files: read, and built with the game's components in a world that then runs a frame.
#include "FuzzSupport.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"

#include "game/core/GameComponents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (Brindlemoss::RegisterGameComponents(), true);
    (void)registered;
    Fuzz::QuietLogs quiet;
    std::string error;
    auto asset = Engine::ParseSceneText(Fuzz::Text(data, size), "scenes/fuzz.json", &error);
    if (!asset)
    {
        return 0;
    }
    Engine::Runtime world;
    Engine::BuildSceneAsset(*asset, world, nullptr, nullptr);
    world.Frame(1.0f / 60.0f);
    return 0;
}
