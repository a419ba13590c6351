// GameManager: the run's score, coins and keys, and how they reach the saved totals.
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/VibrationController.h"
#include "game/interface/GuiController.h"
#include "game/mechanics/ChestComponent.h"
#include "game/mechanics/PlayerController.h"
#include "game/meta/PrizeMachineController.h"
#include "game/services/ads/BrindlemossAdsManager.h"

#include <algorithm>

namespace Brindlemoss::Casual::SDK
{

// Counts what a run earns and moves it into the saved totals. Pickups raise the run's score, coins
// and keys only while GameOver is false. SaveCollectedCoins and SaveCollectedKeys then add the
// coins and keys to the totals, clear the run counters and write the store; this has to happen
// before NextLevel, which clears those counters as well. Direct coin grants go straight to
// CoinsCount, and keys from a video have their own count, AdsKeysCount.
void GameManager::IncreaseScore(bool SpecialAction)
{
    if (GameOver)
    {
        return;
    }
    CurrentScore = AddCapped(CurrentScore, SpecialAction ? ScorePerSpecialAction : ScorePerAction);
    if (Gui)
    {
        Gui->UpdateScore();
        // A special action pays score but does not move the level's progress.
        if (!SpecialAction)
        {
            Gui->UpdateProgress();
        }
    }
}

void GameManager::IncreaseCoins(bool BigCoin)
{
    if (GameOver)
    {
        return;
    }
    // Only the run's count grows here; nothing is stored until SaveCollectedCoins.
    CurrentCoinsCollected += BigCoin ? CoinsForBigCoin : CoinsForSmallCoin;
    if (Gui)
    {
        Gui->UpdateCoins(false);
    }
    if (VibrationController* vibration = VibrationController::Instance())
    {
        vibration->VibrateCollect();
    }
    if (ParticleController* particles = ParticleController::Instance())
    {
        particles->PlayCoinsCollectedOnPlayer(BigCoin);
    }
}

void GameManager::IncreaseCoinsAndSave(int coinsAmount)
{
    CoinsCount = AddCapped(CoinsCount, coinsAmount);
    if (Gui)
    {
        Gui->UpdateCoins(false);
    }
    Engine::PreferencesStore::Current().SetInt(COINS_COUNT, CoinsCount);
}

void GameManager::IncreaseCoinsAndSaveDelayed(int coinsAmount, Engine::GameObject* transform, float delayBefore,
                                              float delayStep)
{
    // The coins are the player's, and stored, from this moment: the count-up only shows them arriving, so a kill
    // or the phone closing the game while it runs loses none of them.
    const int amount = std::max(coinsAmount, 0);
    CoinsCount = AddCapped(CoinsCount, amount);
    // Raised by the same amount as the total, so the counter does not jump: with 100 saved and 30
    // granted, CoinsShown gives 130 - 30 = 100 and then climbs by one a step.
    _coinsCountingIn += amount;
    Engine::PreferencesStore::Current().SetInt(COINS_COUNT, CoinsCount);
    if (Gui)
    {
        Gui->PlayCoinsEffect(transform);
        Gui->UpdateCoins(false);
    }
    StartCoroutine(IncreaseCoinsAnimatedRoutine(amount, delayBefore, delayStep));
}

// Changes only what the counter shows, one coin per delayStep after delayBefore; the total was
// raised and stored by the caller.
Engine::Routine GameManager::IncreaseCoinsAnimatedRoutine(int coinsAmount, float delayBefore, float delayStep)
{
    co_await Engine::WaitSeconds{delayBefore};
    for (int i = 0; i < coinsAmount; ++i)
    {
        // Grants that overlap share this one number, each routine taking off its own coins. The
        // floor at 0 keeps CoinsShown from exceeding the real sum.
        _coinsCountingIn = std::max(_coinsCountingIn - 1, 0);
        if (Gui)
        {
            Gui->UpdateCoins(false);
        }
        co_await Engine::WaitSeconds{delayStep};
    }
    if (Gui)
    {
        Gui->UpdateCoins(false);
    }
}

int GameManager::CoinsShown() const
{
    return CoinsCount + CurrentCoinsCollected - _coinsCountingIn;
}

void GameManager::OnSingletonDestroy()
{
    // Coins still counting in when the scene goes were stored when they were granted.
    _coinsCountingIn = 0;
}

void GameManager::GetFreeCoins()
{
    IncreaseCoinsAndSave(CoinsFromAds);
}

int GameManager::GetGamblingReward() const
{
    const Ball::PlayerController* player = CurrentPlayerController.Get();
    const int reward = player ? static_cast<int>(player->CurrentGamblingReward) : 0;
    // A gambling value of 70 pays 50; other values pay as they are, and no ball pays 0.
    return reward == 70 ? 50 : reward;
}

int GameManager::GetChestReward() const
{
    const LevelController* level = CurrentLevelController.Get();
    const Ball::ChestComponent* chest = level ? level->Chest.Get() : nullptr;
    const int cubes = chest ? std::max(chest->Capacity, 0) : 0;
    // Whole coins only: with a base of 10, one coin per 5 cubes and 23 cubes, the chest pays 10 +
    // 4 = 14. The test for a positive divisor also prevents a division by zero.
    return ChestFinishReward + (ChestCubesPerCoin > 0 ? cubes / ChestCubesPerCoin : 0);
}

int GameManager::GetMultipliedCurrentCoinsCount() const
{
    const LevelController* level = CurrentLevelController.Get();
    const int bonus = level && level->IsBonusLevel ? GetChestReward() : GetGamblingReward();
    // One bonus is taken off again so that the bonus itself, added on top, brings the sum to the
    // full multiple: 20 coins and a bonus of 10 give 3 * 30 - 10 = 80, and 80 + 10 is 90.
    return CoinsForAdsMultiplier * (CurrentCoinsCollected + bonus) - bonus;
}

void GameManager::SaveCollectedCoins(bool multiplied)
{
    // Worked out before the run's coins are cleared, because the multiplied amount is computed
    // from them.
    const int add = multiplied ? GetMultipliedCurrentCoinsCount() : CurrentCoinsCollected;
    CurrentCoinsCollected = 0;
    CoinsCount = AddCapped(CoinsCount, add);
    if (Gui)
    {
        Gui->UpdateCoins(false);
    }
    Engine::PreferencesStore::Current().SetInt(COINS_COUNT, CoinsCount);
}

void GameManager::IncreaseKeys()
{
    if (GameOver)
    {
        return;
    }
    // A pickup beyond the limit adds no key but still plays its effects.
    if (CurrentKeysCollected < MaxKeysCount)
    {
        ++CurrentKeysCollected;
    }
    if (Gui)
    {
        Gui->UpdateKeys();
    }
    if (VibrationController* vibration = VibrationController::Instance())
    {
        vibration->VibrateCollect();
    }
    if (ParticleController* particles = ParticleController::Instance())
    {
        particles->PlayKeysCollectedOnPlayer();
    }
}

void GameManager::SaveCollectedKeys()
{
    // The total has the same limit, and the surplus is lost: 2 saved and 2 collected with a
    // maximum of 3 leave 3.
    KeysCount = std::min(KeysCount + CurrentKeysCollected, MaxKeysCount);
    CurrentKeysCollected = 0;
    if (Gui)
    {
        Gui->UpdateKeys();
    }
    Engine::PreferencesStore::Current().SetInt(KEYS_COUNT, KeysCount);
}

void GameManager::DecreaseKeys()
{
    KeysCount -= 1;
    // Spending a key that is not there is logged and leaves 0, so a negative count never reaches
    // the store.
    if (KeysCount < 0)
    {
        Engine::Log::Error("Keys decreasing failed: result value is less than zero");
        KeysCount = 0;
    }
    if (Gui)
    {
        Gui->UpdateKeys();
    }
    Engine::PreferencesStore::Current().SetInt(KEYS_COUNT, KeysCount);
}

void GameManager::DecreaseAdsKeys()
{
    AdsKeysCount -= 1;
    if (AdsKeysCount < 0)
    {
        Engine::Log::Error("AdsKeys decreasing failed: result value is less than zero");
        AdsKeysCount = 0;
    }
    Engine::PreferencesStore::Current().SetInt(ADS_KEYS_COUNT, AdsKeysCount);
}

bool GameManager::ShowKeysRewarded()
{
    Engine::Handle<GameManager> self(this);
    // The keys are granted in the callback, not by this call. The handle covers the manager being
    // destroyed while the video plays.
    return Services::BrindlemossAdsManager::ShowRewardedVideo([self] {
        if (GameManager* game = self.Get())
        {
            game->OnKeysRewardedSuccess();
        }
    });
}

void GameManager::OnKeysRewardedSuccess()
{
    RewardedAdsWasShown(AdsPlacement::keys);
    CurrentKeysCollected = 0;
    // Set rather than added: one key left over becomes MaxKeysCount, not MaxKeysCount + 1.
    AdsKeysCount = MaxKeysCount;
    // Watched for, so kept until spent: quitting in the middle of a visit loses none of them.
    Engine::PreferencesStore::Current().SetInt(ADS_KEYS_COUNT, AdsKeysCount);
    if (PrizeMachineController* machine = PrizeMachineController::Instance())
    {
        // Told last, when the new keys are already counted and stored.
        machine->OnRewardedSuccess();
    }
}

} // namespace Brindlemoss::Casual::SDK
