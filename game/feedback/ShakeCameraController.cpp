/*
 * Shakes the camera rig with smooth noise. The public calls turn a preset into a ShakeEvent and
 * queue it; LateUpdate steps each queued event, adds its noise to the common pivot or writes it to
 * the event's own object, and drops the event when its time is up. The long shake is a single
 * event built in OnAwake that stays outside the queue and runs while its flag is set. Poses are
 * assigned from zero each frame, not accumulated, so the shaken objects should be pivots with no
 * local offset of their own.
 */
#include "game/feedback/ShakeCameraController.h"

#include <numbers>

#include "engine/platform/Noise.h"
#include "engine/platform/Random.h"
#include "engine/scene/Time.h"
#include "game/core/SdkLogger.h"

namespace Brindlemoss::Casual::SDK
{

// ---- Presets and events ----

Engine::AnimationCurve ShakePreset::DefaultBlend()
{
    // The first key leaves at a slope of 4 pi, about 12.6, where a straight line to full strength
    // at 0.2 would need only 5; this gives the sharp onset.
    return Engine::AnimationCurve({{0.0f, 0.0f, 0.0f, 4.0f * std::numbers::pi_v<float>},
                                   {0.2f, 1.0f, 0.0f, 0.0f},
                                   {1.0f, 0.0f, 0.0f, 0.0f}});
}

void ShakePreset::Init(float a, float f, float d, Engine::AnimationCurve blend, Target t)
{
    amplitude = a;
    frequency = f;
    duration = d;
    blendOverLifetime = std::move(blend);
    target = t;
}

void ShakePreset::Reflect(Engine::StructFields<ShakePreset>& f)
{
    f.Field("target", &ShakePreset::target)
        .Field("amplitude", &ShakePreset::amplitude)
        .Field("frequency", &ShakePreset::frequency)
        .Field("duration", &ShakePreset::duration)
        .Field("blendOverLifetime", &ShakePreset::blendOverLifetime);
}

// The preset must not be null, as its duration is read at once; both callers test it first.
// Members are initialised in the order they are declared, so the durations are read before the
// pointer is moved into _shakePreset, and that order must be kept.
ShakeEvent::ShakeEvent(std::shared_ptr<const ShakePreset> preset, bool isLong)
    : _isLong(isLong)
    , _duration(preset->duration)
    , _timeRemaining(preset->duration)
    , _shakePreset(std::move(preset))
{
    // A random start along the noise rows keeps simultaneous shakes apart.
    _noiseOffset = Engine::Vec3(Engine::Random::Range(0.0f, 32.0f), Engine::Random::Range(0.0f, 32.0f),
                                Engine::Random::Range(0.0f, 32.0f));
}

// Position on the blend curve. With a duration of 2 s and 1.5 s left it is 0.25; a duration of
// zero counts as already finished, which also avoids the division.
float ShakeEvent::GetAgePercent() const
{
    if (_isLong)
    {
        // A long shake has no end to measure against, so it takes a random age each frame. With
        // the default curve this range lies around the peak at 0.2, so the strength flickers but
        // does not fade out.
        return Engine::Random::Range(0.01f, 0.3f);
    }
    return _duration > 0.0f ? 1.0f - _timeRemaining / _duration : 1.0f;
}

void ShakeEvent::Step(float dt)
{
    // Time is taken off first, so the age used below already includes this frame.
    _timeRemaining -= dt;
    _noiseOffset += Engine::Vec3(dt * _shakePreset->frequency);
    // Each axis reads its own noise row, so the three do not move in step.
    Noise = Engine::Vec3(Engine::PerlinNoise(_noiseOffset.x, 0.0f), Engine::PerlinNoise(_noiseOffset.y, 1.0f),
                         Engine::PerlinNoise(_noiseOffset.z, 2.0f));
    // Centres the noise on zero so that the shake goes both ways: a sample of 0.75 becomes 0.25,
    // and with amplitude 2 gives 0.5 before the blend.
    Noise -= Engine::Vec3(0.5f);
    Noise *= _shakePreset->amplitude;
    Noise *= _shakePreset->blendOverLifetime.Evaluate(GetAgePercent());
}

// Both position and rotation are assigned, so whatever local pose the object had is replaced; its
// scale is untouched.
void ShakeEvent::ShakeTransform(const ShakeEvent& e, Engine::GameObject& object)
{
    Engine::Transform& t = object.GetTransform();
    if (e.Target() == ShakePreset::Target::Rotation)
    {
        t.SetLocalPosition(Engine::Vec3(0.0f));
        t.SetLocalEulerAngles(e.Noise);
    }
    else
    {
        t.SetLocalPosition(e.Noise);
        t.SetLocalRotation(Engine::QuatIdentity());
    }
}

// ---- The controller ----

void ShakeCameraController::Reflect(Engine::TypeBuilder<ShakeCameraController>& t)
{
    t.Field("EnabledShakeEvents", &ShakeCameraController::EnabledShakeEvents)
        .Field("_failShakePreset", &ShakeCameraController::_failShakePreset)
        .Field("_failShakeActive", &ShakeCameraController::_failShakeActive)
        .Field("_incrementShakePreset", &ShakeCameraController::_incrementShakePreset)
        .Field("_incrementShakeActive", &ShakeCameraController::_incrementShakeActive)
        .Field("_targetObjectShakePreset", &ShakeCameraController::_targetObjectShakePreset)
        .Field("_targetObjectShakeActive", &ShakeCameraController::_targetObjectShakeActive)
        .Field("_FinishExplosionShakePreset", &ShakeCameraController::_FinishExplosionShakePreset)
        .Field("EnabledShakeWhenHold", &ShakeCameraController::EnabledShakeWhenHold)
        .Field("_longShakePreset", &ShakeCameraController::_longShakePreset)
        .Field("_overrideTransformForLongShake", &ShakeCameraController::_overrideTransformForLongShake)
        .Field("_transformForCommonShake", &ShakeCameraController::_transformForCommonShake);
}

namespace
{

std::shared_ptr<const ShakePreset> Shared(const Engine::DataAsset<ShakePreset>& asset)
{
    return asset.Shared();
}

} // namespace

// The long event is created only here, and only when its switch is on and a preset is set;
// LateUpdate therefore tests the pointer as well as the flags.
void ShakeCameraController::OnAwake()
{
    if (EnabledShakeWhenHold)
    {
        if (auto preset = Shared(_longShakePreset))
        {
            _longShakeEvent = std::make_unique<ShakeEvent>(preset, true);
        }
        else
        {
            Engine::Log::Error("ShakeCameraController: the long shake is enabled but has no preset");
        }
    }
}

void ShakeCameraController::FailureShake()
{
    if (_failShakeActive)
    {
        // Counts the requests made while the switch is on, even if the preset is missing and no
        // shake follows.
        ++_failureShakes;
        AddShakeEvent(Shared(_failShakePreset));
    }
}

void ShakeCameraController::IncrementShake()
{
    if (_incrementShakeActive)
    {
        AddShakeEvent(Shared(_incrementShakePreset));
    }
}

void ShakeCameraController::TargetObjectShake(Engine::GameObject* targetObjectTransform)
{
    if (_targetObjectShakeActive)
    {
        AddShakeEvent(Shared(_targetObjectShakePreset), targetObjectTransform);
    }
}

void ShakeCameraController::FinishExplosion()
{
    AddShakeEvent(Shared(_FinishExplosionShakePreset));
}

void ShakeCameraController::AddShakeEvent(std::shared_ptr<const ShakePreset> data)
{
    AddShakeEvent(std::move(data), nullptr);
}

// The other overloads end here. A missing preset is ignored without a message, and a null target
// means the shake goes to the common pivot.
void ShakeCameraController::AddShakeEvent(std::shared_ptr<const ShakePreset> data,
                                          Engine::GameObject* targetObjectTransform)
{
    if (!data)
    {
        return;
    }
    if (!_shakeEvents)
    {
        _shakeEvents = std::make_unique<std::vector<ShakeEvent>>();
    }
    // The event shares ownership of the preset, so one made on the fly by the overload below lives
    // as long as its shake.
    _shakeEvents->emplace_back(std::move(data), false);
    _shakeEvents->back().ShakedTransform = targetObjectTransform;
}

void ShakeCameraController::AddShakeEvent(float amplitude, float frequency, float duration,
                                          Engine::AnimationCurve blendOverLifetime, ShakePreset::Target target)
{
    auto preset = std::make_shared<ShakePreset>();
    preset->Init(amplitude, frequency, duration, std::move(blendOverLifetime), target);
    AddShakeEvent(std::move(preset));
}

void ShakeCameraController::ActivateLongShake(Engine::GameObject* longShakeTransform)
{
    if (!EnabledShakeWhenHold)
    {
        return;
    }
    // The flag is set even when no object is given; an override from an earlier call or from the
    // scene then stays in use.
    _longShakeActive = true;
    if (longShakeTransform)
    {
        Services::SdkLogger::Info("ActivateLongShake new transform " + longShakeTransform->Name());
        _overrideTransformForLongShake = longShakeTransform;
    }
}

void ShakeCameraController::DeactivateLongShake()
{
    if (!EnabledShakeWhenHold)
    {
        return;
    }
    _longShakeActive = false;
    // LateUpdate stops writing the long shake once the flag is off, so the pivot is put back to
    // zero here or it would keep the last offset.
    Engine::Transform& common = GetTransformForCommonShake()->GetTransform();
    common.SetLocalPosition(Engine::Vec3(0.0f));
    common.SetLocalRotation(Engine::QuatIdentity());
}

// Never returns null, falling back to this controller's own object, so callers dereference the
// result directly.
Engine::GameObject* ShakeCameraController::GetTransformForCommonShake()
{
    if (Engine::GameObject* common = _transformForCommonShake.Get())
    {
        return common;
    }
    return &GetGameObject();
}

void ShakeCameraController::LateUpdate()
{
    const float dt = Engine::Time::DeltaTime();
    // 1. The long shake.
    if (EnabledShakeWhenHold && _longShakeActive && _longShakeEvent)
    {
        // Stepping also runs down the long event's remaining time, but nothing tests IsAlive on
        // it, so it goes on until it is switched off.
        _longShakeEvent->Step(dt);
        Engine::GameObject* target = _overrideTransformForLongShake.Get();
        ShakeEvent::ShakeTransform(*_longShakeEvent, target ? *target : *GetTransformForCommonShake());
    }
    // 2-5. Short shakes, newest first, summed onto the common pivot.
    if (!EnabledShakeEvents || !_shakeEvents || _shakeEvents->empty())
    {
        return;
    }
    Engine::Vec3 positionSum(0.0f);
    Engine::Vec3 rotationSum(0.0f);
    // Going from the back makes the erase below harmless to the walk: only events already handled
    // move down. The test decrements after comparing, so three events are visited as 2, 1, 0
    // without the unsigned index wrapping inside the loop.
    for (size_t i = _shakeEvents->size(); i-- > 0;)
    {
        ShakeEvent& e = (*_shakeEvents)[i];
        e.Step(dt);
        if (Engine::GameObject* own = e.ShakedTransform.Get())
        {
            ShakeEvent::ShakeTransform(e, *own);
        }
        else if (e.Target() == ShakePreset::Target::Position)
        {
            positionSum += e.Noise;
        }
        else
        {
            rotationSum += e.Noise;
        }
        // Tested after the noise is used, so an event still contributes on the frame it ends. The
        // reference e must not be used after the erase.
        if (!e.IsAlive())
        {
            _shakeEvents->erase(_shakeEvents->begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Written once with the totals, so simultaneous shakes add up. This comes after the long
    // shake, so if both use the common pivot, these values are the ones that remain for the frame.
    Engine::Transform& common = GetTransformForCommonShake()->GetTransform();
    common.SetLocalPosition(positionSum);
    common.SetLocalEulerAngles(rotationSum);
}

} // namespace Brindlemoss::Casual::SDK
