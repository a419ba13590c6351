#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// On spawned effects and fragments: the object goes destroyAfterSpawn seconds after the component starts.
class AutoDestroyable : public Engine::Component
{
    ENGINE_COMPONENT("AutoDestroyable")
public:
    float destroyAfterSpawn = 2.0f; // seconds

    static void Reflect(Engine::TypeBuilder<AutoDestroyable>& t)
    {
        t.Field("destroyAfterSpawn", &AutoDestroyable::destroyAfterSpawn);
    }

protected:
    void Start() override;
};

} // namespace Brindlemoss::Casual::Ball
