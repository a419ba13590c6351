#pragma once

namespace Engine
{

class Runtime;
class Window;

// Hands the window's pending events to the world: fingers to its input, size changes to its screen size,
// going to the background to its pause callbacks.
void PumpWindowEvents(Window& window, Runtime& world);

} // namespace Engine
