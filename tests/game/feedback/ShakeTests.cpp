/*
 * Plays camera shakes on a bare pivot object and judges them by how far the pivot leaves its local
 * zero. The fixture hangs the controller on a rig, points it at the pivot and lets a frame pass,
 * so a test starts with an awake controller. The tests hand it presets, step the harness by frames
 * of a sixtieth of a second, and read the transforms and the count of running shakes. The
 * long-shake test first swaps in a controller configured for it.
 */
#include <gtest/gtest.h>

#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "game/core/GameComponents.h"
#include "game/feedback/ShakeCameraController.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

class CameraShake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        _rig = _harness.World().CreateObject("Rig");
        _pivot = _harness.World().CreateObject("Pivot", _rig);
        Make(false);
    }

    // The controller, configured before it wakes (the long shake is built at wake-up).
    void Make(bool longShake)
    {
        if (_shake)
        {
            // A frame passes between destroying the old controller and attaching the next, so that
            // the two don't drive the same pivot.
            _harness.World().Destroy(_shake);
            _harness.Step();
        }
        // Kept off the rig while its fields are set. Attaching hands ownership over, and _shake
        // stays a plain pointer.
        auto shake = std::make_unique<ShakeCameraController>();
        shake->_transformForCommonShake = _pivot;
        if (longShake)
        {
            shake->EnabledShakeWhenHold = true;
            shake->_longShakePreset.Set(Preset());
        }
        _shake = static_cast<ShakeCameraController*>(_rig->AttachComponent(std::move(shake)));
        _harness.Step();
    }

    static std::shared_ptr<const ShakePreset> Preset(ShakePreset::Target target = ShakePreset::Target::Position)
    {
        auto preset = std::make_shared<ShakePreset>();
        preset->target = target;
        return preset;
    }

    // The pivot is created without a position, so its distance from local zero is the shake
    // itself. A rotation shake doesn't show here.
    float Offset() const { return glm::length(_pivot->GetTransform().LocalPosition()); }

    Engine::Harness _harness;
    Engine::GameObject* _rig = nullptr;
    Engine::GameObject* _pivot = nullptr;
    ShakeCameraController* _shake = nullptr;
};

} // namespace

TEST_F(CameraShake, DefaultCurveRisesToFullAtAFifthAndFadesToZeroAtTheEnd)
{
    const Engine::AnimationCurve curve = ShakePreset::DefaultBlend();
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.2f), 1.0f);
    // 4π times 0.05 is about 0.63, inside 0.3 to 0.7; a straight rise to 1 at 0.2 would give 0.25
    // and fail.
    EXPECT_NEAR(curve.Evaluate(0.05f), 0.5f, 0.2f) << "steep at the start (slope 4π)";
    EXPECT_GT(curve.Evaluate(0.6f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), 0.0f) << "clamped outside [0, 1]";
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 0.0f);
}

TEST_F(CameraShake, ShortShakeMovesThePivotAndLeavesItAtZeroWhenItEnds)
{
    _shake->AddShakeEvent(Preset());
    float peak = 0.0f;
    float peakAt = 0.0f;
    // The cap of 62 frames, just over a second, ends the loop even if a shake never finishes.
    for (int frame = 1; frame <= 62 && _shake->RunningShakes() > 0; ++frame)
    {
        _harness.Step();
        if (Offset() > peak)
        {
            peak = Offset();
            peakAt = frame / 60.0f;
        }
    }
    EXPECT_GT(peak, 0.0f);
    EXPECT_LT(peakAt, 0.7f);
    EXPECT_EQ(_shake->RunningShakes(), 0u) << "removed in the frame it ends";
    EXPECT_NEAR(Offset(), 0.0f, 1e-5f) << "the last write, at age 1, is zero";
    _harness.Step(10);
    EXPECT_NEAR(Offset(), 0.0f, 1e-5f);
}

TEST_F(CameraShake, ShakesAtOnceAddUpAndRotationMovesOnlyTheAngles)
{
    _shake->AddShakeEvent(Preset());
    _shake->AddShakeEvent(Preset());
    EXPECT_EQ(_shake->RunningShakes(), 2u);
    _harness.Step(12);
    EXPECT_GT(Offset(), 0.0f);

    // With the twelve frames above this makes 72, or 1.2 s: both position shakes are over, and the
    // exact zero check below sees the rotation shake alone.
    _harness.Step(60);
    _shake->AddShakeEvent(Preset(ShakePreset::Target::Rotation));
    _harness.Step(12);
    EXPECT_EQ(_pivot->GetTransform().LocalPosition(), Engine::Vec3(0.0f));
    EXPECT_GT(std::abs(glm::angle(_pivot->GetTransform().LocalRotation())), 0.0f);
}

TEST_F(CameraShake, ShakeWithATargetMovesThatObjectOnly)
{
    Engine::GameObject* other = _harness.World().CreateObject("Other");
    _shake->AddShakeEvent(Preset(), other);
    _harness.Step(12);
    EXPECT_GT(glm::length(other->GetTransform().LocalPosition()), 0.0f);
    EXPECT_EQ(_pivot->GetTransform().LocalPosition(), Engine::Vec3(0.0f));
}

TEST_F(CameraShake, LongShakeOnItsOverrideObjectKeepsThatObjectsLastOffset)
{
    Make(true);
    Engine::GameObject* handHeld = _harness.World().CreateObject("HandHeld");
    Engine::LogCapture log;
    _shake->ActivateLongShake(handHeld);
    EXPECT_TRUE(log.Contains("[BMS] ActivateLongShake new transform HandHeld"));
    _harness.Step(20);
    // A copy taken while the shake still runs, to compare with after it is switched off.
    const Engine::Vec3 held = handHeld->GetTransform().LocalPosition();
    EXPECT_GT(glm::length(held), 0.0f);
    EXPECT_EQ(_pivot->GetTransform().LocalPosition(), Engine::Vec3(0.0f)) << "the override object moves instead";
    _shake->DeactivateLongShake();
    _harness.Step(5);
    EXPECT_EQ(_pivot->GetTransform().LocalPosition(), Engine::Vec3(0.0f));
    EXPECT_EQ(handHeld->GetTransform().LocalPosition(), held) << "the override object keeps its last offset";
}

TEST_F(CameraShake, SwitchesAndMissingPresetsDoNothing)
{
    // Three ways to be refused: a switch turned off, a null preset, and a switch that starts off.
    // The count must stay at zero here for the two failure shakes below to make 2.
    _shake->_failShakeActive = false;
    _shake->FailureShake();
    _shake->AddShakeEvent(nullptr);
    _shake->IncrementShake(); // switched off by default
    EXPECT_EQ(_shake->RunningShakes(), 0u);
    _shake->_failShakeActive = true;
    _shake->_failShakePreset.Set(Preset());
    _shake->FailureShake();
    _shake->FailureShake();
    EXPECT_EQ(_shake->RunningShakes(), 2u) << "two failure shakes in one frame run side by side";
}
