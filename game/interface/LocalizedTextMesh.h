#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace Brindlemoss::Services
{

// Puts the localized text of its key on the floating text (TextMesh3D) of its own object as soon as the object
// exists, so that an effect template's words ("+ SIZE") read in the player's language; without the key in the
// table the template's text stays.
class LocalizedTextMesh : public Engine::Component
{
    ENGINE_COMPONENT("LocalizedTextMesh")
public:
    std::string LocalizationKey;

    static void Reflect(Engine::TypeBuilder<LocalizedTextMesh>& t)
    {
        t.Field("LocalizationKey", &LocalizedTextMesh::LocalizationKey);
    }

protected:
    void Awake() override;
};

} // namespace Brindlemoss::Services
