#pragma once

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/host/EngineComponents.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace AnimationTesting
{

// Records the animation events it handles as "Name" or "Name:argument", and may act on each.
class EventReceiver : public Engine::Component
{
    ENGINE_COMPONENT("AnimationEventReceiver")
public:
    std::vector<std::string> Heard;
    // Also receives every entry, when set; outlives a receiver that a handler destroys.
    std::vector<std::string>* Sink = nullptr;
    // Called after recording, with the event's name.
    std::function<void(const std::string&)> OnEvent;

    static void Reflect(Engine::TypeBuilder<EventReceiver>& t)
    {
        t.Event("Start", &EventReceiver::StartEvent)
            .Event("Mid", &EventReceiver::MidEvent)
            .Event("End", &EventReceiver::EndEvent)
            .Event("Amount", &EventReceiver::AmountEvent)
            .Event("Count", &EventReceiver::CountEvent)
            .Event("Say", &EventReceiver::SayEvent);
    }

    // Handler names end in "Event": a method called Start would be the component's own Start callback.
    void StartEvent() { Hear("Start"); }

    void MidEvent() { Hear("Mid"); }

    void EndEvent() { Hear("End"); }

    void AmountEvent(float value) { Hear("Amount:" + FormatFloat(value)); }

    void CountEvent(int value) { Hear("Count:" + std::to_string(value)); }

    void SayEvent(const std::string& text) { Hear("Say:" + text); }

private:
    static std::string FormatFloat(float value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        return text;
    }

    void Hear(const std::string& name)
    {
        Heard.push_back(name);
        if (Sink)
        {
            Sink->push_back(name);
        }
        if (OnEvent)
        {
            OnEvent(name);
        }
    }
};

// A world whose frames have one fixed length, with the engine's animation types registered and the
// animation assets read afresh.
class AnimationWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::RegisterEngineComponents();
        Engine::TypeRegistry::Get().Register<EventReceiver>();
        Engine::AnimationLibrary::ClearCache();
    }

    void TearDown() override { Engine::AnimationLibrary::ClearCache(); }

    // An object (under parent, or a root) carrying an Animator playing the named controller.
    Engine::Animator* AnimatedObject(const std::string& name, const std::string& controller,
                                     Engine::GameObject* parent = nullptr)
    {
        Engine::GameObject* object = _world.CreateObject(name, parent);
        auto* animator = object->AddComponent<Engine::Animator>();
        animator->SetController(controller);
        return animator;
    }

    void Frames(int count, float seconds)
    {
        for (int i = 0; i < count; ++i)
        {
            _world.Frame(seconds);
        }
    }

    Engine::Runtime _world;
};

} // namespace AnimationTesting
