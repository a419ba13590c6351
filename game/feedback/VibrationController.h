#pragma once

#include <string>
#include <vector>

#include "engine/platform/Haptics.h"
#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

// Haptic pulses for game events, and two periodic buzzes (cubes streaming onto the ball, cubes leaving for the
// copter). Every pulse passes the player's vibration switch.
class VibrationController : public GenericMBSingletone<VibrationController>
{
    ENGINE_COMPONENT("VibrationController")
public:
    using HapticKind = Engine::HapticKind;

    static void Reflect(Engine::TypeBuilder<VibrationController>& t);

    bool CubeCollectionVibration = true;
    HapticKind CubeCollectVibration = HapticKind::LightImpact;
    HapticKind CopterCollectCubesVibration = HapticKind::LightImpact;
    HapticKind ItemCollectVibration = HapticKind::MediumImpact;
    HapticKind GrowOnCubesVibration = HapticKind::MediumImpact;
    HapticKind ObstacleImpactVibration = HapticKind::Failure;
    HapticKind LevelSuccessVibration = HapticKind::Success;
    HapticKind LevelFailedVibration = HapticKind::Failure;
    HapticKind LevelEndVibration = HapticKind::HeavyImpact;
    HapticKind DestructibleObjectHit = HapticKind::MediumImpact;
    HapticKind SkinSelectorVibration = HapticKind::Selection;
    float CubesVibrationFrequency = 0.1f;
    float _CopterVibrationFrequency = 0.1f;
    HapticKind PixelArtDestroy = HapticKind::HeavyImpact;
    bool CubesVibroActive = false;
    float CubesTimer = 0.0f;
    bool CopterVibroActive = false;
    float CopterTimer = 0.0f;
    bool CopterDeactivationStarted = false;

    // A pulse that went out: the event it was for ("collect", "grow", "cube", ...) and when (scaled seconds).
    struct Pulse
    {
        std::string Kind;
        HapticKind Haptic;
        double Time;
    };

    // One pulse of the kind, unless vibration is switched off.
    void Vibrate(HapticKind type) { Play(type, "haptic"); }
    void VibrateCollect() { Play(ItemCollectVibration, "collect"); }
    void VibrateGrow();
    void VibrateFailure() { Play(ObstacleImpactVibration, "failure"); }
    void VibrateSkinSelector() { Play(SkinSelectorVibration, "skin_selector"); }
    void VibrateLevelEnd() { Play(LevelEndVibration, "level_end"); }
    void VibrateWinLose(bool win) { Play(win ? LevelSuccessVibration : LevelFailedVibration, win ? "win" : "lose"); }
    void VibrateDestructibleHit() { Play(DestructibleObjectHit, "destructible"); }
    void VibrateCubeCollect() { Play(CubeCollectVibration, "cube"); }
    void CubesPixelArtDestroyVibration() { Play(PixelArtDestroy, "pixel_art"); }
    void CubesVibration(bool activate);
    void CopterVibration(bool activate, bool forced);

    bool CubesBuzzActive() const { return CubesVibroActive; }
    // The pulses that went out since the scene started (the newest few hundred).
    const std::vector<Pulse>& Pulses() const { return _pulses; }

protected:
    void Start() override;
    void Update() override;

private:
    static constexpr size_t PULSE_LIMIT = 512;

    void Play(HapticKind type, const char* what);
    Engine::Routine DelayedCopterVibroDeactiavation();

    std::vector<Pulse> _pulses;
};

} // namespace Brindlemoss::Casual::SDK

template <>
struct Engine::EnumNames<Engine::HapticKind>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Engine::HapticKind> Values[] = {
        {"Selection", Engine::HapticKind::Selection},       {"Success", Engine::HapticKind::Success},
        {"Warning", Engine::HapticKind::Warning},           {"Failure", Engine::HapticKind::Failure},
        {"LightImpact", Engine::HapticKind::LightImpact},   {"MediumImpact", Engine::HapticKind::MediumImpact},
        {"HeavyImpact", Engine::HapticKind::HeavyImpact},   {"None", Engine::HapticKind::None}};
};
