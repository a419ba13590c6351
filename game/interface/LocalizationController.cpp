/*
 * Copies localized text into the listed labels in one pass, skipping an entry whose label is unset
 * or whose translation is missing or empty, so that the label's present text stays.
 */
#include "game/interface/LocalizationController.h"

#include "engine/ui/Text.h"

#include "game/services/BrindlemossLocalization.h"

namespace Brindlemoss::Services
{

void LocalizationUIEntity::SetLocaleText(const std::string& localedText)
{
    if (Engine::Text* label = TextBox.Get())
    {
        label->SetText(localedText);
    }
}

void LocalizationController::SetLocalizationTexts()
{
    for (LocalizationUIEntity& entity : LocalizationUiEntities)
    {
        // Tested before the lookup, so an entry without a label costs no table search.
        if (!entity.TextBox)
        {
            continue;
        }
        const auto text = BrindlemossLocalization::GetLocalizationText(entity.LocalizationKey);
        if (text && !text->empty())
        {
            entity.SetLocaleText(*text);
        }
    }
}

} // namespace Brindlemoss::Services
