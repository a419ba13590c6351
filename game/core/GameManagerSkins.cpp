// GameManager: skin prices, buying, unlocking, colour states and the accumulation towards a skin.
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/feedback/ParticleController.h"
#include "game/interface/GuiController.h"
#include "game/mechanics/PlayerController.h"
#include "game/meta/SkinsController.h"

#include <algorithm>

namespace Brindlemoss::Casual::SDK
{

using Services::SdkLogger;

// Zero and negative values are logged but not taken over, so the previous multiplier stays in
// force.
void GameManager::SetupSkinCostMultiplier(int multiplierCost)
{
    SdkLogger::Info(SdkLogger::Format("Setup skin cost multiplier {0}", multiplierCost));
    if (multiplierCost > 0)
    {
        _skinCostMultiplier = multiplierCost;
    }
}

int GameManager::GetCountUnlockedCommonSkins() const
{
    int count = 0;
    try
    {
        const SkinsController* skins = SkinsController::Instance();
        if (!skins)
        {
            // Thrown to reach the handler below, which logs it; the method then answers 1 like any
            // other count that finds nothing.
            throw std::runtime_error("no SkinsController in the scene");
        }
        for (const Skin& skin : skins->GetSkins(SkinUniqueness::Common))
        {
            if (std::find(UnlockedSkins.begin(), UnlockedSkins.end(), skin.Index) != UnlockedSkins.end())
            {
                ++count;
            }
        }
    }
    catch (const std::exception& e)
    {
        SdkLogger::Exception("GetCountUnlockedCommonSkins critical error", e);
    }
    // At least 1, so that the "owned - 1" in GetCurrentSkinCost cannot go negative and push the
    // price below its base.
    return std::max(count, 1);
}

// Lists the common skins not owned yet, in catalogue order. Without a SkinsController the list is
// empty, which looks the same to the caller as owning them all.
std::vector<int> GameManager::GetLockedCommonSkins() const
{
    std::vector<int> locked;
    if (const SkinsController* skins = SkinsController::Instance())
    {
        for (const Skin& skin : skins->GetSkins(SkinUniqueness::Common))
        {
            if (std::find(UnlockedSkins.begin(), UnlockedSkins.end(), skin.Index) == UnlockedSkins.end())
            {
                locked.push_back(skin.Index);
            }
        }
    }
    return locked;
}

int GameManager::GetCurrentSkinCost(bool elite) const
{
    if (elite)
    {
        return EliteSkinCost;
    }
    const int owned = GetCountUnlockedCommonSkins();
    // The first owned skin adds nothing to the price. With a base of 100, a step of 50 and a
    // maximum of 400, 4 owned skins give 100 + 50 * 3 = 250, while 9 would give 500 and are held
    // at 400.
    return std::min(GetSkinMaxCost(), GetSkinCost() + GetSkinAdditionalCostPerSkinCount() * (owned - 1));
}

// Takes the coins and nothing more: the skin itself is granted separately, through UnlockSkin. A
// false result means that the balance is unchanged.
bool GameManager::BuySkin(bool elite)
{
    const int price = GetCurrentSkinCost(elite);
    // A balance equal to the price is enough, so the count can drop to 0 but not below it.
    if (CoinsCount < price)
    {
        if (Gui)
        {
            Gui->UpdateCoins(true);
        }
        return false;
    }
    CoinsCount -= price;
    Engine::PreferencesStore::Current().SetInt(COINS_COUNT, CoinsCount);
    if (Gui)
    {
        Gui->UpdateCoins(false);
    }
    return true;
}

bool GameManager::IsSkinUnlocked(int skinIndex) const
{
    // Ownership decides, so that locked skins remain rewards to win.
    return std::find(UnlockedSkins.begin(), UnlockedSkins.end(), skinIndex) != UnlockedSkins.end();
}

void GameManager::UnlockSkin(int skinIndex, bool needApply)
{
    // An owned skin is neither added twice nor applied, even when needApply is set.
    if (IsSkinUnlocked(skinIndex))
    {
        Engine::Log::Error("Requested skin is already unlocked");
        return;
    }
    if (ParticleController* particles = ParticleController::Instance())
    {
        particles->PlaySkinUnlocked();
    }
    // The skin owned and, when applied, worn: stored together.
    auto unlock = Engine::PreferencesStore::Current().BeginTransaction();
    // Ownership is recorded before ChangeSkin runs, so code reached from there already finds the
    // skin in UnlockedSkins.
    UnlockedSkins.push_back(skinIndex);
    SaveSkinsList();
    if (needApply)
    {
        if (SkinsController* skins = SkinsController::Instance())
        {
            skins->ChangeSkin(skinIndex, false);
        }
    }
}

void GameManager::SwitchCurrentSkin(int newSkinIndex, Ball::PlayerController* newPlayerController)
{
    CurrentPlayerController = newPlayerController;
    CurrentSkin = newSkinIndex;
    // Applying the skin the store already yields (the start-up case) writes nothing, so that a fresh
    // install keeps an empty store until something really changes.
    auto& prefs = Engine::PreferencesStore::Current();
    if (prefs.GetInt(CURRENT_SKIN, 10) != CurrentSkin)
    {
        prefs.SetInt(CURRENT_SKIN, CurrentSkin);
    }
}

void GameManager::ShowHidePreviewCamera(bool show)
{
    if (Engine::GameObject* camera = PreviewCameraRoot.Get())
    {
        camera->SetActive(show);
    }
}

SkinState GameManager::GetSkinState(int skinIndex) const
{
    auto it = SkinsStates.find(skinIndex);
    // A skin without an entry gets a default SkinState, and asking does not add one to
    // SkinsStates.
    return it == SkinsStates.end() ? SkinState{} : it->second;
}

// Changes a skin that has an entry and ignores others; find is used because operator[] would
// create an entry. Whether the colour is owned is not checked here, so callers ask IsColorUnlocked
// first.
void GameManager::SwitchColor(int skinIndex, int newColorIndex)
{
    auto it = SkinsStates.find(skinIndex);
    if (it == SkinsStates.end())
    {
        return;
    }
    it->second.CurrentColor = newColorIndex;
    SaveSkinsDictionary();
}

void GameManager::UnlockColor(int skinIndex, int color)
{
    auto it = SkinsStates.find(skinIndex);
    if (it == SkinsStates.end())
    {
        return;
    }
    // Colours are numbered from 1, and each number other than 2 and 3 means the first.
    // IsColorUnlocked maps the numbers the same way, so the two must change together.
    if (color == 2)
    {
        it->second.SecondColor = true;
    }
    else if (color == 3)
    {
        it->second.ThirdColor = true;
    }
    else
    {
        it->second.FirstColor = true;
    }
    if (ParticleController* particles = ParticleController::Instance())
    {
        particles->PlaySkinUnlocked();
    }
    SaveSkinsDictionary();
}

bool GameManager::IsColorUnlocked(int skinIndex, int colorNumber) const
{
    const SkinState state = GetSkinState(skinIndex);
    switch (colorNumber)
    {
        case 2:
            return state.SecondColor;
        case 3:
            return state.ThirdColor;
        default:
            return state.FirstColor;
    }
}

int GameManager::AccumulatePoints()
{
    const int gain = Engine::Random::Range(MinPercentForAccumulation, MaxPercentForAccumulation + 1);
    // Progress is a percentage that stops at 100: 90 with a gain of 15 is stored as 100, and the
    // surplus is not carried over.
    CurrentAccumulationProgress = std::clamp(CurrentAccumulationProgress + gain, 0, 100);
    Engine::PreferencesStore::Current().SetInt(ACCUMULATION_PROGRESS, CurrentAccumulationProgress);
    return CurrentAccumulationProgress;
}

void GameManager::UnlockAccumulatedSkin(int skinIndex)
{
    // Opened before UnlockSkin, which begins a transaction of its own, so that the skin, the
    // secondary slot and the emptied progress are written under one claim. Otherwise an
    // interruption could leave the skin granted with the progress still full.
    auto claim = Engine::PreferencesStore::Current().BeginTransaction();
    UnlockSkin(skinIndex, true);
    if (UseSecondarySlotForAccumulatedSkins)
    {
        SecondarySkin = skinIndex;
        Engine::PreferencesStore::Current().SetInt(SECONDARY_SKIN, SecondarySkin);
    }
    // Runs even when UnlockSkin found the skin owned already, so the accumulation starts again
    // from 0 in that case too.
    ResetAccumulationProgress();
}

void GameManager::ResetAccumulationProgress()
{
    CurrentAccumulationProgress = 0;
    Engine::PreferencesStore::Current().SetInt(ACCUMULATION_PROGRESS, CurrentAccumulationProgress);
}

} // namespace Brindlemoss::Casual::SDK
