#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

#include <string>
#include <vector>

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{

// A copter parked on the track. The ball passing its trigger launches it along one of its animated paths; from
// then on it flies with the player, and while its path says so it drops fresh cubes onto the moving track.
// Its object's parent is the copter assembly, which also holds the trigger.
class CopterController : public Engine::Component
{
    ENGINE_COMPONENT("CopterController")
public:
    static void Reflect(Engine::TypeBuilder<CopterController>& t);

    Engine::Handle<Engine::Animator> CopterAnimator;
    std::string CubeForSpawn;
    Engine::Handle<Engine::GameObject> PositionForSpawn;
    bool RandomPath = true;
    int SpecifiedPath = 0;
    std::vector<std::string> PathesStateNames;
    std::vector<std::string> PathesExcludedFromRandom;
    float DelayBetweenCubeSpawns = 0.1f;
    float DestroyDelay = 0.7f;

    // Run state.
    bool SpawnStarted = false;
    float CurrentTimer = 0.0f;
    Engine::Handle<Engine::GameObject> parentForCubes;
    float delayBetweenCubeSpawnsCorrected = 0.1f;

    void LaunchCopter();
    void StartSpawn();
    void PauseSpawn();
    void StopSpawn();

    // The paths a random launch picks from: the listed names not excluded, each once, in list order.
    std::vector<std::string> RandomCandidates() const;
    // The path the next launch would take, or empty when the copter has none (a content fault).
    std::string ChoosePath() const;
    // Cubes built with the level, before the copter flies, so that a drop in play builds none; more than this
    // are built as they drop.
    static constexpr size_t PREBUILT_CUBES = 32;
    size_t PrebuiltCubesLeft() const;

protected:
    void Start() override;
    void Update() override;

private:
    Engine::GameObject* Assembly() const;
    // The next prebuilt cube taken out of its holder as a top-level object, or a new one; nullptr when the
    // template cannot be built.
    Engine::GameObject* NextCube();

    bool _launched = false;
    Engine::Handle<Engine::GameObject> _prebuilt; // inactive holder of the cubes still to drop
};

// The trigger across the track that launches its copter each time the ball enters it.
class CopterTrigger : public Engine::Component
{
    ENGINE_COMPONENT("CopterTrigger")
public:
    static void Reflect(Engine::TypeBuilder<CopterTrigger>& t);

    Engine::Handle<CopterController> Controller;

    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
