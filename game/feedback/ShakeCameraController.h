#pragma once

#include <memory>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/scene/DataAsset.h"
#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

// The shape of a camera shake: what it moves, how much, how fast and for how long, and its strength over its life.
class ShakePreset
{
public:
    enum class Target
    {
        Position = 0,
        Rotation = 1,
    };

    Target target = Target::Position;
    float amplitude = 1.0f; // world units, or degrees for Rotation
    float frequency = 1.0f; // noise units per second
    float duration = 1.0f;  // seconds
    Engine::AnimationCurve blendOverLifetime = DefaultBlend();

    void Init(float amplitude, float frequency, float duration, Engine::AnimationCurve blendOverLifetime,
              Target target);
    // Rises steeply to full strength at a fifth of the life and fades to zero at its end.
    static Engine::AnimationCurve DefaultBlend();

    static void Reflect(Engine::StructFields<ShakePreset>& f);
};

// One running shake, built from a preset.
class ShakeEvent
{
public:
    ShakeEvent(std::shared_ptr<const ShakePreset> preset, bool isLong);

    Engine::Vec3 Noise{0.0f};
    Engine::Handle<Engine::GameObject> ShakedTransform;

    bool IsLong() const { return _isLong; }
    ShakePreset::Target Target() const { return _shakePreset->target; }
    bool IsAlive() const { return _timeRemaining > 0.0f; }
    float GetAgePercent() const;
    // Advances by dt seconds and computes this frame's Noise.
    void Step(float dt);
    // Writes the noise into the object's local position or rotation (the other becomes zero).
    static void ShakeTransform(const ShakeEvent& e, Engine::GameObject& object);

private:
    bool _isLong;
    float _duration;
    float _timeRemaining;
    std::shared_ptr<const ShakePreset> _shakePreset;
    Engine::Vec3 _noiseOffset;
};

// Noise-driven shakes of the camera rig: short ones that add up on the common pivot (or move an object of their
// own), and one endless long shake that callers switch on and off. Runs late in each frame.
class ShakeCameraController : public GenericMBSingletone<ShakeCameraController>
{
    ENGINE_COMPONENT("ShakeCameraController")
public:
    static void Reflect(Engine::TypeBuilder<ShakeCameraController>& t);

    bool EnabledShakeEvents = true;
    Engine::DataAsset<ShakePreset> _failShakePreset;
    bool _failShakeActive = true;
    Engine::DataAsset<ShakePreset> _incrementShakePreset;
    bool _incrementShakeActive = false;
    Engine::DataAsset<ShakePreset> _targetObjectShakePreset;
    bool _targetObjectShakeActive = false;
    Engine::DataAsset<ShakePreset> _FinishExplosionShakePreset;
    bool EnabledShakeWhenHold = false;
    Engine::DataAsset<ShakePreset> _longShakePreset;
    Engine::Handle<Engine::GameObject> _overrideTransformForLongShake;
    Engine::Handle<Engine::GameObject> _transformForCommonShake;
    bool _longShakeActive = false;

    void FailureShake();
    void IncrementShake();
    void TargetObjectShake(Engine::GameObject* targetObjectTransform);
    void FinishExplosion();
    void AddShakeEvent(std::shared_ptr<const ShakePreset> data);
    void AddShakeEvent(std::shared_ptr<const ShakePreset> data, Engine::GameObject* targetObjectTransform);
    void AddShakeEvent(float amplitude, float frequency, float duration, Engine::AnimationCurve blendOverLifetime,
                       ShakePreset::Target target);
    void ActivateLongShake(Engine::GameObject* longShakeTransform);
    void DeactivateLongShake();
    Engine::GameObject* GetTransformForCommonShake();

    size_t RunningShakes() const { return _shakeEvents ? _shakeEvents->size() : 0; }
    int FailureShakeCount() const { return _failureShakes; }
    bool LongShakeActive() const { return _longShakeActive; }

protected:
    void OnAwake() override;
    void LateUpdate() override;

private:
    std::unique_ptr<std::vector<ShakeEvent>> _shakeEvents;
    std::unique_ptr<ShakeEvent> _longShakeEvent;
    int _failureShakes = 0;
};

} // namespace Brindlemoss::Casual::SDK

template <>
struct Engine::EnumNames<Brindlemoss::Casual::SDK::ShakePreset::Target>
{
    using E = Brindlemoss::Casual::SDK::ShakePreset::Target;
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, E> Values[] = {{"Position", E::Position}, {"Rotation", E::Rotation}};
};
