#include "game/feedback/ParticleController.h"

namespace Brindlemoss::Casual::SDK
{

namespace
{
constexpr size_t HISTORY_LIMIT = 256;
}

void ParticleController::Record(std::string what)
{
    if (_history.size() >= HISTORY_LIMIT)
    {
        _history.erase(_history.begin(), _history.begin() + HISTORY_LIMIT / 2);
    }
    _history.push_back(std::move(what));
}

void ParticleController::ShowHideSnow(bool show)
{
    _snow = show;
}

void ParticleController::RemoveEnergyEffect()
{
    Record("RemoveEnergyEffect");
}

void ParticleController::PlayCoinsCollectedOnPlayer(bool bigCoin)
{
    Record(bigCoin ? "CoinsCollected big" : "CoinsCollected");
}

void ParticleController::PlayKeysCollectedOnPlayer()
{
    Record("KeysCollected");
}

void ParticleController::PlaySkinUnlocked()
{
    Record("SkinUnlocked");
}

void ParticleController::PlayPlayerGrounded()
{
    Record("PlayerGrounded");
}

void ParticleController::PlayPlayerGrow(bool doubleGrow)
{
    Record(doubleGrow ? "PlayerGrow double" : "PlayerGrow");
}

void ParticleController::PlayFirework(bool play)
{
    Record(play ? "Firework on" : "Firework off");
}

void ParticleController::PlayGateSmash()
{
    Record("GateSmash");
}

void ParticleController::PlayWinChest()
{
    Record("WinChest");
}

void ParticleController::PlayWinEffect()
{
    Record("WinEffect");
}

} // namespace Brindlemoss::Casual::SDK
