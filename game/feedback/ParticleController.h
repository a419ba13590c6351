#pragma once

#include <string>
#include <vector>

#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

// Spawns the game's visual effects from their templates at fixed places: bursts on the ball, the gate smash,
// grow bursts with their floating texts, the magnet wave, the chest and finish effects, the skin-unlocked burst,
// and the snow switch. An unset template makes its operation do nothing. Each request is also kept in a short
// history that tests and the developer overlay read.
class ParticleController : public GenericMBSingletone<ParticleController>
{
    ENGINE_COMPONENT("ParticleController")
public:
    static void Reflect(Engine::TypeBuilder<ParticleController>& t);

    std::string CoinsParticleSmallPrefab;
    std::string CoinsParticleBigPrefab;
    std::string SkinUnlockedPrefab;
    std::string GateSmashPrefab;
    std::string GameWinPrefab;
    std::string PlayerGrounded;
    Engine::Handle<Engine::GameObject> SnowReference;
    std::string KeysPrefab;
    std::string PlayerGrowPrefab;
    std::string PlayerGrowTextPrefab;
    std::string PlayerDoubleGrowPrefab;
    std::string PlayerDoubleGrowTextPrefab;
    std::string RemoveCubesFromPlayerPrefab;
    std::string PlayerMaxGrowPrefab;
    std::string PlayerMaxGrowTextPrefab;
    std::string PlayerEnergyPrefab;
    std::string MagnetPrefab;
    std::string MagneticsWavePrefab;
    bool MagneticWaveDestroyWhenStop = false;
    std::string FailureChestPrefab;
    std::string WinChestPrefab;
    std::string FinishConfettyPrefab;
    std::string FinishFireworkPrefab;

    Engine::Handle<Engine::GameObject> _magneticsWaveInstance;
    Engine::Handle<Engine::GameObject> CurrentEnergyEffect;
    Engine::Handle<Engine::GameObject> _finishConfetty;
    Engine::Handle<Engine::GameObject> Firework;

    void PlayCoinsCollectedOnPlayer(bool bigCoin);
    void PlayKeysCollectedOnPlayer();
    void PlaySkinUnlocked();
    void PlayGateSmash();
    void PlayWinEffect();
    void PlayPlayerGrounded();
    void PlayMagnetCollectedOnPlayer();
    void PlayMagneticsWaveOnPlayer(bool stop);
    void PlayWinChest();
    void PlayFailureChest();
    void PlayPlayerGrow(bool doubleGrow);
    void PlayMaxGrow();
    void RemoveEnergyEffect();
    Engine::GameObject* PlayRemoveCubes();
    void PlayConfettyOneShot();
    void PlayFirework(bool play);
    void ShowHideSnow(bool show);

    bool SnowShown() const { return _snow; }
    const std::vector<std::string>& History() const { return _history; }

private:
    void Record(std::string what);
    // A copy of the template at a world position (a new root object, no rotation); nullptr when unset.
    Engine::GameObject* SpawnAt(const std::string& effect, Engine::Vec3 position);
    // A copy of the template under the parent, keeping the template's own placement; nullptr when unset.
    Engine::GameObject* SpawnUnder(const std::string& effect, Engine::GameObject* parent);
    Engine::GameObject* TaggedPlayer() const;

    bool _snow = false;
    std::vector<std::string> _history;
};

} // namespace Brindlemoss::Casual::SDK
