/*
 * Schedules the object's own destruction once at start, so no per-frame countdown is kept.
 */
#include "game/mechanics/AutoDestroyable.h"

#include "engine/scene/Runtime.h"

namespace Brindlemoss::Casual::Ball
{

void AutoDestroyable::Start()
{
    GetRuntime().Destroy(&GetGameObject(), destroyAfterSpawn);
}

} // namespace Brindlemoss::Casual::Ball
