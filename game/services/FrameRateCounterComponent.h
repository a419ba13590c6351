#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace Engine
{
class Text;
class Toggle;
} // namespace Engine

namespace Brindlemoss::Services
{

// The developer's frame-rate readout: a smoothed frame time and frame rate in the top-left corner while
// its toggle is on. The readout is drawn into _label, laid out each frame as the line at the top of the
// screen, a fiftieth of its height tall.
class FrameRateCounterComponent : public Engine::Component
{
    ENGINE_COMPONENT("FrameRateCounterComponent")
public:
    Engine::Handle<Engine::Toggle> _toggle;
    Engine::Handle<Engine::Text> _label;
    bool IsActive = false;
    float deltaTime = 0.0f;

    static void Reflect(Engine::TypeBuilder<FrameRateCounterComponent>& t);

    // Bound to the toggle: starts the average afresh and follows the toggle's state.
    void Activate();
    // The readout for a smoothed frame time and this frame's time, both in seconds.
    static std::string ReadoutText(float smoothedSeconds, float frameSeconds);

protected:
    void Update() override;
    void LateUpdate() override;
};

} // namespace Brindlemoss::Services
