// GameManager: the tunables a scene file may set.
#include "game/core/CameraController.h"
#include "game/core/GameManager.h"

namespace Brindlemoss::Casual::SDK
{

// Ties each name a scene file can use to the member it fills. The quoted text is therefore part of
// the file format while the C++ name is not: a member can be renamed as long as its pointer here
// follows, but changing the text means that scene files with the old text no longer name this
// member. Saved progress such as CurrentLevel, CoinsCount and KeysCount is not listed, because
// InitializePlayerSettings loads it from the preferences store. MaxKeysCount is the upper limit
// for the loaded keys, so the scene's values have to be in place before that loading runs.
void GameManager::Reflect(Engine::TypeBuilder<GameManager>& t)
{
    // Several of these values are read together. MinPercentForAccumulation and
    // MaxPercentForAccumulation bound the random step in AccumulatePoints, so the minimum must not
    // exceed the maximum. ShowAdsChestsEveryLevels below 1 switches the ads chests off in
    // CanShowAdsChests, and 3 allows them on levels 3, 6 and 9. CoinsForAdsMultiplier scales a
    // daily reward claimed through an ad: 50 coins with a multiplier of 3 pay 150. EliteSkinCost
    // is a flat price that GetCurrentSkinCost returns unchanged. An empty DailyRewards leaves
    // nothing to claim, and MinimalKeysForShowWindow is compared with the saved and the newly
    // collected keys together.
    t.Field("GameCurrency", &GameManager::GameCurrency)
        .Field("CoinsForSmallCoin", &GameManager::CoinsForSmallCoin)
        .Field("CoinsForBigCoin", &GameManager::CoinsForBigCoin)
        .Field("CoinsForAdsMultiplier", &GameManager::CoinsForAdsMultiplier)
        .Field("CoinsFromAds", &GameManager::CoinsFromAds)
        .Field("ScorePerAction", &GameManager::ScorePerAction)
        .Field("ScorePerSpecialAction", &GameManager::ScorePerSpecialAction)
        .Field("GameHasSkins", &GameManager::GameHasSkins)
        .Field("SkinCost", &GameManager::SkinCost)
        .Field("SkinAdditionalCostPerSkinCount", &GameManager::SkinAdditionalCostPerSkinCount)
        .Field("SkinMaxCost", &GameManager::SkinMaxCost)
        .Field("EliteSkinCost", &GameManager::EliteSkinCost)
        .Field("PreviewCameraRoot", &GameManager::PreviewCameraRoot)
        .Field("RateAppAfterLevel", &GameManager::RateAppAfterLevel)
        .Field("RateAppActive", &GameManager::RateAppActive)
        .Field("MaxKeysCount", &GameManager::MaxKeysCount)
        .Field("MinimalKeysForShowWindow", &GameManager::MinimalKeysForShowWindow)
        .Field("RewardedAdsCount", &GameManager::RewardedAdsCount)
        .Field("WeightForSkin", &GameManager::WeightForSkin)
        .Field("MinPercentForAccumulation", &GameManager::MinPercentForAccumulation)
        .Field("MaxPercentForAccumulation", &GameManager::MaxPercentForAccumulation)
        .Field("UseSecondarySlotForAccumulatedSkins", &GameManager::UseSecondarySlotForAccumulatedSkins)
        .Field("MagneticsMechanicEnabled", &GameManager::MagneticsMechanicEnabled)
        .Field("FinishMovementToChestMechanicEnabled", &GameManager::FinishMovementToChestMechanicEnabled)
        .Field("DestroyChestIfMechanicDisabled", &GameManager::DestroyChestIfMechanicDisabled)
        .Field("ChestFinishReward", &GameManager::ChestFinishReward)
        .Field("ChestCubesPerCoin", &GameManager::ChestCubesPerCoin)
        .Field("CurrentAdsProvider", &GameManager::CurrentAdsProvider)
        .Field("InterstitialsEnabled", &GameManager::InterstitialsEnabled)
        .Field("InterstitialsFrequencyInLevels", &GameManager::InterstitialsFrequencyInLevels)
        .Field("LoseAdsMechanic", &GameManager::LoseAdsMechanic)
        .Field("WinAdsMechanic", &GameManager::WinAdsMechanic)
        .Field("ShowSettingsButton", &GameManager::ShowSettingsButton)
        .Field("PlayerRoot", &GameManager::PlayerRoot)
        .Field("DynamicallyScalePlayerSize", &GameManager::DynamicallyScalePlayerSize)
        .Field("PlayEffectWithoutScale", &GameManager::PlayEffectWithoutScale)
        .Field("CubesForScalePlayerSize", &GameManager::CubesForScalePlayerSize)
        .Field("ScalePlayerSizeModifier", &GameManager::ScalePlayerSizeModifier)
        .Field("SizeDecreaseSpeed", &GameManager::SizeDecreaseSpeed)
        .Field("SizeDecreaseSpeedAfterGate", &GameManager::SizeDecreaseSpeedAfterGate)
        .Field("Camera", &GameManager::Camera)
        .Field("DailyRewardActive", &GameManager::DailyRewardActive)
        .Field("DailyRewards", &GameManager::DailyRewards)
        .Field("CubesDestroyDelayBeforeCopterSpawn", &GameManager::CubesDestroyDelayBeforeCopterSpawn)
        .Field("CubesDestroyDelayBeforeStartMovingCubes", &GameManager::CubesDestroyDelayBeforeStartMovingCubes)
        .Field("CubesDestroyDelayBetweenStartMovingAndGuiImage",
               &GameManager::CubesDestroyDelayBetweenStartMovingAndGuiImage)
        .Field("CubesDestroyDelayBetweenGroupActivation", &GameManager::CubesDestroyDelayBetweenGroupActivation)
        .Field("CubesDestroyDelayForDestroy", &GameManager::CubesDestroyDelayForDestroy)
        .Field("CubesDestroyDelayAfterLast", &GameManager::CubesDestroyDelayAfterLast)
        .Field("CubesDestroyCubesInGroup", &GameManager::CubesDestroyCubesInGroup)
        .Field("CubesDestroyMovingToCopterSpeed", &GameManager::CubesDestroyMovingToCopterSpeed)
        .Field("ShowAdsChestsEveryLevels", &GameManager::ShowAdsChestsEveryLevels)
        .Field("AdsChestsMechanicEnabled", &GameManager::AdsChestsMechanicEnabled)
        .Field("HighLevelSpeedMultiplier", &GameManager::HighLevelSpeedMultiplier);
}

} // namespace Brindlemoss::Casual::SDK
