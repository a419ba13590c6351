/*
 * On Awake, replaces the text of the TextMesh3D on the same object with the translation of
 * LocalizationKey; without a mesh, or with an empty translation, nothing changes.
 */
#include "game/interface/LocalizedTextMesh.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/TextMesh3D.h"

#include "game/services/BrindlemossLocalization.h"

namespace Brindlemoss::Services
{

void LocalizedTextMesh::Awake()
{
    auto* mesh = GetGameObject().GetComponent<Engine::TextMesh3D>();
    if (!mesh)
    {
        return;
    }
    if (const auto text = BrindlemossLocalization::GetLocalizationText(LocalizationKey); text && !text->empty())
    {
        mesh->Text = *text;
    }
}

} // namespace Brindlemoss::Services
