/*
 * Declares the singleton that steers the player root, keeping the tunable default limits apart
 * from the ones in force, so that callers can change the range and a reset can restore it.
 */
#pragma once

#include "game/core/GenericMBSingletone.h"

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{

// On the player root: follows the first finger sideways within the current limits.
class NewMover : public Casual::SDK::GenericMBSingletone<NewMover>
{
    ENGINE_COMPONENT("NewMover")
public:
    static void Reflect(Engine::TypeBuilder<NewMover>& t);

    float DefaultLeftX = -0.85f;
    float DefaultRightX = 0.85f;
    float Sensitivity = 0.005f;
    bool availableManageLockMovementInCode = false;
    Engine::Handle<Engine::Animator> RootAnimator;
    // OnAwake overwrites both current limits with the defaults, so these initial values do not
    // outlast waking.
    float CurrentLeftLimit = -0.85f;
    float CurrentRightLimit = 0.85f;
    bool enabledMovement = true;

    void UnlockMovement(bool unlock);
    void ResetMover();
    void ChangeLimits(float newLeftLimit, float newRightLimit);
    void ResetLimits();

protected:
    void OnAwake() override;
    void Update() override;
};

} // namespace Brindlemoss::Casual::Ball
