#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{

// A finish zone of a level; its grandparent object is the part of the level it belongs to. The zone clears itself
// away (HideData) as the ball passes its hide trigger.
class FinishZoneController : public Engine::Component
{
    ENGINE_COMPONENT("FinishZoneController")
public:
    static constexpr const char* IDLE_STATE = "FinishZoneIdle";
    static constexpr const char* UNLOCK_STATE = "FinishZoneUnlock";
    static constexpr const char* DELETE_UNLOCK_STATE = "FinishZoneDeleteUnlock";
    static constexpr const char* DELETE_LOCK_STATE = "FinishZoneDeleteLock";

    Engine::Handle<Engine::Animator> ZoneAnimator;

    static void Reflect(Engine::TypeBuilder<FinishZoneController>& t);
    // Plays the delete state that matches the zone's state (unlocked or idle); any other state is left alone.
    void HideData();
};

// The volume that hides its finish zone when the ball enters it.
class FinishZoneHideTrigger : public Engine::Component
{
    ENGINE_COMPONENT("FinishZoneHideTrigger")
public:
    Engine::Handle<FinishZoneController> Controller;

    static void Reflect(Engine::TypeBuilder<FinishZoneHideTrigger>& t);
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
