// Level files: read, expanded into the level template and track controller, and, when small enough to be quick,
// built into a world the way the game builds a level.
#include "FuzzSupport.h"

#include "engine/animation/AnimationLibrary.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"

#include "game/core/GameComponents.h"
#include "game/core/LevelBuilder.h"

using namespace Brindlemoss::Casual::SDK;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (Brindlemoss::RegisterGameComponents(), true);
    (void)registered;
    Fuzz::QuietLogs quiet;
    std::string error;
    auto level = ParseLevelFile(Fuzz::Text(data, size), "Level01_meadow", error);
    if (!level)
    {
        return 0;
    }
    const std::string templateText = BuildLevelTemplate(*level);
    const std::string trackText = BuildLevelTrackController(*level);
    auto track = Engine::AnimationLibrary::ParseController(trackText, "levels/Level01_meadow_track",
                                                           "animations/levels/Level01_meadow_track.json", &error);
    auto asset = Engine::ParseSceneText(templateText, "templates/Level01_meadow.json", &error);
    if (!track || !asset)
    {
        // What the builder writes must always read back.
        __builtin_trap();
    }
    if (level->CubesOnTrack() <= 400 && level->Pieces.size() <= 64)
    {
        Engine::Runtime world;
        Engine::BuildSceneAsset(*asset, world, nullptr, nullptr);
        world.Frame(1.0f / 60.0f);
    }
    return 0;
}
