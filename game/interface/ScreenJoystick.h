#pragma once

#include "engine/ui/Joystick.h"

namespace Brindlemoss::Casual::SDK
{

// The screen-wide steering joystick. A press also starts the level when the main screen is up, and resumes
// a paused level (the answer to the tap-to-continue hint).
class ScreenJoystick : public Engine::Joystick
{
    ENGINE_COMPONENT("ScreenJoystick")
public:
    static void Reflect(Engine::TypeBuilder<ScreenJoystick>& t);

protected:
    void OnPressed() override;
};

} // namespace Brindlemoss::Casual::SDK
