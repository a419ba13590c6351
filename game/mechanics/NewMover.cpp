/*
 * Moves its own transform sideways by the first touch's horizontal delta, clamped between two
 * current limits. Update reads those limits and the enabledMovement flag, which ChangeLimits and
 * UnlockMovement alter. ResetMover, called by PlayerController::ResetPlayer, puts the object back
 * at the origin with its default limits.
 */
#include "game/mechanics/NewMover.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Input.h"
#include "game/core/GameManager.h"

namespace Brindlemoss::Casual::Ball
{

void NewMover::Reflect(Engine::TypeBuilder<NewMover>& t)
{
    t.Field("DefaultLeftX", &NewMover::DefaultLeftX)
        .Field("DefaultRightX", &NewMover::DefaultRightX)
        .Field("Sensitivity", &NewMover::Sensitivity)
        .Field("availableManageLockMovementInCode", &NewMover::availableManageLockMovementInCode)
        .Field("RootAnimator", &NewMover::RootAnimator);
}

void NewMover::OnAwake()
{
    ResetLimits();
}

void NewMover::Update()
{
    const SDK::GameManager* game = SDK::GameManager::Instance();
    if ((game && game->GameOver) || !enabledMovement)
    {
        return;
    }
    const Engine::Input& input = GetRuntime().GetInput();
    if (input.TouchCount() == 0)
    {
        return;
    }
    const Engine::Touch& touch = input.GetTouch(0);
    if (touch.Phase != Engine::TouchPhase::Moved)
    {
        return;
    }
    Engine::Transform& transform = GetTransform();
    const Engine::Vec3 position = transform.Position();
    // With Sensitivity at 0.005, a delta of 100 adds 0.5: from x = 0.5 that gives 1.0, which the
    // default right limit cuts to 0.85.
    float x = position.x + touch.DeltaPosition.x * Sensitivity;
    if (x < CurrentLeftLimit)
    {
        x = CurrentLeftLimit;
    }
    else if (x > CurrentRightLimit)
    {
        x = CurrentRightLimit;
    }
    transform.SetPosition({x, position.y, position.z});
}

void NewMover::UnlockMovement(bool unlock)
{
    // Without this flag the call is ignored, and ResetMover leaves enabledMovement as it stands
    // too.
    if (availableManageLockMovementInCode)
    {
        enabledMovement = unlock;
    }
}

void NewMover::ResetMover()
{
    if (Engine::Animator* animator = RootAnimator.Get())
    {
        animator->SetEnabled(false);
    }
    GetTransform().SetPosition(Engine::Vec3(0.0f));
    if (availableManageLockMovementInCode)
    {
        enabledMovement = true;
    }
    ResetLimits();
}

void NewMover::ChangeLimits(float newLeftLimit, float newRightLimit)
{
    // Nothing moves here: an object now outside the new limits stays put until Update next handles
    // a Moved touch.
    CurrentLeftLimit = newLeftLimit;
    CurrentRightLimit = newRightLimit;
}

void NewMover::ResetLimits()
{
    CurrentLeftLimit = DefaultLeftX;
    CurrentRightLimit = DefaultRightX;
}

} // namespace Brindlemoss::Casual::Ball
