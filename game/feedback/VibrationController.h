#pragma once

#include <string>
#include <vector>

#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

// Haptic feedback. Every pulse that passes the vibration switch is recorded (kind and time).
class VibrationController : public GenericMBSingletone<VibrationController>
{
    ENGINE_COMPONENT("VibrationController")
public:
    struct Pulse
    {
        std::string Kind;
        double Time;
    };

    float CubesVibrationFrequency = 0.1f;

    static void Reflect(Engine::TypeBuilder<VibrationController>& t);

    void CubesVibration(bool activate);
    void CopterVibration(bool activate, bool forced);
    void VibrateFailure();
    void VibrateCollect();
    void VibrateGrow();
    void VibrateDestructibleHit();
    void VibrateLevelEnd();
    void VibrateWinLose(bool win);

    bool CubesBuzzActive() const { return _cubes; }
    const std::vector<Pulse>& Pulses() const { return _pulses; }

private:
    void Play(const char* kind);

    bool _cubes = false;
    bool _copter = false;
    std::vector<Pulse> _pulses;
};

} // namespace Brindlemoss::Casual::SDK
