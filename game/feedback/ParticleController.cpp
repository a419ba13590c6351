/*
 * Turns requests from game events into effect objects, picking a template, finding where it
 * belongs and spawning it. Most requests first go into a short history, so a request shows there
 * even when no player or parent is found and nothing appears. SpawnAt leaves a pooled copy at a
 * world position, while SpawnUnder attaches one to a parent, either pooled or newly built. Lasting
 * effects (the magnet wave, the energy effect, the firework) are held in handles, which later
 * calls use to replay, stop, hide or destroy them. Start warms the pool, but spawning does not
 * depend on it having run.
 */
#include "game/feedback/ParticleController.h"

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/feedback/EffectPool.h"
#include "game/mechanics/ChestComponent.h"
#include "game/mechanics/NewMover.h"
#include "game/mechanics/PlayerController.h"
#include "game/meta/SkinsController.h"

namespace Brindlemoss::Casual::SDK
{

namespace
{

// Ceiling on the history's length; Record drops the older half on reaching it.
constexpr size_t HISTORY_LIMIT = 256;

// Depth-first search in which an object is tested before its children, and earlier children before
// later ones. An object that is inactive or marked for destruction is not returned, but its
// children are still searched.
Engine::GameObject* FindTagged(Engine::GameObject& object, std::string_view tag)
{
    if (object.ActiveInHierarchy() && !object.IsDestroyMarked() && object.CompareTag(tag))
    {
        return &object;
    }
    for (size_t i = 0; i < object.ChildCount(); ++i)
    {
        if (Engine::GameObject* found = FindTagged(object.Child(i), tag))
        {
            return found;
        }
    }
    return nullptr;
}

// The player as the game manager knows it, or nullptr without a manager or a current player.
// TaggedPlayer finds its object by tag instead, without the manager.
Ball::PlayerController* Player()
{
    const GameManager* game = GameManager::Instance();
    return game ? game->CurrentPlayerController.Get() : nullptr;
}

void RestartParticles(Engine::GameObject& effect)
{
    std::vector<Engine::ParticleSystem*> systems;
    effect.GetComponentsInChildren(systems, true);
    for (Engine::ParticleSystem* system : systems)
    {
        system->Play();
    }
}

// Ends the emission but keeps the object, so that RestartParticles can play the same copy again.
void StopParticles(Engine::GameObject& effect)
{
    std::vector<Engine::ParticleSystem*> systems;
    effect.GetComponentsInChildren(systems, true);
    for (Engine::ParticleSystem* system : systems)
    {
        system->Stop();
    }
}

} // namespace

// The strings are the names under which the templates and settings are registered, so renaming one
// breaks data that refers to it. Handles filled during play, such as Firework and
// CurrentEnergyEffect, are not registered.
void ParticleController::Reflect(Engine::TypeBuilder<ParticleController>& t)
{
    t.Field("CoinsParticleSmallPrefab", &ParticleController::CoinsParticleSmallPrefab)
        .Field("CoinsParticleBigPrefab", &ParticleController::CoinsParticleBigPrefab)
        .Field("SkinUnlockedPrefab", &ParticleController::SkinUnlockedPrefab)
        .Field("GateSmashPrefab", &ParticleController::GateSmashPrefab)
        .Field("GameWinPrefab", &ParticleController::GameWinPrefab)
        .Field("PlayerGrounded", &ParticleController::PlayerGrounded)
        .Field("SnowReference", &ParticleController::SnowReference)
        .Field("KeysPrefab", &ParticleController::KeysPrefab)
        .Field("PlayerGrowPrefab", &ParticleController::PlayerGrowPrefab)
        .Field("PlayerGrowTextPrefab", &ParticleController::PlayerGrowTextPrefab)
        .Field("PlayerDoubleGrowPrefab", &ParticleController::PlayerDoubleGrowPrefab)
        .Field("PlayerDoubleGrowTextPrefab", &ParticleController::PlayerDoubleGrowTextPrefab)
        .Field("RemoveCubesFromPlayerPrefab", &ParticleController::RemoveCubesFromPlayerPrefab)
        .Field("PlayerMaxGrowPrefab", &ParticleController::PlayerMaxGrowPrefab)
        .Field("PlayerMaxGrowTextPrefab", &ParticleController::PlayerMaxGrowTextPrefab)
        .Field("PlayerEnergyPrefab", &ParticleController::PlayerEnergyPrefab)
        .Field("MagnetPrefab", &ParticleController::MagnetPrefab)
        .Field("MagneticsWavePrefab", &ParticleController::MagneticsWavePrefab)
        .Field("MagneticWaveDestroyWhenStop", &ParticleController::MagneticWaveDestroyWhenStop)
        .Field("FailureChestPrefab", &ParticleController::FailureChestPrefab)
        .Field("WinChestPrefab", &ParticleController::WinChestPrefab)
        .Field("FinishConfettyPrefab", &ParticleController::FinishConfettyPrefab)
        .Field("FinishFireworkPrefab", &ParticleController::FinishFireworkPrefab);
}

void ParticleController::Start()
{
    // Record trims before it appends, so the size stays within this capacity and later recording
    // never reallocates.
    _history.reserve(HISTORY_LIMIT);
    // The one-shots of a level's steady stretch, as many as can be alive at once there: built one a frame while
    // the main screen waits, so that play itself builds none.
    EffectPool& pool = Pool();
    // Pairs a template with the number of copies to reserve, 34 in all if every template is set.
    // Pointers avoid copying the strings. One-shots not listed, such as GameWinPrefab, still come
    // from the pool when requested.
    const std::pair<const std::string*, size_t> warm[] = {
        {&CoinsParticleSmallPrefab, 8}, {&CoinsParticleBigPrefab, 8}, {&PlayerGrowPrefab, 3},
        {&PlayerGrowTextPrefab, 3},     {&PlayerDoubleGrowPrefab, 2}, {&PlayerDoubleGrowTextPrefab, 2},
        {&KeysPrefab, 2},               {&MagnetPrefab, 2},           {&GateSmashPrefab, 2},
        {&PlayerGrounded, 2},
    };
    for (const auto& [effect, count] : warm)
    {
        if (!effect->empty())
        {
            pool.Reserve(*effect, count);
        }
    }
}

// Adds the pool to this controller's own object whenever the handle is empty, so an effect may be
// requested before Start.
EffectPool& ParticleController::Pool()
{
    if (!_pool)
    {
        _pool = GetGameObject().AddComponent<EffectPool>();
    }
    return *_pool;
}

// Keeps the view and not the characters, so the text passed in must outlive the history.
void ParticleController::Record(std::string_view what)
{
    if (_history.size() >= HISTORY_LIMIT)
    {
        // With 256 entries the oldest 128 go and the new one becomes the 129th. Dropping half at
        // once means the remaining entries are shifted once in 128 calls, not on every call at the
        // limit.
        _history.erase(_history.begin(), _history.begin() + HISTORY_LIMIT / 2);
    }
    _history.push_back(what);
}

Engine::GameObject* ParticleController::SpawnAt(const std::string& effect, Engine::Vec3 position)
{
    if (effect.empty())
    {
        return nullptr;
    }
    Engine::GameObject* copy = Pool().Spawn(effect, nullptr);
    if (copy)
    {
        // Position and rotation are both overwritten, so the template's own rotation has no effect
        // here. Scale is left as it is.
        copy->GetTransform().SetPositionAndRotation(position, Engine::QuatIdentity());
    }
    return copy;
}

// A null parent means no effect, not one at the scene root, so callers can pass the result of a
// failed lookup straight in. Pass oneShot as false for a copy that will be destroyed or switched
// by hand, which keeps it out of the pool.
Engine::GameObject* ParticleController::SpawnUnder(const std::string& effect, Engine::GameObject* parent, bool oneShot)
{
    if (effect.empty() || !parent)
    {
        return nullptr;
    }
    return oneShot ? Pool().Spawn(effect, parent) : Engine::Instantiate(effect, parent);
}

// Searches scenes and their roots in order and returns the first match. Nothing is cached: each
// call walks the trees again, and walks them completely when there is no player.
Engine::GameObject* ParticleController::TaggedPlayer() const
{
    for (const auto& scene : GetRuntime().Scenes())
    {
        for (size_t i = 0; i < scene->RootCount(); ++i)
        {
            if (Engine::GameObject* found = FindTagged(scene->Root(i), "Player"))
            {
                return found;
            }
        }
    }
    return nullptr;
}

// The burst stays where the player was at this moment, whereas the keys effect is parented to the
// player.
void ParticleController::PlayCoinsCollectedOnPlayer(bool bigCoin)
{
    Record(bigCoin ? "CoinsCollected big" : "CoinsCollected");
    if (Engine::GameObject* player = TaggedPlayer())
    {
        SpawnAt(bigCoin ? CoinsParticleBigPrefab : CoinsParticleSmallPrefab, player->GetTransform().Position());
    }
}

void ParticleController::PlayKeysCollectedOnPlayer()
{
    Record("KeysCollected");
    SpawnUnder(KeysPrefab, TaggedPlayer());
}

void ParticleController::PlaySkinUnlocked()
{
    Record("SkinUnlocked");
    if (const SkinsController* skins = SkinsController::Instance())
    {
        SpawnUnder(SkinUnlockedPrefab, skins->GetGarageRoot());
    }
}

void ParticleController::PlayGateSmash()
{
    Record("GateSmash");
    if (Engine::GameObject* player = TaggedPlayer())
    {
        SpawnAt(GateSmashPrefab, player->GetTransform().Position());
    }
}

void ParticleController::PlayWinEffect()
{
    Record("WinEffect");
    Engine::GameObject* player = TaggedPlayer();
    Engine::GameObject* effect = player ? SpawnAt(GameWinPrefab, player->GetTransform().Position()) : nullptr;
    const GameManager* game = GameManager::Instance();
    if (effect && game && game->CurrentLevelGO)
    {
        // Attached only after being placed at the player's position. Without a current level it
        // stays a root object.
        effect->SetParent(game->CurrentLevelGO.Get(), true);
    }
}

void ParticleController::PlayPlayerGrounded()
{
    Record("PlayerGrounded");
    const GameManager* game = GameManager::Instance();
    SpawnUnder(PlayerGrounded, game ? game->PlayerRoot.Get() : nullptr);
}

void ParticleController::PlayMagnetCollectedOnPlayer()
{
    Record("MagnetCollected");
    Ball::PlayerController* player = Player();
    SpawnUnder(MagnetPrefab, player ? &player->GetGameObject() : nullptr);
}

// Keeps one wave and reuses it: the first start builds it and later starts replay it. Stop
// destroys or merely silences it, depending on MagneticWaveDestroyWhenStop. With no template set
// it returns before recording, so the history shows nothing.
void ParticleController::PlayMagneticsWaveOnPlayer(bool stop)
{
    if (MagneticsWavePrefab.empty())
    {
        return;
    }
    Record(stop ? "MagneticsWave stop" : "MagneticsWave");
    Engine::GameObject* wave = _magneticsWaveInstance.Get();
    if (!stop)
    {
        if (wave)
        {
            RestartParticles(*wave);
        }
        else
        {
            const GameManager* game = GameManager::Instance();
            // If there is no player root the handle stays empty, and the next start tries to build
            // the wave again.
            _magneticsWaveInstance =
                SpawnUnder(MagneticsWavePrefab, game ? game->PlayerRoot.Get() : nullptr, false);
        }
        return;
    }
    if (!wave)
    {
        return;
    }
    if (MagneticWaveDestroyWhenStop)
    {
        GetRuntime().Destroy(wave);
        // Emptied at once so that the next start builds a new wave and does not replay one already
        // handed over for destruction.
        _magneticsWaveInstance.Reset();
    }
    else
    {
        StopParticles(*wave);
    }
}

// Any missing link from manager to level to chest gives a null parent, and then nothing is
// spawned.
void ParticleController::PlayWinChest()
{
    Record("WinChest");
    const GameManager* game = GameManager::Instance();
    const LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    Ball::ChestComponent* chest = level ? level->Chest.Get() : nullptr;
    SpawnUnder(WinChestPrefab, chest ? &chest->GetGameObject() : nullptr);
}

void ParticleController::PlayFailureChest()
{
    Record("FailureChest");
    const GameManager* game = GameManager::Instance();
    const LevelController* level = game ? game->CurrentLevelController.Get() : nullptr;
    Ball::ChestComponent* chest = level ? level->Chest.Get() : nullptr;
    SpawnUnder(FailureChestPrefab, chest ? &chest->GetGameObject() : nullptr);
}

void ParticleController::PlayPlayerGrow(bool doubleGrow)
{
    Record(doubleGrow ? "PlayerGrow double" : "PlayerGrow");
    if (Ball::PlayerController* player = Player())
    {
        SpawnAt(doubleGrow ? PlayerDoubleGrowPrefab : PlayerGrowPrefab, player->GetTransform().Position());
    }
    // The grow texts rise from one spot: with the other kind's text still showing there, this one goes above it
    // ("x2!" drawn over "+ SIZE" would read as neither). The same text again simply shows again.
    const std::string& text = doubleGrow ? PlayerDoubleGrowTextPrefab : PlayerGrowTextPrefab;
    const Engine::GameObject* previous = _growText.Get();
    // The handle may still point at a text that has finished, so only one that is active and not
    // being destroyed counts as showing.
    const bool other = previous && previous->ActiveInHierarchy() && !previous->IsDestroyMarked() && _growTextKind != text;
    Engine::GameObject* shown = SpawnAt(text, Engine::Vec3(0.0f));
    if (shown && other)
    {
        Engine::Transform& at = shown->GetTransform();
        // Measured from where the previous text is now, not from the origin. If the texts have not
        // moved, a grow text at height 0 puts a double one at 0.7, and another grow text after
        // that goes to 1.4.
        at.SetPosition(previous->GetTransform().Position() + Engine::Vec3(0.0f, GROW_TEXT_STACK, 0.0f));
    }
    // Stored even when null, in which case the next text starts from the origin.
    _growText = shown;
    _growTextKind = text;
}

// The text appears at the world origin even without a player; the burst and the energy effect need
// one. The energy effect lasts until RemoveEnergyEffect destroys it through the handle kept here.
void ParticleController::PlayMaxGrow()
{
    Record("MaxGrow");
    Ball::PlayerController* player = Player();
    if (player)
    {
        SpawnAt(PlayerMaxGrowPrefab, player->GetTransform().Position());
    }
    SpawnAt(PlayerMaxGrowTextPrefab, Engine::Vec3(0.0f));
    if (player)
    {
        CurrentEnergyEffect = SpawnUnder(PlayerEnergyPrefab, player->GetRootForEnergyVFX(), false);
    }
}

void ParticleController::RemoveEnergyEffect()
{
    Record("RemoveEnergyEffect");
    if (Engine::GameObject* effect = CurrentEnergyEffect.Get())
    {
        GetRuntime().Destroy(effect);
    }
    CurrentEnergyEffect.Reset();
}

// Returns a new, unpooled copy that is not remembered here, so ending it is up to the caller. The
// result is nullptr when there is no mover or no template.
Engine::GameObject* ParticleController::PlayRemoveCubes()
{
    Record("RemoveCubes");
    Ball::NewMover* mover = Ball::NewMover::Instance();
    return SpawnUnder(RemoveCubesFromPlayerPrefab, mover ? &mover->GetGameObject() : nullptr, false);
}

void ParticleController::PlayConfettyOneShot()
{
    Record("Confetty");
    Ball::PlayerController* player = Player();
    if (Engine::GameObject* confetti = player ? SpawnAt(FinishConfettyPrefab, player->GetTransform().Position()) : nullptr)
    {
        confetti->GetTransform().SetLocalScale(Engine::Vec3(3.0f));
        _finishConfetty = confetti;
    }
}

// Built on the first request to show it, then only switched on and off, so hiding keeps the object
// for next time. Hiding before it was ever shown just adds to the history.
void ParticleController::PlayFirework(bool play)
{
    Record(play ? "Firework on" : "Firework off");
    if (!play)
    {
        if (Engine::GameObject* firework = Firework.Get())
        {
            firework->SetActive(false);
        }
        return;
    }
    if (!Firework)
    {
        Ball::NewMover* mover = Ball::NewMover::Instance();
        Engine::GameObject* parent = mover ? mover->GetGameObject().Parent() : nullptr;
        if (FinishFireworkPrefab.empty())
        {
            return;
        }
        // Placed beside the mover, under the same parent. SpawnUnder would refuse a null parent,
        // so without one the firework is instantiated directly as a root object.
        Firework = parent ? SpawnUnder(FinishFireworkPrefab, parent, false) : Engine::Instantiate(FinishFireworkPrefab);
    }
    if (Engine::GameObject* firework = Firework.Get())
    {
        firework->SetActive(true);
    }
}

void ParticleController::ShowHideSnow(bool show)
{
    // Remembered even when no snow object is set, so SnowShown reports the last request and not
    // the object's state. This switch is not recorded in the history.
    _snow = show;
    if (Engine::GameObject* snow = SnowReference.Get())
    {
        snow->SetActive(show);
    }
}

} // namespace Brindlemoss::Casual::SDK
