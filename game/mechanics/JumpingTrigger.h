#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// A jump pad: every time the ball crosses it, bouncing starts (StartStopJumping set) or is asked to stop after the
// bounce now playing. A bouncy stretch of track is framed by a start pad and a stop pad.
class JumpingTrigger : public Engine::Component
{
    ENGINE_COMPONENT("JumpingTrigger")
public:
    bool StartStopJumping = true;

    static void Reflect(Engine::TypeBuilder<JumpingTrigger>& t);
    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Brindlemoss::Casual::Ball
