/*
 * Swaps the player's ball and the garage preview to a catalogue skin, and draws locked skins at
 * random for rewards. ChangeSkin is the main path: it looks the index up in SkinsPreset, replaces
 * the children of PlayerRootObj, optionally rebuilds the preview, tells GameManager, then
 * refreshes the customize window's buttons. The window handle is shared by the skin change, the
 * preview and the chest draw, and may still be null if a skin is applied before Start. Which skins
 * are unlocked or worn is asked of GameManager, not stored here.
 */
#include "game/meta/SkinsController.h"

#include "engine/platform/Random.h"
#include "engine/scene/SceneFile.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/mechanics/PlayerController.h"
#include "game/meta/CustomizeWindowController.h"
#include "game/meta/SkinButton.h"

namespace Brindlemoss::Casual::SDK
{

using Services::SdkLogger;

void SkinsController::Reflect(Engine::TypeBuilder<SkinsController>& t)
{
    // CustomizeUiController is not registered here: FindCustomizeWindow fills it from the scene at
    // run time.
    t.Field("PlayerRootObj", &SkinsController::PlayerRootObj)
        .Field("PreviewRootObj", &SkinsController::PreviewRootObj)
        .Field("SkinsPreset", &SkinsController::SkinsPreset);
}

void SkinsController::Start()
{
    FindCustomizeWindow();
}

void SkinsController::FindCustomizeWindow()
{
    // The true argument lets the search find the window while it is inactive, as it is when
    // closed.
    CustomizeUiController = GetRuntime().FindObjectOfType<CustomizeWindowController>(true);
    if (CustomizeWindowController* window = CustomizeUiController.Get(); window && SkinsPreset)
    {
        window->InitializeFromPreset(*SkinsPreset.Get());
    }
}

void SkinsController::ChangeSkin(int skinIndex, bool needShowPreview)
{
    const Skin* skin = GetSkinById(skinIndex);
    // Checked before anything is destroyed, so an unknown index leaves the present ball in place.
    if (!skin)
    {
        SdkLogger::Info(SdkLogger::Format("Skin {0} does not exist", skinIndex));
        return;
    }
    Engine::GameObject* root = PlayerRootObj.Get();
    if (!root)
    {
        Engine::Log::Error("SkinsController: PlayerRootObj is not set; the ball cannot be built");
        return;
    }
    // The old ball goes at the end of the frame; the new name keeps look-ups by name off it meanwhile.
    for (size_t i = 0; i < root->ChildCount(); ++i)
    {
        // Destruction waits for the end of the frame, so ChildCount holds steady and walking by
        // index skips no child.
        Engine::GameObject& child = root->Child(i);
        child.SetName(child.Name() + "_DELETE");
        GetRuntime().Destroy(&child);
    }
    if (skin->SkinPrefab.empty())
    {
        SdkLogger::Info(SdkLogger::Format("SkinPrefab for {0} skin does not exist. Instantiation failed", skinIndex));
        return;
    }
    Engine::GameObject* ball = Engine::Instantiate(skin->SkinPrefab, root);
    Ball::PlayerController* player = ball ? ball->GetComponentInChildren<Ball::PlayerController>(true) : nullptr;
    if (!player)
    {
        Engine::Log::Error("SkinsController: skin template '" + skin->SkinPrefab + "' has no PlayerController");
    }
    if (needShowPreview)
    {
        PreparePreview(skinIndex);
    }
    if (GameManager* game = GameManager::Instance())
    {
        game->SwitchCurrentSkin(skinIndex, player);
    }
    // The central game state applies the saved skin before this controller has started.
    if (!CustomizeUiController)
    {
        SdkLogger::Warning("CustomizeUiController is null. Reinitialize");
        FindCustomizeWindow();
    }
    // Comes after SwitchCurrentSkin, so the buttons refresh against the new skin rather than the
    // previous one.
    if (CustomizeWindowController* window = CustomizeUiController.Get())
    {
        window->UpdateAllButtons();
    }
}

void SkinsController::PreparePreview(int skinIndex)
{
    const Skin* skin = GetSkinById(skinIndex);
    if (!skin)
    {
        SdkLogger::Info(SdkLogger::Format("Skin {0} does not exist", skinIndex));
        return;
    }
    // Runs even if the new skin has no preview template, in which case the preview root ends up
    // empty.
    RemovePreviewObj();
    if (Engine::GameObject* root = PreviewRootObj.Get(); root && !skin->SkinPreviewPrefab.empty())
    {
        Engine::Instantiate(skin->SkinPreviewPrefab, root);
    }
    if (CustomizeWindowController* window = CustomizeUiController.Get())
    {
        window->SelectSkin(skinIndex);
    }
}

void SkinsController::RemovePreviewObj()
{
    if (Engine::GameObject* root = PreviewRootObj.Get())
    {
        for (size_t i = 0; i < root->ChildCount(); ++i)
        {
            GetRuntime().Destroy(&root->Child(i));
        }
    }
}

// Returns copies in catalogue order, or an empty list when no preset is set.
std::vector<Skin> SkinsController::GetSkins(SkinUniqueness uniqueness) const
{
    std::vector<Skin> skins;
    if (SkinsPreset)
    {
        for (const Skin& skin : SkinsPreset->Skins)
        {
            if (skin.Uniqueness == uniqueness)
            {
                skins.push_back(skin);
            }
        }
    }
    return skins;
}

int SkinsController::GetRandomSkinForAccumulation() const
{
    const GameManager* game = GameManager::Instance();
    std::vector<int> candidates;
    for (const Skin& skin : GetSkins(SkinUniqueness::Accumulation))
    {
        // Without a GameManager every skin of the class counts as locked and stays in the draw.
        if (!game || !game->IsSkinUnlocked(skin.Index))
        {
            candidates.push_back(skin.Index);
        }
    }
    // Minus one tells the caller that no skin is left to win, and keeps the draw below from
    // indexing an empty list.
    if (candidates.empty())
    {
        return -1;
    }
    // The upper bound has to be exclusive: with skins 12, 15 and 18 and 15 unlocked, the
    // candidates are 12 and 18, and Range(0, 2) must give position 0 or 1.
    return candidates[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

std::optional<int> SkinsController::RequestRandomSkinIndexForChest() const
{
    std::optional<int> index;
    if (const CustomizeWindowController* window = CustomizeUiController.Get())
    {
        // When the window exists its answer is final: a null button means no reward, with no
        // second try through the catalogue.
        if (const SkinButton* button = window->GenerateRandomSkinIndexForChest())
        {
            index = button->SkinIndex;
        }
    }
    else
    {
        // A scene without the window (tools, tests of the prize flows) draws from the catalogue alike.
        const GameManager* game = GameManager::Instance();
        std::vector<int> candidates;
        for (const Skin& skin : GetSkins(SkinUniqueness::PrizeMachine))
        {
            if (!game || !game->IsSkinUnlocked(skin.Index))
            {
                candidates.push_back(skin.Index);
            }
        }
        if (!candidates.empty())
        {
            index = candidates[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(candidates.size())))];
        }
    }
    if (!index)
    {
        SdkLogger::Info("Skin for reward non available");
        return std::nullopt;
    }
    SdkLogger::Info(SdkLogger::Format("Skin for reward is available. Use id {0}", *index));
    return index;
}

std::string SkinsController::GetIconForSkin(int skinIndex) const
{
    const Skin* skin = GetSkinById(skinIndex);
    // An unknown index gives an empty string, so callers need no null check.
    return skin ? skin->IconUnlocked : std::string();
}

Engine::GameObject* SkinsController::GetGarageRoot() const
{
    const Engine::GameObject* preview = PreviewRootObj.Get();
    return preview ? preview->Parent() : nullptr;
}

std::string SkinsController::GetPlayerSkinPrefab(bool getSecondarySkin) const
{
    const GameManager* game = GameManager::Instance();
    // Falls back to skin 10 when there is no GameManager, whichever of the two skins was asked
    // for.
    const int index = game ? (getSecondarySkin ? game->SecondarySkin : game->CurrentSkin) : 10;
    const Skin* skin = GetSkinById(index);
    if (!skin)
    {
        SdkLogger::Info(SdkLogger::Format("Skin {0} does not exist", index));
        return {};
    }
    return skin->SkinPrefab;
}

void SkinsController::ChangeColor(int, int, bool)
{
    // Skins come in one colour each in this game.
}

} // namespace Brindlemoss::Casual::SDK
