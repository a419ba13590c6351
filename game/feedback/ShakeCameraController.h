#pragma once

#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

// Camera shake on the camera rig.
class ShakeCameraController : public GenericMBSingletone<ShakeCameraController>
{
    ENGINE_COMPONENT("ShakeCameraController")
public:
    void FailureShake() { ++_failureShakes; }
    void DeactivateLongShake() { _longShakeActive = false; }
    void ActivateLongShake() { _longShakeActive = true; }

    int FailureShakeCount() const { return _failureShakes; }
    bool LongShakeActive() const { return _longShakeActive; }

private:
    int _failureShakes = 0;
    bool _longShakeActive = false;
};

} // namespace Brindlemoss::Casual::SDK
