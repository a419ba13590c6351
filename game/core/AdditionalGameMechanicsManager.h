#pragma once

#include <string>

#include "game/core/GenericMBSingletone.h"
#include "game/feedback/ShakeCameraController.h"
#include "game/feedback/VibrationController.h"

namespace Engine
{
class Animator;
}

namespace Brindlemoss::Casual::Ball
{
class CatapultController;
}

namespace Brindlemoss::Casual::SDK
{

enum class FinishType
{
    Auto = 0,
    TapAndHold = 1,
    Tap = 2,
};

// Settings of the optional track mechanics and the presentation moves they share: the ball's trail, the
// landing effect, the finish-explosion shake and the main camera's finish and gambling moves.
class AdditionalGameMechanicsManager : public GenericMBSingletone<AdditionalGameMechanicsManager>
{
    ENGINE_COMPONENT("AdditionalGameMechanicsManager")
public:
    static constexpr const char* SCENE_ROOT_IDLE_STATE = "SceneRootIdle";

    static void Reflect(Engine::TypeBuilder<AdditionalGameMechanicsManager>& t);

    Engine::Handle<Engine::Animator> SceneRootAnimator;
    Engine::Handle<Engine::Animator> MainCameraAnimator;
    bool CatapultMechanicEnabled = false;
    std::string CatapultBaseLevel;
    float CatapultResumeLevelDelay = 1.5f;
    std::string PlayerGroundedAfterCatapult;
    std::string TrailPrefab;
    Engine::HapticKind PlayerGroundedAfterCatapultVibration = Engine::HapticKind::HeavyImpact;
    Engine::DataAsset<ShakePreset> CatapultDownShake;
    Engine::DataAsset<ShakePreset> FinishExplosionShake;
    SDK::FinishType FinishType = SDK::FinishType::Auto;
    bool AlwaysMagnetEnabled = false;
    float AlwaysMagnetRadius = 0.0f;
    float AlwaysMagnetSpeed = 0.0f;
    Engine::Handle<Ball::CatapultController> Catapult;
    Engine::Handle<Engine::GameObject> trailFx;
    // The sky track of the flight now under way; a level that ends in flight leaves it until the next reset.
    Engine::Handle<Engine::GameObject> CatapultLevel;

    void PlayPlayerTrail(bool stop);
    void PlayPlayerGroundedAfterCatapult();
    void ShakeFinishExplosion();
    void MainCamPlayFinish(bool stop);
    void MainCamPlayGambling();
    void MainCamResetAnimation();
    // Clears what a catapult flight cut short by the level's end left behind: the sky track, the climbed scene
    // root and the trail.
    void ResetCatapultFlight();
};

} // namespace Brindlemoss::Casual::SDK

template <>
struct Engine::EnumNames<Brindlemoss::Casual::SDK::FinishType>
{
    using E = Brindlemoss::Casual::SDK::FinishType;
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, E> Values[] = {
        {"Auto", E::Auto}, {"TapAndHold", E::TapAndHold}, {"Tap", E::Tap}};
};
