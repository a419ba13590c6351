#pragma once

#include <string>
#include <vector>

#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

// Spawns the game's particle effects. Each request is also kept in a short history that tests and the
// developer overlay read.
class ParticleController : public GenericMBSingletone<ParticleController>
{
    ENGINE_COMPONENT("ParticleController")
public:
    void ShowHideSnow(bool show);
    void RemoveEnergyEffect();
    void PlayCoinsCollectedOnPlayer(bool bigCoin);
    void PlayKeysCollectedOnPlayer();
    void PlaySkinUnlocked();
    void PlayPlayerGrounded();
    void PlayPlayerGrow(bool doubleGrow);
    void PlayFirework(bool play);
    void PlayGateSmash();
    void PlayWinChest();
    void PlayWinEffect();

    bool SnowShown() const { return _snow; }
    const std::vector<std::string>& History() const { return _history; }

private:
    void Record(std::string what);

    bool _snow = false;
    std::vector<std::string> _history;
};

} // namespace Brindlemoss::Casual::SDK
