/*
 * Registers by name, for this type, three fields that it inherits from its base class and does not
 * declare itself.
 */
#include "game/services/SceneLoaderCanvas.h"

#include "engine/ui/Image.h"

namespace Brindlemoss::Services
{

void SceneLoaderCanvas::Reflect(Engine::TypeBuilder<SceneLoaderCanvas>& t)
{
    t.Field("ProgressBar", &SceneLoaderCanvas::ProgressBar)
        .Field("Delay", &SceneLoaderCanvas::Delay)
        .Field("NextSceneNameBase", &SceneLoaderCanvas::NextSceneNameBase);
}

} // namespace Brindlemoss::Services
