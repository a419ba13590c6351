#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{

// A screen-wide drag joystick. Where the first finger goes down becomes the base; the handle follows the
// finger within HandleRange × Radius pixels, giving a deflection of length at most 1. When a drag pulls the
// handle past MoveThreshold the base follows the finger, and the Moved flag is raised for the reader to clear.
class Joystick : public Component
{
    ENGINE_COMPONENT("Joystick")
public:
    float HandleRange = 1.0f;
    float MoveThreshold = 1.0f;
    float DeadZone = 0.0f;
    float Radius = 80.0f; // pixels of full deflection at HandleRange 1

    static void Reflect(TypeBuilder<Joystick>& t);

    float Horizontal() const { return _value.x; }
    float Vertical() const { return _value.y; }
    Vec2 Direction() const { return _value; }
    bool Pressed() const { return _pressed; }
    Vec2 BasePosition() const { return _base; }

    // Set when a drag carried the handle past the move threshold; the reader clears it.
    bool Moved = false;

protected:
    void Update() override;
    // The first finger went down on the control.
    virtual void OnPressed() {}

private:
    bool _pressed = false;
    Vec2 _base{0.0f};
    Vec2 _value{0.0f};
};

} // namespace Engine
