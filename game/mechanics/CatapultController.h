#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace Engine
{
class Animator;
class MeshRenderer;
} // namespace Engine

namespace Brindlemoss::Casual::Ball
{

class CollectibleItemTrigger;

// A catapult stretch. The ball rolling onto it stops the track and freezes the ball; the catapult throws, the
// scene climbs, and a sky track streams towards the ball. At the sky track's end the scene comes down again,
// the ball lands and, after a pause, the level resumes. Its object's parent is the whole catapult assembly.
class CatapultController : public Engine::Component
{
    ENGINE_COMPONENT("CatapultController")
public:
    static constexpr const char* PUSH_STATE = "CatapultPush";
    static constexpr const char* SCENE_UP_STATE = "CatapultUp";
    static constexpr const char* SCENE_DOWN_STATE = "CatapultDown";
    static constexpr float CREEP_SPEED = 0.03f;

    static void Reflect(Engine::TypeBuilder<CatapultController>& t);

    Engine::Handle<Engine::MeshRenderer> meshRenderer;
    Engine::Handle<Engine::GameObject> fxObject;
    std::string catapultLevelPrefab;
    float catapultLevelMoveSpeed = 20.0f;
    Engine::Handle<Engine::Animator> animator;
    float delayForLaunchToSky = 0.1f;

    // Run state.
    bool alreadyUsed = false;
    bool levelMovementActive = false;
    Engine::Handle<Engine::GameObject> catapultLevel;

    Engine::Routine Run();
    void Push_AnimationEvent();
    void StopLevelRotation();
    void SpawnCatapultLevel();
    void CatapultLevelFinishEnterTrigger();
    void DownAnimationFinished();
    Engine::Routine ResumeLevelRoutine();

    void OnTriggerEnter(Engine::Collider& other) override;

protected:
    void Start() override;
    void FixedUpdate() override;
};

// A ring on the sky track around a coin: it lights up when the ball passes through it with that coin taken.
class CatapultRingTrigger : public Engine::Component
{
    ENGINE_COMPONENT("CatapultRingTrigger")
public:
    static constexpr const char* ACTIVE_STATE = "CatapultRingActive";
    static constexpr const char* DEACTIVE_STATE = "CatapultRingDeactive";

    static void Reflect(Engine::TypeBuilder<CatapultRingTrigger>& t);

    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<CollectibleItemTrigger> currentCollectibleItemTrigger;
    bool alreadyUsed = false;

    void WasUsed(bool wasUsed);
    void OnTriggerEnter(Engine::Collider& other) override;
};

// The end of a sky track: tells the level's catapult that the flight is over.
class CatapultLevelFinishTrigger : public Engine::Component
{
    ENGINE_COMPONENT("CatapultLevelFinishTrigger")
public:
    static void Reflect(Engine::TypeBuilder<CatapultLevelFinishTrigger>& t);

    bool alreadyUsed = false;

    void OnTriggerEnter(Engine::Collider& other) override;
};

// On the scene root that climbs and comes down for the catapult: relays the end of the descent.
class SceneRootController : public Engine::Component
{
    ENGINE_COMPONENT("SceneRootController")
public:
    static void Reflect(Engine::TypeBuilder<SceneRootController>& t);

    void DownFinished_AnimationEvent();
};

} // namespace Brindlemoss::Casual::Ball
