/*
 * Ends a flying object from its own animation event, switching the copter vibration off first and
 * then destroying the parent, if there is one.
 */
#include "game/mechanics/DestroyObjectAnimationHandler.h"

#include "engine/scene/Runtime.h"

#include "game/feedback/VibrationController.h"

namespace Brindlemoss::Casual::Ball
{

void DestroyObjectAnimationHandler::OnDestroyParentEvent()
{
    if (auto* vibration = SDK::VibrationController::Instance())
    {
        vibration->CopterVibration(false, true);
    }
    if (Engine::GameObject* parent = GetGameObject().Parent())
    {
        GetRuntime().Destroy(parent);
    }
}

} // namespace Brindlemoss::Casual::Ball
