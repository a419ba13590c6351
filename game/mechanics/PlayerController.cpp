// PlayerController: the ball's physics, turn, bouncing and reset between levels.
#include "game/mechanics/PlayerController.h"

#include "engine/animation/Animator.h"
#include "engine/animation/RotationConstraint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Time.h"
#include "engine/ui/Joystick.h"

#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameStartHelper.h"
#include "game/core/LevelController.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/ShakeCameraController.h"
#include "game/feedback/VibrationController.h"
#include "game/mechanics/AttractionController.h"
#include "game/mechanics/NewMover.h"

#include <cstdio>

namespace Brindlemoss::Casual::Ball
{

using SDK::GameManager;

void PlayerController::Reflect(Engine::TypeBuilder<PlayerController>& t)
{
    t.Field("ForwardSpeed", &PlayerController::ForwardSpeed)
        .Field("AngularSpeedRotation", &PlayerController::AngularSpeedRotation)
        .Field("FinishSpeed", &PlayerController::FinishSpeed)
        .Field("Attraction", &PlayerController::Attraction)
        .Field("PlayerAnimator", &PlayerController::PlayerAnimator)
        .Field("_RotationConstraint", &PlayerController::_RotationConstraint)
        .Field("_joystick", &PlayerController::_joystick)
        .Field("body", &PlayerController::body)
        .Event("ContinueJumping", &PlayerController::ContinueJumping)
        .Event("FinishMovement", &PlayerController::FinishMovement);
}

Engine::Rigidbody* PlayerController::Body()
{
    if (!body)
    {
        body = GetGameObject().GetComponent<Engine::Rigidbody>();
    }
    return body.Get();
}

Engine::Animator* PlayerController::BallAnimator()
{
    if (!PlayerAnimator)
    {
        PlayerAnimator = GetGameObject().GetComponent<Engine::Animator>();
    }
    return PlayerAnimator.Get();
}

Engine::GameObject* PlayerController::Root() const
{
    const GameManager* game = GameManager::Instance();
    if (game && game->PlayerRoot)
    {
        return game->PlayerRoot.Get();
    }
    return GetGameObject().Parent();
}

Engine::GameObject* PlayerController::GetRootForEnergyVFX() const
{
    const Engine::RotationConstraint* constraint = _RotationConstraint.Get();
    return constraint ? &constraint->GetGameObject() : nullptr;
}

void PlayerController::Start()
{
    // The pull's list of cubes in reach, sized for a full formation so a pull never grows it.
    _collidersForMagnetics.reserve(MAGNETICS_RESERVED);
    // The cubes shed in the gambling run drop out of the ball's own sphere; were they to collide with it, they
    // would kick the ball about as they leave.
    Engine::Physics::IgnoreLayerCollision(GAMBLING_LAYER, SHED_CUBE_LAYER);
    // Nor do shed cubes meet the reward zones they pile up in: a trigger pushes nothing and the zones answer only
    // the ball, but every cube inside one would cost a contact test each step for as long as it has its body.
    Engine::Physics::IgnoreLayerCollision(GAMBLING_ZONE_LAYER, SHED_CUBE_LAYER);
    // The effects object keeps the player root's orientation however the ball rolls.
    if (Engine::RotationConstraint* constraint = _RotationConstraint.Get())
    {
        constraint->SetSources({Engine::ConstraintSource{Engine::Handle<Engine::GameObject>(Root()), 1.0f}});
        constraint->ConstraintActive = true;
        constraint->Apply();
    }
    if (Engine::Animator* animator = BallAnimator())
    {
        _defaultPlayerAnimatorSpeed = animator->Speed();
    }
}

void PlayerController::Update()
{
    const GameManager* game = GameManager::Instance();
    if (!game || game->GameOver)
    {
        return;
    }
    const float dt = Engine::Time::DeltaTime();
    // 1. The cube buzz runs one buzz period after the last cube.
    if (VibrationDeactivateTimer > 0.0f)
    {
        VibrationDeactivateTimer -= dt;
        if (VibrationDeactivateTimer <= 0.0f)
        {
            if (auto* vibration = SDK::VibrationController::Instance())
            {
                vibration->CubesVibration(false);
            }
        }
    }
    // 2. The size pulse of the player root shrinks back towards 1.
    Engine::GameObject* root = Root();
    if (!root || finishChestRunning)
    {
        return;
    }
    const float s = root->GetTransform().LocalScale().x;
    if (s > 1.0f)
    {
        ScaleBoostActivated = true;
        const float rate = ForceDecreaseSize ? game->SizeDecreaseSpeedAfterGate : game->SizeDecreaseSpeed;
        float next = s + (1.0f - s) * std::min(1.0f, rate * dt);
        if (next < 1.1f && ForceDecreaseSize)
        {
            ForceDecreaseSize = false;
            next = 1.0f;
        }
        root->GetTransform().SetLocalScale(Engine::Vec3(next));
    }
}

void PlayerController::FixedUpdate()
{
    const GameManager* game = GameManager::Instance();
    if (game && !game->GameOver)
    {
        Engine::Animator* animator = BallAnimator();
        if (animator && animator->Enabled() && !finishChestRunning && !Jumping)
        {
            animator->SetEnabled(false);
            GetTransform().SetLocalScale(Engine::Vec3(BALL_SCALE));
        }
        Engine::Rigidbody* rb = Body();
        if (!_joystick)
        {
            _joystick = GetRuntime().FindObjectOfType<Engine::Joystick>();
        }
        Engine::Joystick* joystick = _joystick.Get();
        if (joystick && GetRuntime().GetInput().PrimaryHeld() && joystick->Moved)
        {
            const float angle = joystick->Horizontal() > 0.0f ? -AngularSpeedRotation : AngularSpeedRotation;
            GetTransform().Rotate(Engine::VEC3_FORWARD, angle, Engine::Space::World);
            joystick->Moved = false;
        }
        if (rb)
        {
            rb->AddForce(ForwardSpeed * Engine::VEC3_FORWARD);
        }
        DoMagneticsIfActive();
        LoseIfFallenOffTrack();
    }
    // The chapter-end removal goes on even once the level is over.
    RemoveCubesStep(Engine::Time::FixedDeltaTime());
}

void PlayerController::LoseIfFallenOffTrack()
{
    const GameManager* game = GameManager::Instance();
    const Engine::GameObject* level = game ? game->CurrentLevelGO.Get() : nullptr;
    if (!game || !game->LevelStarted || !level)
    {
        return;
    }
    // The level's origin lies on the track's surface, also while the scene root carries it down for a catapult.
    const float below = level->GetTransform().Position().y - GetTransform().Position().y;
    if (below < FALLEN_BELOW_TRACK)
    {
        return;
    }
    char line[128];
    std::snprintf(line, sizeof line, "Level %d: the ball fell %.1f below the track; the level is lost",
                  game->CurrentLevel, static_cast<double>(below));
    Engine::Log::Warning(line);
    FellOffTrack = true;
    SDK::GameEndHelper::EndLevel(true);
}

// ---- Bouncing ----

void PlayerController::StartJumping()
{
    Jumping = true;
    Engine::Animator* animator = BallAnimator();
    if (!animator)
    {
        return;
    }
    const GameManager* game = GameManager::Instance();
    animator->SetSpeed(_defaultPlayerAnimatorSpeed * (game ? game->GetSpeedMultiplier() : 1.0f));
    // A switched-off animator keeps its state here, so the bounce that ended before it went off would still read
    // as current and never fire its end again: only a bounce that is playing now is kept.
    const bool playing = animator->Enabled();
    animator->SetEnabled(true);
    if (!playing || animator->CurrentStateName(0) != BOUNCE_STATE)
    {
        animator->Play(BOUNCE_STATE, 0, 0.0f);
        Hop();
    }
}

void PlayerController::Hop()
{
    // Each bounce throws the ball up off the track so that it comes down as the bounce ends: the squash of the
    // animation lands on the track, and the bounce reads as a jump.
    Engine::Rigidbody* rb = Body();
    Engine::Animator* animator = BallAnimator();
    if (!rb || !animator || rb->IsKinematic() || !rb->UseGravity())
    {
        return;
    }
    const float speed = std::max(animator->Speed(), 0.01f);
    const float airborne = BOUNCE_SECONDS / speed;
    const float up = -Engine::Physics::Gravity().y * airborne / 2.0f;
    Engine::Vec3 velocity = rb->Velocity();
    velocity.y = up;
    rb->SetVelocity(velocity);
}

void PlayerController::StopJumping()
{
    NeedStopJumping = true;
}

void PlayerController::ContinueJumping()
{
    const GameManager* game = GameManager::Instance();
    if (game && game->GameOver)
    {
        return;
    }
    if (NeedStopJumping)
    {
        NeedStopJumping = false;
        Jumping = false;
        return;
    }
    if (Engine::Animator* animator = BallAnimator())
    {
        animator->SetEnabled(true);
        animator->Play(BOUNCE_STATE, 0, 0.0f);
        Hop();
    }
}

void PlayerController::ForceStopJumping()
{
    Jumping = false;
    if (Engine::Animator* animator = BallAnimator())
    {
        animator->SetEnabled(false);
    }
}

void PlayerController::FreazePlayer(bool freaze)
{
    if (Engine::Rigidbody* rb = Body())
    {
        rb->SetUseGravity(!freaze);
        rb->SetIsKinematic(freaze);
    }
}

void PlayerController::FinishMovement()
{
    if (Engine::Rigidbody* rb = Body())
    {
        rb->SetConstraints(Engine::RigidbodyConstraints::None);
        rb->AddForce(FinishSpeed * Engine::VEC3_FORWARD);
    }
}

// ---- Reset and completion ----

void PlayerController::ResetPlayer()
{
    if (auto* shake = SDK::ShakeCameraController::Instance())
    {
        shake->DeactivateLongShake();
    }
    if (auto* mechanics = SDK::AdditionalGameMechanicsManager::Instance())
    {
        mechanics->MainCamResetAnimation();
        mechanics->ResetCatapultFlight();
    }
    GetTransform().SetPosition({0.0f, 0.2f, 0.0f});
    FellOffTrack = false;
    RemoveAllCollectibles(false, false);
    if (AttractionController* holder = Attraction.Get())
    {
        holder->ResetRadiuses(false);
    }
    if (auto* mesh = GetGameObject().GetComponent<Engine::MeshRenderer>())
    {
        mesh->SetEnabled(true);
    }
    if (auto* collider = GetGameObject().GetComponent<Engine::SphereCollider>())
    {
        collider->SetEnabled(true);
    }
    if (Engine::Rigidbody* rb = Body())
    {
        rb->SetConstraints(Engine::RigidbodyConstraints::FreezePositionX |
                           Engine::RigidbodyConstraints::FreezePositionZ);
        rb->SetVelocity(Engine::Vec3(0.0f));
        rb->SetAngularVelocity(Engine::Vec3(0.0f));
        rb->SetUseGravity(true);
        rb->SetIsKinematic(false);
    }
    if (Engine::Animator* animator = BallAnimator())
    {
        animator->SetEnabled(true);
        animator->SetTrigger("Reset");
    }
    if (auto* particles = SDK::ParticleController::Instance())
    {
        particles->PlayPlayerGrounded();
    }
    GetTransform().SetRotation(Engine::QuatIdentity());
    if (Engine::GameObject* root = Root())
    {
        root->GetTransform().SetLocalScale(Engine::Vec3(1.0f));
    }
    ScaleBoostActivated = false;
    NeedStopJumping = false;
    VibrationDeactivateTimer = 0.0f;
    if (NewMover* mover = NewMover::Instance())
    {
        mover->ResetMover();
    }
    // Placed again now that the root is back at the origin, so that a root left off-centre by the last level
    // does not leave the ball off its root for the next one.
    GetTransform().SetPosition({0.0f, 0.2f, 0.0f});
    const GameManager* game = GameManager::Instance();
    if (game && game->MagneticsMechanicEnabled)
    {
        ResetMagnetics();
    }
    ResetMoveToChest();
    ActivateAlwaysMagnetics();
    CurrentGamblingReward = SDK::GamblingRewardsEnum::Tier0;
    GamblingStarted = false;
    GetGameObject().SetLayer(0);
    if (auto* particles = SDK::ParticleController::Instance())
    {
        particles->PlayFirework(false);
    }
}

void PlayerController::LevelCompleted(bool /*isFailed*/)
{
    GetTransform().SetLocalScale(Engine::Vec3(BALL_SCALE));
    ResetMagnetics();
}

void PlayerController::ActivateCheckpoint(float normalizedTime, bool isSpecial)
{
    RevivePointTime = normalizedTime;
    ReviveActive = true;
    CubesSaved = Attraction ? Attraction->CurrentCollectible : 0;
    if (isSpecial)
    {
        SpecialRevivePointTime = normalizedTime;
        SpecialReviveActive = true;
    }
}

void PlayerController::CheckpointUsed(bool usedSuccess, bool completed)
{
    ReviveActive = false;
    if (usedSuccess && !completed && Attraction)
    {
        Attraction->PresetCubesCount(CubesSaved);
    }
}

void PlayerController::SpecialCheckpointUsed()
{
    SpecialReviveActive = false;
    if (Attraction)
    {
        Attraction->PresetCubesCount(0);
    }
}

} // namespace Brindlemoss::Casual::Ball
