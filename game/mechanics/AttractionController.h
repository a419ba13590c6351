#pragma once

#include <deque>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class SphereCollider;
}

namespace Brindlemoss::Casual::Ball
{

// The cube holder under the ball: attached cubes become its children, count towards the level's target and
// grow the ball's collision sphere every few cubes.
class AttractionController : public Engine::Component
{
    ENGINE_COMPONENT("AttractionController")
public:
    static void Reflect(Engine::TypeBuilder<AttractionController>& t);

    int MaxCollectiblesCountOnSphere = 500;
    int ScaleRadiusEveryCollectible = 5;
    float RadiusScalingAppendix = 0.0025f;
    float ExplosionForce = 5.0f;
    float ExplosionRadius = 5.0f;
    float ExplosionUpwardForce = 1.0f;
    Engine::Handle<Engine::SphereCollider> ParentSphere;

    int CurrentCollectible = 0;
    std::deque<Engine::Handle<Engine::GameObject>> CollectiblesRbs;
    float DefaultParentSphereRaduis = -1.0f;
    int PresetedCubes = 0;
    bool SizeDecreasing = false;
    bool GamblingStarted = false;
    int CubesForRemoveCounter = 0;
    float RemoveTimer = 0.0f;

    int GetMaxCollectiblesCount() const { return MaxCollectiblesCountOnSphere; }

    void AttachCollectible(Engine::GameObject* collectible);
    void RemoveAllCollectibles(bool explode, bool obstacle);
    void ResetRadiuses(bool clearQueue);
    void PresetCubesCount(int savedCubes);

protected:
    void Start() override;

private:
    Engine::SphereCollider* Sphere();
};

} // namespace Brindlemoss::Casual::Ball
