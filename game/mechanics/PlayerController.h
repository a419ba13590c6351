#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

#include "game/core/GameTypes.h"

#include <vector>

namespace Engine
{
class Animator;
class Collider;
class Transform;
class Rigidbody;
class SphereCollider;
class MeshRenderer;
class Joystick;
class RotationConstraint;
} // namespace Engine

namespace Brindlemoss::Casual::Ball
{

class AttractionController;

// The ball: its physics set-up, forward force and turn, bouncing, the reset between levels, and the cubes it
// collects (through its AttractionController). Its object is a child of the player root, which steers it sideways.
class PlayerController : public Engine::Component
{
    ENGINE_COMPONENT("PlayerController")
public:
    static constexpr float CUBES_VIBRO_DEACTIVATE_TIME_OFFSET = 0.04f;
    static constexpr float BALL_SCALE = 0.6f;
    static constexpr const char* BOUNCE_STATE = "PlayerBounce";
    // Length of one bounce of the ball's animation at its own speed.
    static constexpr float BOUNCE_SECONDS = 0.5f;
    static constexpr const char* MOVE_TO_CHEST_STATE = "BallMoveToChest";
    // The ball's layer in the gambling run, and that of the cubes it sheds there.
    static constexpr int GAMBLING_LAYER = 11;
    static constexpr int SHED_CUBE_LAYER = 12;
    // The gambling run's reward zones (triggers that only the ball sets off), which shed cubes pass through.
    static constexpr int GAMBLING_ZONE_LAYER = 13;
    static constexpr float CHEST_WIN_DELAY_SECONDS = 1.0f;
    // How far below the track's surface the ball must be to have left it for good: the ground is half a unit
    // thick and nothing on a track lies lower.
    static constexpr float FALLEN_BELOW_TRACK = 3.0f;
    static constexpr float GAMBLING_COINS_DELAY_SECONDS = 1.0f;
    static constexpr float GAMBLING_COINS_STEP_SECONDS = 0.05f;

    static void Reflect(Engine::TypeBuilder<PlayerController>& t);

    // Tunables.
    float ForwardSpeed = 100.0f;
    float AngularSpeedRotation = 2.0f;
    float FinishSpeed = 100.0f;
    Engine::Handle<AttractionController> Attraction;
    Engine::Handle<Engine::Animator> PlayerAnimator;
    Engine::Handle<Engine::RotationConstraint> _RotationConstraint;
    Engine::Handle<Engine::Joystick> _joystick;
    Engine::Handle<Engine::Rigidbody> body;

    // Run state.
    bool Jumping = false;
    bool NeedStopJumping = false;
    bool finishChestRunning = false;
    // The level was lost because the ball fell off the track; cleared when the ball is put back at the start.
    bool FellOffTrack = false;
    float _defaultPlayerAnimatorSpeed = 1.0f;
    bool ScaleBoostActivated = false;
    bool ForceDecreaseSize = false;
    float VibrationDeactivateTimer = 0.0f;
    Casual::SDK::GamblingRewardsEnum CurrentGamblingReward = Casual::SDK::GamblingRewardsEnum::Tier0;
    bool GamblingStarted = false;
    // The win effect of the gambling zone entered last.
    Engine::Handle<Engine::GameObject> GamblingWinEffect;

    // Revive checkpoints.
    bool ReviveActive = false;
    bool SpecialReviveActive = false;
    float RevivePointTime = 0.0f;
    float SpecialRevivePointTime = 0.0f;
    int CubesSaved = 0;

    // Movement and physics.
    void StartJumping();
    void StopJumping();
    void ContinueJumping();
    void ForceStopJumping();
    void FreazePlayer(bool freaze);
    void FinishMovement();
    void ResetPlayer();
    void LevelCompleted(bool isFailed);
    Engine::GameObject* GetRootForEnergyVFX() const;

    // Cubes and size.
    void AttachCollectible(Engine::GameObject* go);
    void DetachCollectible(Engine::GameObject* go, bool reactivate);
    void RemoveAllCollectibles(bool explode, bool obstacle);
    void ScalePlayerSize(float ScaleFactor);
    void ActivateScaleBoost(float targetScale);
    int GetCollectiblesCount() const;
    int GetRealCollectiblesCount() const;

    // The gate and the two finishes behind it.
    void GateWasReached();
    // The chest finish of a bonus level: the track stops and the ball's animation carries it into the chest.
    Engine::Routine GateWasReachedRoutine();
    void ChestFillingDone();
    // Opens the chest, then wins the level `delay` seconds later.
    Engine::Routine ChestWinRoutine(float delay);
    void ResetMoveToChest();
    // A gambling zone was entered: its tier becomes the reward; the first zone starts the shedding.
    void NewGamblingReward(Casual::SDK::GamblingRewardsEnum reward, Engine::GameObject* gamblingWinEffect);
    // false: the cubes are gone, the track starts slowing; true: the track stopped, the reward is paid, the level won.
    void GamblingFinished(bool lastPhase);

    // Checkpoints: a passed checkpoint is remembered until a revive uses it or a window clears it.
    void ActivateCheckpoint(float normalizedTime, bool isSpecial);
    void CheckpointUsed(bool usedSuccess, bool completed);
    void SpecialCheckpointUsed();

    // Magnets: a pickup's timed attraction, the permanent one the mechanics manager allows, and the pull.
    bool _boosterMagneticsIsActive = false;
    bool _alwaysMagneticsIsActive = false;
    float _magneticsTimer = 0.0f;
    float _currentMagneticsSpeed = 0.0f;
    float _currentMagneticsRadius = 0.0f;
    float _currentMagneticsTime = 0.0f;
    static constexpr int COLLECTIBLE_LAYER = 9;

    void MagneticsActivate(float magneticsSpeed, float magneticsRadius, float magneticsTime);
    void ActivateAlwaysMagnetics();
    void DoMagneticsIfActive();
    void ResetMagnetics();
    // The colliders within reach, in a list kept from step to step (valid until the next call).
    const std::vector<Engine::Collider*>& GetCollidersForMagnetics();
    std::vector<Engine::Collider*> _collidersForMagnetics;
    static constexpr size_t MAGNETICS_RESERVED = 256;
    static void MagneticsActionForCollider(Engine::Transform& current, const Engine::Transform& target, float step);
    void MagneticsStarted();
    void MagneticsFinished();

    // The chapter end: the cubes leave the ball in groups for the removal copter.
    Engine::Handle<Engine::GameObject> CurrentDestroyCopter;
    std::vector<Engine::Handle<Engine::GameObject>> CubesMovingToCopter;
    float CubeActivationTimer = 0.0f;
    bool RemovingCubesActive = false;

    void ResetPlayerBetweenChapters();
    Engine::Routine DelayedCubesReset();
    static void MoveCubeToCopter(Engine::Transform& current, Engine::Vec3 target, float step);

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    // Moves the player root's size pulse onto the ball as the chest finish starts (same size on screen).
    void CarryRootPulseOnBall();
    Engine::Rigidbody* Body();
    Engine::Animator* BallAnimator();
    Engine::GameObject* Root() const;
    void CubeBuzz();
    void Hop();
    // A ball that has dropped off or through the track reaches no gate or end trigger: it loses the level as an
    // end trigger would, so the level (and the built-in player) never waits for an end that cannot come.
    void LoseIfFallenOffTrack();
    int _chapterEndSerial = 0;
    void RemoveCubesStep(float dt);
    void SendCubeToCopter();
    void MoveCubesInFlight(float dt);
};

} // namespace Brindlemoss::Casual::Ball
