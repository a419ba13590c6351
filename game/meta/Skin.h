#pragma once

#include "engine/scene/DataAsset.h"

#include "game/core/GameTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace Brindlemoss::Casual::SDK
{

// One ball skin of the catalogue.
struct Skin
{
    std::string IconLocked;
    std::string IconUnlocked;
    int Index = 0;
    SkinUniqueness Uniqueness = SkinUniqueness::Common;
    std::string SkinPrefab;        // template of the complete player ball
    std::string SkinPreviewPrefab; // template of the customize window's preview model

    static void Reflect(Engine::StructFields<Skin>& f)
    {
        f.Field("IconLocked", &Skin::IconLocked)
            .Field("IconUnlocked", &Skin::IconUnlocked)
            .Field("Index", &Skin::Index)
            .Field("Uniqueness", &Skin::Uniqueness)
            .Field("SkinPrefab", &Skin::SkinPrefab)
            .Field("SkinPreviewPrefab", &Skin::SkinPreviewPrefab);
    }
};

// The skin catalogue, in catalogue order.
struct SkinsConfigurationPreset
{
    std::vector<Skin> Skins;

    static void Reflect(Engine::StructFields<SkinsConfigurationPreset>& f)
    {
        f.Field("Skins", &SkinsConfigurationPreset::Skins);
    }

    const Skin* GetSkinById(int id) const
    {
        for (const Skin& skin : Skins)
        {
            if (skin.Index == id)
            {
                return &skin;
            }
        }
        return nullptr;
    }
};

} // namespace Brindlemoss::Casual::SDK
