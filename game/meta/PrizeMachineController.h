#pragma once

#include "game/core/GenericMBSingletone.h"
#include "game/meta/ChestReward.h"

#include <optional>
#include <vector>

namespace Brindlemoss::Casual::SDK
{

class PrizeComponent;
class PrizeMachineWindowController;

// The prize machine: after a win with enough keys, each key opens one box on coins or, once a visit, a skin.
// What a box holds is drawn when it is tapped, over the prizes not given yet; two videos refill the keys.
class PrizeMachineController : public GenericMBSingletone<PrizeMachineController>
{
    ENGINE_COMPONENT("PrizeMachineController")
public:
    std::vector<ChestReward> Rewards;

    static void Reflect(Engine::TypeBuilder<PrizeMachineController>& t);

    void ShowPrizeMachine();
    void UseKeyForReward(PrizeComponent* activePrizeComponent);
    // The keys video was watched: back to the boxes with the keys it gave.
    void OnRewardedSuccess();
    void InitializeChances();

    // The prize list fills every box and the window is there (checked when the scene starts, reported once).
    bool ContentUsable() const { return _contentUsable; }

    // State of the visit, for the window and for tests.
    std::optional<int> SkinOnOffer() const { return _indexSkinForReward; }

    bool SkinWasRewarded() const { return _skinWasRewarded; }

    int OpenedChests() const { return _openedChests; }

    int RewardedAdsShownCount() const { return _rewardedAdsShownCount; }

    int MinimalChanceForSkin() const { return _minimalChanceForSkin; }

    int MaximalChanceForSkin() const { return _maximalChanceForSkin; }

protected:
    void Start() override;

private:
    PrizeMachineWindowController* Window();
    bool SkinStillOnOffer() const;
    void GoldRewarding(ChestReward& goldReward);
    void SkinRewarding();

    int _minimalChanceForSkin = 0;
    int _maximalChanceForSkin = -1;
    std::optional<int> _indexSkinForReward;
    int _openedChests = 0;
    bool _skinWasRewarded = false;
    int _rewardedAdsShownCount = 0;
    Engine::Handle<PrizeMachineWindowController> _prizeMachineWindowController;
    Engine::Handle<PrizeComponent> _activePrizeComponent;
    bool _contentUsable = false;
};

} // namespace Brindlemoss::Casual::SDK
