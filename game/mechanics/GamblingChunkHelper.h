#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::Ball
{

// On the gambling run behind the gate: shows its gates when it starts and its finish line one second later.
class GamblingChunkHelper : public Engine::Component
{
    ENGINE_COMPONENT("GamblingChunkHelper")
public:
    static constexpr float FINISH_SHOW_DELAY_SECONDS = 1.0f;

    Engine::Handle<Engine::GameObject> Gates;
    Engine::Handle<Engine::GameObject> FinishLine;

    static void Reflect(Engine::TypeBuilder<GamblingChunkHelper>& t)
    {
        t.Field("Gates", &GamblingChunkHelper::Gates).Field("FinishLine", &GamblingChunkHelper::FinishLine);
    }

protected:
    void Start() override;

private:
    Engine::Routine DelayedFinishShow();
};

} // namespace Brindlemoss::Casual::Ball
