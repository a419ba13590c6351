#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// On the animated child of a temporary flying object: the animation's last event stops the copter buzz and
// destroys the parent, and with it the whole flying object.
class DestroyObjectAnimationHandler : public Engine::Component
{
    ENGINE_COMPONENT("DestroyObjectAnimationHandler")
public:
    static void Reflect(Engine::TypeBuilder<DestroyObjectAnimationHandler>& t)
    {
        t.Event("OnDestroyParentEvent", &DestroyObjectAnimationHandler::OnDestroyParentEvent);
    }

    void OnDestroyParentEvent();
};

} // namespace Brindlemoss::Casual::Ball
