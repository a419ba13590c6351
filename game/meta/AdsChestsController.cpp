/*
 * Checks the chest content at start, draws a prize after a watched video and passes the result to
 * the window. A draw resets the rewards, marks owned skins as used, assigns chances to the list,
 * picks a number in the remaining range and gives the reward found for it. The window receives
 * that reward, or null when nothing was drawn.
 */
#include "game/meta/AdsChestsController.h"

#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/meta/AdsChestsWindowController.h"
#include "game/meta/SkinsController.h"

namespace Brindlemoss::Casual::SDK
{

using Services::SdkLogger;

void AdsChestsController::Reflect(Engine::TypeBuilder<AdsChestsController>& t)
{
    t.Field("Rewards", &AdsChestsController::Rewards);
}

void AdsChestsController::Start()
{
    // Stays false on each early return below and turns true only after every check has passed.
    _contentUsable = false;
    if (Rewards.empty())
    {
        Engine::Log::Error("ads chests: AdsChestsController.Rewards is empty; no chest is offered");
        return;
    }
    if (const std::string problem = CheckRewards(Rewards, "ads chests"); !problem.empty())
    {
        Engine::Log::Error(problem + "; no chest is offered");
        return;
    }
    if (!Window())
    {
        Engine::Log::Error("ads chests: the scene has no AdsChestsWindowController; no chest is offered");
        return;
    }
    _contentUsable = true;
}

AdsChestsWindowController* AdsChestsController::Window()
{
    // Searches the scene only while the handle is empty, so the window is found once and looked
    // for again if it has been destroyed.
    if (!_adsChestsWindowController)
    {
        _adsChestsWindowController = GetRuntime().FindObjectOfType<AdsChestsWindowController>(true);
    }
    return _adsChestsWindowController.Get();
}

void AdsChestsController::ShowWindow()
{
    if (AdsChestsWindowController* window = Window())
    {
        window->Show();
    }
}

void AdsChestsController::OnRewardedSuccess()
{
    const int given = GenerateReward();
    if (AdsChestsWindowController* window = Window())
    {
        // The pointer refers into Rewards, so it is valid only as long as that list is not
        // resized.
        window->RewardGiven(given >= 0 ? &Rewards[static_cast<size_t>(given)] : nullptr);
    }
}

void AdsChestsController::OnRewardedFailure()
{
    if (AdsChestsWindowController* window = Window())
    {
        window->Close();
    }
}

void AdsChestsController::InitializeChances()
{
    SdkLogger::Info("InitializeChances");
    const GameManager* game = GameManager::Instance();
    for (ChestReward& reward : Rewards)
    {
        // Owned skins must be marked before AssignChances runs, because the chances are worked out
        // from the marks.
        if (reward.RewardType == RewardType::Skin && game && game->IsSkinUnlocked(reward.Value))
        {
            reward.MarkAsUsed();
        }
    }
    AssignChances(Rewards);
}

int AdsChestsController::GenerateReward()
{
    // Each draw starts from default entries, so marks from an earlier draw do not linger; skins
    // owned by now are marked again in InitializeChances.
    for (ChestReward& reward : Rewards)
    {
        reward.Default();
    }
    InitializeChances();
    // An empty range comes back with first above last, which means that no prize is left.
    const auto [first, last] = RemainingRange(Rewards);
    if (first > last)
    {
        SdkLogger::Info("No reward left to draw");
        return -1;
    }
    // The upper bound is exclusive, hence the added 1: for a range of 1 to 100 the call gets 1 and
    // 101, and 100 can still be drawn.
    const int value = Engine::Random::Range(first, last + 1);
    SdkLogger::Info(SdkLogger::Format("Random value = {0}", value));
    const int index = FindReward(Rewards, value);
    if (index < 0)
    {
        return -1;
    }
    ChestReward& reward = Rewards[static_cast<size_t>(index)];
    GameManager* game = GameManager::Instance();
    if (!game)
    {
        return index;
    }
    if (reward.RewardType == RewardType::Skin)
    {
        game->UnlockSkin(reward.Value, false);
    }
    else
    {
        game->IncreaseCoinsAndSave(reward.Value);
    }
    return index;
}

} // namespace Brindlemoss::Casual::SDK
