/*
 * Turns the first touch into a deflection vector measured from a base point. A press sets the
 * base, later frames measure the finger against it, and lifting or cancelling zeroes the value.
 * The base itself moves when the finger outruns the threshold.
 */
#include "engine/ui/Joystick.h"

#include <algorithm>

#include "engine/platform/Input.h"
#include "engine/scene/Runtime.h"

namespace Engine
{

void Joystick::Reflect(TypeBuilder<Joystick>& t)
{
    t.Field("HandleRange", &Joystick::HandleRange)
        .Field("MoveThreshold", &Joystick::MoveThreshold)
        .Field("DeadZone", &Joystick::DeadZone)
        .Field("Radius", &Joystick::Radius);
}

void Joystick::Update()
{
    const Input& input = GetRuntime().GetInput();
    if (input.TouchCount() == 0)
    {
        _pressed = false;
        _value = Vec2(0.0f);
        return;
    }
    const Touch& touch = input.GetTouch(0);
    // A finger already down while no press is recorded also starts one, at its present position.
    if (touch.Phase == TouchPhase::Began || !_pressed)
    {
        if (touch.Phase == TouchPhase::Ended || touch.Phase == TouchPhase::Canceled)
        {
            return;
        }
        _pressed = true;
        _base = touch.Position;
        _value = Vec2(0.0f);
        OnPressed();
        return;
    }
    if (touch.Phase == TouchPhase::Ended || touch.Phase == TouchPhase::Canceled)
    {
        _pressed = false;
        _value = Vec2(0.0f);
        return;
    }
    // The floor keeps the division below finite when Radius or HandleRange is zero.
    const float range = std::max(Radius * HandleRange, 1e-3f);
    Vec2 input2 = (touch.Position - _base) / range;
    const float magnitude = glm::length(input2);
    if (magnitude > MoveThreshold)
    {
        // The base follows the finger so that the handle stays at the threshold.
        const Vec2 direction = input2 / magnitude;
        // With range 80 and threshold 1, a finger 100 pixels away has magnitude 1.25, so the base
        // moves 20 pixels and 80 remain.
        _base += direction * (magnitude - MoveThreshold) * range;
        Moved = true;
    }
    if (magnitude > 1.0f)
    {
        input2 /= magnitude;
    }
    _value = glm::length(input2) > DeadZone ? input2 : Vec2(0.0f);
}

} // namespace Engine
