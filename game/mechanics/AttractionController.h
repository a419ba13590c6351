#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace Engine
{
class SphereCollider;
}

namespace Brindlemoss::Casual::Ball
{

// The cube holder under the ball: attached cubes become its children, count towards the level's target and
// grow the ball's collision sphere every few cubes. In the gambling run it sheds them again, a fixed number per
// removal interval, and lets the sphere shrink back to its default size.
class AttractionController : public Engine::Component
{
    ENGINE_COMPONENT("AttractionController")
public:
    static void Reflect(Engine::TypeBuilder<AttractionController>& t);

    int MaxCollectiblesCountOnSphere = 500;
    static constexpr int MAX_RESERVED_CUBES = 4096;
    int ScaleRadiusEveryCollectible = 5;
    float RadiusScalingAppendix = 0.0025f;
    float ExplosionForce = 5.0f;
    float ExplosionRadius = 5.0f;
    float ExplosionUpwardForce = 1.0f;
    Engine::Handle<Engine::SphereCollider> ParentSphere;

    int CurrentCollectible = 0;
    std::vector<Engine::Handle<Engine::GameObject>> CollectiblesRbs; // oldest first
    float DefaultParentSphereRaduis = -1.0f;
    int PresetedCubes = 0;
    bool SizeDecreasing = false;
    bool GamblingStarted = false;
    float CubesForRemoveCounter = 0.0f; // seconds between removals in the gambling run
    float RemoveTimer = 0.0f;           // seconds

    int GetMaxCollectiblesCount() const { return MaxCollectiblesCountOnSphere; }

    void AttachCollectible(Engine::GameObject* collectible);
    void RemoveAllCollectibles(bool explode, bool obstacle);
    void ResetRadiuses(bool clearQueue);
    void PresetCubesCount(int savedCubes);
    // Starts the gambling run's shedding: one removal every `frequency` seconds, and the sphere's shrink.
    void StartGambling(float frequency);

    // Cubes one removal takes after a frame of frameSeconds: 1, or several when the frame is longer than the interval
    // (the ratio rounded to the nearest integer, halves to the even one).
    static int CubesToShed(float frameSeconds, float intervalSeconds);

protected:
    void Start() override;
    void Update() override;

private:
    Engine::SphereCollider* Sphere();
    void ShedCubes(float dt);
    void ShrinkSphere(float dt);
};

} // namespace Brindlemoss::Casual::Ball
