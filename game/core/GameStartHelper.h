#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/EventBinding.h"

namespace Brindlemoss::Casual::SDK
{

// On an interface element: a press on it invokes the scene-bound OnPressedEvent.
class GameStartHelper : public Engine::Component
{
    ENGINE_COMPONENT("GameStartHelper")
public:
    std::vector<Engine::EventBinding> OnPressedEvent;

    static void Reflect(Engine::TypeBuilder<GameStartHelper>& t)
    {
        t.Field("OnPressedEvent", &GameStartHelper::OnPressedEvent).Event("OnPointerDown", &GameStartHelper::OnPointerDown);
    }

    void OnPointerDown() { Engine::InvokeBindings(OnPressedEvent, "GameStartHelper"); }
};

// On a trigger volume of the track: the ball entering it ends a running level (reason 2).
class GameEndHelper : public Engine::Component
{
    ENGINE_COMPONENT("GameEndHelper")
public:
    bool isFailed = false;

    static void Reflect(Engine::TypeBuilder<GameEndHelper>& t) { t.Field("isFailed", &GameEndHelper::isFailed); }

    void OnTriggerEnter(Engine::Collider& other) override;

    // Ends the running level as the ball entering such a trigger does; the ball leaving the track uses it too.
    static void EndLevel(bool failed);
};

} // namespace Brindlemoss::Casual::SDK
