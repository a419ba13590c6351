#pragma once

#include "game/core/GenericMBSingletone.h"
#include "game/meta/ChestReward.h"

#include <vector>

namespace Brindlemoss::Casual::SDK
{

class AdsChestsWindowController;

// The ads chests: every few won levels a chest that a rewarded video opens. Holds the prizes and draws one,
// skipping skins the player owns.
class AdsChestsController : public GenericMBSingletone<AdsChestsController>
{
    ENGINE_COMPONENT("AdsChestsController")
public:
    std::vector<ChestReward> Rewards;

    static void Reflect(Engine::TypeBuilder<AdsChestsController>& t);

    void ShowWindow();
    // The chest video was watched: draw and give the prize, then offer to continue.
    void OnRewardedSuccess();
    void OnRewardedFailure();

    // The prize list and the window are sound (checked when the scene starts, reported once).
    bool ContentUsable() const { return _contentUsable; }

    // Draws and gives one prize; the index of the prize given, or -1 when none was left.
    int GenerateReward();
    void InitializeChances();

protected:
    void Start() override;

private:
    AdsChestsWindowController* Window();

    Engine::Handle<AdsChestsWindowController> _adsChestsWindowController;
    bool _contentUsable = false;
};

} // namespace Brindlemoss::Casual::SDK
