/*
 * Runs a visit to the prize machine, from the offer to the payout of each box. A visit begins in
 * ShowPrizeMachine, which resets the prizes and counters and may put one skin on offer. A tapped
 * box then goes through UseKeyForReward: it refreshes the chances, spends a key, draws one number
 * over what is left and hands the result to GoldRewarding or SkinRewarding. Both raise the opened
 * count, which together with the keys left decides whether the window unlocks, turns to the video
 * panel or shows the continue hint.
 */
#include "game/meta/PrizeMachineController.h"

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/meta/PrizeComponent.h"
#include "game/meta/PrizeMachineWindowController.h"
#include "game/meta/SkinsController.h"

namespace Brindlemoss::Casual::SDK
{

using Services::SdkLogger;

void PrizeMachineController::Reflect(Engine::TypeBuilder<PrizeMachineController>& t)
{
    t.Field("Rewards", &PrizeMachineController::Rewards);
}

// _contentUsable stays false unless all the checks pass, so an early return is enough to keep the
// machine unusable. Spare prizes are accepted: 10 prizes for 9 boxes pass, 8 do not.
void PrizeMachineController::Start()
{
    _contentUsable = false;
    PrizeMachineWindowController* window = Window();
    if (!window)
    {
        Engine::Log::Error("prize machine: the scene has no PrizeMachineWindowController; keys are kept for later");
        return;
    }
    const size_t boxes = window->BoxCount();
    if (Rewards.size() < boxes)
    {
        Engine::Log::Error("prize machine: " + std::to_string(Rewards.size()) + " prizes for " + std::to_string(boxes) +
                           " boxes (PrizeMachineController.Rewards needs one a box); " +
                           "the machine stays closed and keys are kept");
        return;
    }
    // CheckRewards answers with the text of the problem, so an empty string means the list passed.
    if (const std::string problem = CheckRewards(Rewards, "prize machine"); !problem.empty())
    {
        Engine::Log::Error(problem + "; the machine stays closed and keys are kept");
        return;
    }
    for (size_t i = 0; i < Rewards.size(); ++i)
    {
        if (Rewards[i].RewardType != RewardType::Gold)
        {
            Engine::Log::Error("prize machine: prize " + std::to_string(i) +
                               " is a skin; the machine's skin comes from the catalogue, its prizes are coins");
            return;
        }
    }
    _contentUsable = true;
}

// The search also finds an inactive window and is repeated only while the handle holds nothing.
// The result can be null, so callers have to check it.
PrizeMachineWindowController* PrizeMachineController::Window()
{
    if (!_prizeMachineWindowController)
    {
        _prizeMachineWindowController = GetRuntime().FindObjectOfType<PrizeMachineWindowController>(true);
    }
    return _prizeMachineWindowController.Get();
}

// The index stays set after the skin is won, so both parts are needed: the index alone would let
// the same skin be drawn twice in one visit.
bool PrizeMachineController::SkinStillOnOffer() const
{
    return _indexSkinForReward.has_value() && !_skinWasRewarded;
}

void PrizeMachineController::ShowPrizeMachine()
{
    for (ChestReward& reward : Rewards)
    {
        reward.Default();
    }
    // A skin is put on offer only when its weight gives it a chance to be won.
    const GameManager* game = GameManager::Instance();
    const SkinsController* skins = SkinsController::Instance();
    // Cleared first, so that a visit without a manager, a catalogue or a skin weight does not
    // inherit the last visit's skin.
    _indexSkinForReward.reset();
    if (game && skins && game->WeightForSkin > 0)
    {
        _indexSkinForReward = skins->RequestRandomSkinIndexForChest();
    }
    if (_indexSkinForReward && !Rewards.empty())
    {
        // The skin takes one prize's place in this visit.
        Rewards[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(Rewards.size())))].MarkAsUsed();
    }
    _skinWasRewarded = false;
    _openedChests = 0;
    _rewardedAdsShownCount = 0;
    if (PrizeMachineWindowController* window = Window())
    {
        const std::string icon = _indexSkinForReward && skins ? skins->GetIconForSkin(*_indexSkinForReward) : "";
        window->Show(_indexSkinForReward.has_value(), icon);
    }
}

// Places the skin's numbers directly after those of the coins. If AssignChances returns 90 and the
// weight is 10, the skin gets 91 to 100; with weight 0 the bounds are 91 and 90, an empty range.
void PrizeMachineController::InitializeChances()
{
    SdkLogger::Info("InitializeChances");
    const int end = AssignChances(Rewards);
    const GameManager* game = GameManager::Instance();
    const int weight = game ? game->WeightForSkin : 0;
    _minimalChanceForSkin = end + 1;
    _maximalChanceForSkin = end + weight;
}

