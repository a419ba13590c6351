#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

class EffectPool;

// Spawns the game's visual effects from their templates at fixed places: bursts on the ball, the gate smash,
// grow bursts with their floating texts, the magnet wave, the chest and finish effects, the skin-unlocked burst,
// and the snow switch. An unset template makes its operation do nothing. Each request is also kept in a short
// history that tests and the developer overlay read.
class ParticleController : public GenericMBSingletone<ParticleController>
{
    ENGINE_COMPONENT("ParticleController")
public:
    // How far above a grow text still showing the other kind's text goes (world units; the texts are 0.5 tall).
    static constexpr float GROW_TEXT_STACK = 0.7f;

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
    // The names of the last requests, oldest first.
    const std::vector<std::string_view>& History() const { return _history; }
    // Where the one-shot effects are kept for reuse; made on first need.
    EffectPool& Pool();

protected:
    void Start() override;

private:
    void Record(std::string_view what);
    // A copy of the template at a world position (a new root object, no rotation); nullptr when unset.
    Engine::GameObject* SpawnAt(const std::string& effect, Engine::Vec3 position);
    // A copy of the template under the parent, keeping the template's own placement; nullptr when unset.
    // One-shot copies come from the pool; lasting ones (kept by this controller or the caller) are new.
    Engine::GameObject* SpawnUnder(const std::string& effect, Engine::GameObject* parent, bool oneShot = true);
    Engine::GameObject* TaggedPlayer() const;

    bool _snow = false;
    // Names are literals: recording one allocates nothing.
    std::vector<std::string_view> _history;
    Engine::Handle<EffectPool> _pool;
    // The grow text shown last and its template.
    Engine::Handle<Engine::GameObject> _growText;
    std::string _growTextKind;
};

} // namespace Brindlemoss::Casual::SDK
