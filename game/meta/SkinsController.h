#pragma once

#include "game/core/GenericMBSingletone.h"
#include "game/meta/Skin.h"

#include <optional>
#include <vector>

namespace Brindlemoss::Casual::SDK
{

class CustomizeWindowController;

// Builds the ball from the worn skin's template, the preview model, and picks skins for rewards.
class SkinsController : public GenericMBSingletone<SkinsController>
{
    ENGINE_COMPONENT("SkinsController")
public:
    Engine::Handle<Engine::GameObject> PlayerRootObj;
    Engine::Handle<Engine::GameObject> PreviewRootObj;
    Engine::DataAsset<SkinsConfigurationPreset> SkinsPreset;
    // Looked up in the scene when the controller starts (or on the first skin change before that).
    Engine::Handle<CustomizeWindowController> CustomizeUiController;

    static void Reflect(Engine::TypeBuilder<SkinsController>& t);

    void ChangeSkin(int skinIndex, bool needShowPreview);
    void PreparePreview(int skinIndex);
    void RemovePreviewObj();
    std::vector<Skin> GetSkins(SkinUniqueness uniqueness) const;
    int GetRandomSkinForAccumulation() const;
    std::optional<int> RequestRandomSkinIndexForChest() const;
    std::string GetIconForSkin(int skinIndex) const;
    Engine::GameObject* GetGarageRoot() const;
    std::string GetPlayerSkinPrefab(bool getSecondarySkin) const;
    void ChangeColor(int skinIndex, int color, bool needChangePreview);

    const Skin* GetSkinById(int id) const { return SkinsPreset ? SkinsPreset->GetSkinById(id) : nullptr; }

protected:
    void Start() override;

private:
    // Finds the customize window in the scene and sets its buttons up from the catalogue.
    void FindCustomizeWindow();
};

} // namespace Brindlemoss::Casual::SDK