void PrizeMachineController::UseKeyForReward(PrizeComponent* activePrizeComponent)
{
    GameManager* game = GameManager::Instance();
    PrizeMachineWindowController* window = Window();
    if (!game || !window || !activePrizeComponent)
    {
        return;
    }
    InitializeChances();
    // Locked while the tap is handled. Below, it is released when no key could be spent or when
    // keys and closed boxes remain; otherwise it stays on until AfterKeysVideo or the next Show.
    window->LockInput(true);
    _activePrizeComponent = activePrizeComponent;
    // The key spent and the prize it opened are stored together, whatever ends the game in between.
    auto opening = Engine::PreferencesStore::Current().BeginTransaction();

    SdkLogger::Info(SdkLogger::Format("Keys count: {0}", game->KeysCount));
    // Ordinary keys go first; ads keys are touched only when none of those are left.
    if (game->KeysCount > 0)
    {
        game->DecreaseKeys();
    }
    else if (game->AdsKeysCount > 0)
    {
        game->DecreaseAdsKeys();
    }
    else
    {
        // No key, no box: the tap is undone.
        activePrizeComponent->SetDefault();
        window->LockInput(false);
        return;
    }
    window->HideNextKeyMark();

    // Draw over the remaining prizes, and the skin while it is on offer.
    const auto [first, last] = RemainingRange(Rewards);
    const bool skinOnOffer = SkinStillOnOffer();
    const int top = skinOnOffer ? _maximalChanceForSkin : last;
    if (first <= top)
    {
        // Range leaves out its upper end, hence top + 1. With coins up to 90 and the skin at 91 to
        // 100, a draw of 90 goes to FindReward and 91 to the skin.
        const int value = Engine::Random::Range(first, top + 1);
        SdkLogger::Info(SdkLogger::Format("Random value = {0}", value));
        if (!skinOnOffer || value < _minimalChanceForSkin)
        {
            const int index = FindReward(Rewards, value);
            if (index >= 0)
            {
                GoldRewarding(Rewards[static_cast<size_t>(index)]);
            }
        }
        else
        {
            SkinRewarding();
        }
    }
    else
    {
        SdkLogger::Info("No reward left to draw");
    }

    const bool keysLeft = game->KeysCount > 0 || game->AdsKeysCount > 0;
    // Tested before the keys, so that leftover keys do not unlock a machine with no closed box.
    if (_openedChests >= static_cast<int>(window->BoxCount()))
    {
        // Every box is open: nothing is left to spend keys or videos on.
        window->ShowContinue();
    }
    else if (!keysLeft)
    {
        // With RewardedAdsCount at 2, running out of keys after 0 or 1 watched videos leads to the
        // video panel, after 2 to the continue hint.
        if (_rewardedAdsShownCount < game->RewardedAdsCount)
        {
            window->SwitchToAdsAfterLastPrize();
        }
        else
        {
            window->ShowContinue();
        }
    }
    else
    {
        window->LockInput(false);
    }
}

// Marking the prize as used keeps it out of the visit's later draws. The coins are paid even when
// the box is gone; only their display on it is skipped.
void PrizeMachineController::GoldRewarding(ChestReward& goldReward)
{
    SdkLogger::Info(SdkLogger::Format("GoldRewarding {0}", goldReward.Value));
    goldReward.MarkAsUsed();
    PrizeComponent* box = _activePrizeComponent.Get();
    if (box)
    {
        box->ShowCoins(goldReward.Value);
    }
    if (GameManager* game = GameManager::Instance())
    {
        game->IncreaseCoinsAndSaveDelayed(goldReward.Value, box ? &box->GetGameObject() : nullptr, 1.0f, 0.05f);
    }
    ++_openedChests;
}

// Needs a skin on offer, since the index is read without a check; UseKeyForReward calls it only
// after SkinStillOnOffer held. A missing catalogue costs only the icon.
void PrizeMachineController::SkinRewarding()
{
    const int skin = *_indexSkinForReward;
    SdkLogger::Info(SdkLogger::Format("SkinRewarding {0}", skin));
    const SkinsController* skins = SkinsController::Instance();
    if (PrizeComponent* box = _activePrizeComponent.Get())
    {
        box->ShowSkin(skins ? skins->GetIconForSkin(skin) : std::string());
    }
    if (GameManager* game = GameManager::Instance())
    {
        game->UnlockSkin(skin, true);
    }
    if (PrizeMachineWindowController* window = Window())
    {
        window->AnnounceSkinWon();
    }
    _skinWasRewarded = true;
    ++_openedChests;
}

// Counts the video even when there is no window to return to.
void PrizeMachineController::OnRewardedSuccess()
{
    ++_rewardedAdsShownCount;
    if (PrizeMachineWindowController* window = Window())
    {
        window->AfterKeysVideo();
    }
}

} // namespace Brindlemoss::Casual::SDK
