#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace Brindlemoss::Services
{

// One interface label and the key of its text.
struct LocalizationUIEntity
{
    std::string LocalizationKey;
    Engine::Handle<Engine::Text> TextBox;

    void SetLocaleText(const std::string& localedText);

    static void Reflect(Engine::StructFields<LocalizationUIEntity>& f)
    {
        f.Field("LocalizationKey", &LocalizationUIEntity::LocalizationKey)
            .Field("TextBox", &LocalizationUIEntity::TextBox);
    }
};

// Fills its labels from the localization table when it starts; a label whose key the table lacks keeps the
// scene's text.
class LocalizationController : public Engine::Component
{
    ENGINE_COMPONENT("LocalizationController")
public:
    std::vector<LocalizationUIEntity> LocalizationUiEntities;

    static void Reflect(Engine::TypeBuilder<LocalizationController>& t)
    {
        t.Field("LocalizationUiEntities", &LocalizationController::LocalizationUiEntities);
    }

    void SetLocalizationTexts();

protected:
    void Start() override { SetLocalizationTexts(); }
};

} // namespace Brindlemoss::Services
