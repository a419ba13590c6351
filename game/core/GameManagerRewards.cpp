// GameManager: the daily calendar's rules, and the ads chests' and prize machine's hooks into the session.
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/interface/GuiController.h"
#include "game/meta/AdsChestsController.h"
#include "game/meta/PrizeMachineController.h"
#include "game/services/ads/BrindlemossAdsManager.h"

#include <algorithm>

namespace Brindlemoss::Casual::SDK
{

using Services::SdkLogger;

// ---- Daily rewards ----

bool GameManager::IsDailyRewardAvailable() const
{
    // An empty calendar has nothing to give (and is reported when the window takes it).
    return !DailyRewards.empty() && SecondsUntilDailyReward() <= 0.0;
}

// Counts down from a full day since the last claim. One hour after a claim it returns
// SECONDS_PER_DAY minus 3600, and once the reward is overdue the result is negative, which
// IsDailyRewardAvailable counts as ready.
double GameManager::SecondsUntilDailyReward() const
{
    const int64_t since = Engine::SecondsBetween(LastDailyReward, Engine::Clock::Now());
    return static_cast<double>(SECONDS_PER_DAY - since);
}

// Days count from 1 and wrap around the calendar: with 7 entries, day 8 gives (8 - 1) % 7 = 0, the
// first entry again. An empty calendar also gives 0, so callers have to check for entries before
// they index with it.
int GameManager::GetDailyRewardIndex() const
{
    const int total = GetTotalDailyRewards();
    return total > 0 ? (std::max(CurrentDay, 1) - 1) % total : 0;
}

bool GameManager::DailyRewardPaysSkin() const
{
    if (DailyRewards.empty())
    {
        return false;
    }
    const int index = GetDailyRewardIndex();
    const DailyRewardEntity& entry = DailyRewards[static_cast<size_t>(index)];
    // A skin is paid only in the first pass through the calendar, when the index plus one still
    // equals the day. On day 10 of 7 entries the index is 2, and 3 is not 10, so that day pays
    // coins.
    return entry.isSkin && index + 1 == CurrentDay && !IsSkinUnlocked(entry.Value);
}

// Returns what the current day pays in coins before the ad multiplier: nothing when the day pays
// its skin, the alternative value for a skin entry that cannot pay it, and the plain value
// otherwise.
int GameManager::GetDailyRewardCoins() const
{
    if (DailyRewards.empty() || DailyRewardPaysSkin())
    {
        return 0;
    }
    const DailyRewardEntity& entry = DailyRewards[static_cast<size_t>(GetDailyRewardIndex())];
    return entry.isSkin ? entry.AlternativeValue : entry.Value;
}

void GameManager::GetDailyReward(bool multiplied)
{
    // Checked again at the moment of paying, since a rewarded ad may finish long after the offer
    // was shown and the day may have been claimed meanwhile.
    if (!IsDailyRewardAvailable())
    {
        return;
    }
    // The reward, the day and the claim's moment are kept together or not at all: a kill between them would
    // otherwise pay the same day again.
    auto claim = Engine::PreferencesStore::Current().BeginTransaction();
    const DailyRewardEntity& entry = DailyRewards[static_cast<size_t>(GetDailyRewardIndex())];
    if (DailyRewardPaysSkin())
    {
        UnlockSkin(entry.Value, false);
        SdkLogger::Info(SdkLogger::Format("Daily reward day {0}: skin {1}", CurrentDay, entry.Value));
    }
    else
    {
        // A skin day whose skin is owned already pays its coins, as later passes do.
        const int amount = GetDailyRewardCoins();
        // The multiplier touches coins only; a skin day ignores it. An amount of 50 with a
        // multiplier of 3 pays 150.
        const int coins = multiplied ? amount * CoinsForAdsMultiplier : amount;
        CoinsCount += coins;
        if (Gui)
        {
            Gui->UpdateCoins(false);
        }
        Engine::PreferencesStore::Current().SetInt(COINS_COUNT, CoinsCount);
        SdkLogger::Info(SdkLogger::Format("Daily reward day {0}: {1} coins", CurrentDay, coins));
    }
    // Moves on only after the payment, because the index, the skin test and the coin amount are
    // worked out from CurrentDay. The day keeps counting past the end of the calendar, which is
    // how later passes are told from the first.
    CurrentDay += 1;
    Engine::PreferencesStore::Current().SetInt(CURRENT_DAY, CurrentDay);
    LastDailyReward = Engine::Clock::Now();
    Engine::PreferencesStore::Current().SetString(LAST_DAILY_REWARD, DateToString(LastDailyReward));
}

bool GameManager::ShowDailyRewardRewarded(std::function<void()> afterClaim)
{
    // The ad ends later, when this object may be gone, so the callback holds a handle and does
    // nothing if it no longer resolves. afterClaim runs after GetDailyReward even if that found
    // nothing due.
    Engine::Handle<GameManager> self(this);
    return Services::BrindlemossAdsManager::ShowRewardedOffer(AdsPlacement::add_coins,
                                                              [self, afterClaim = std::move(afterClaim)] {
                                                                  if (GameManager* game = self.Get())
                                                                  {
                                                                      game->GetDailyReward(true);
                                                                      if (afterClaim)
                                                                      {
                                                                          afterClaim();
                                                                      }
                                                                  }
                                                              });
}

// ---- Ads chests ----

bool GameManager::CanShowAdsChests() const
{
    const AdsChestsController* chests = AdsChestsController::Instance();
    // The test that ShowAdsChestsEveryLevels is at least 1 has to stay ahead of the remainder,
    // which would otherwise divide by zero. Level 0 is excluded by name because its remainder is 0
    // for each interval.
    return AdsChestsMechanicEnabled && chests && chests->ContentUsable() &&
           Services::BrindlemossAdsManager::RewardedAdsIsAvailable() && CurrentLevel != 0 &&
           ShowAdsChestsEveryLevels >= 1 && CurrentLevel % ShowAdsChestsEveryLevels == 0;
}

bool GameManager::ShowAdsChestsRewarded()
{
    Engine::Handle<GameManager> self(this);
    return Services::BrindlemossAdsManager::ShowRewardedVideo([self] {
        if (GameManager* game = self.Get())
        {
            game->OnAdsChestsRewardedSuccess();
        }
    });
}

void GameManager::OnAdsChestsRewardedSuccess()
{
    // The watched ad is recorded first, so it counts even when no chests controller is left to
    // hand out the reward.
    RewardedAdsWasShown(AdsPlacement::ads_chests);
    if (AdsChestsController* chests = AdsChestsController::Instance())
    {
        chests->OnRewardedSuccess();
    }
}

void GameManager::AdsChestsWasClosed(bool videoWatched)
{
    if (Gui)
    {
        Gui->AdsChestsWasClosed(videoWatched);
    }
}

// ---- Prize machine ----

bool GameManager::CanShowPrizeMachine()
{
    // More than a question: a yes also banks the keys collected in this level through
    // SaveCollectedKeys. Call it when the window is really about to open.
    if (GameCurrency != CurrencyTypeEnum::Keys && GameCurrency != CurrencyTypeEnum::CoinsAndKeys)
    {
        return false;
    }
    // Keys from the current level count before they are saved, so 2 saved and 1 collected satisfy
    // a minimum of 3.
    if (KeysCount + CurrentKeysCollected < MinimalKeysForShowWindow)
    {
        return false;
    }
    // Without a usable machine the keys wait for one rather than being spent on nothing.
    const PrizeMachineController* machine = PrizeMachineController::Instance();
    if (!machine || !machine->ContentUsable())
    {
        return false;
    }
    SaveCollectedKeys();
    return true;
}

void GameManager::PrizeMachineWasClosed()
{
    // The key and coin displays are refreshed before ActionsAfterComplete carries on with the flow
    // after the level.
    if (Gui)
    {
        Gui->UpdateKeys();
        Gui->ShowCoinsForced(false, false);
        Gui->ActionsAfterComplete();
    }
}

} // namespace Brindlemoss::Casual::SDK
