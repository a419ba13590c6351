#pragma once

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include <functional>
#include <string>
#include <vector>

namespace PhysicsTest
{

using namespace Engine;

constexpr float STEP = 0.02f;

// Records "<this object> < <other object>" for every trigger entry it hears, and can act on it.
class TriggerLog : public Component
{
    ENGINE_COMPONENT("TriggerLog")
public:
    explicit TriggerLog(std::vector<std::string>& log)
        : _log(log)
    {}

    std::function<void(Collider&)> OnEnter;

    void OnTriggerEnter(Collider& other) override
    {
        _log.push_back(GetGameObject().Name() + "<" + other.GetGameObject().Name());
        if (OnEnter)
        {
            OnEnter(other);
        }
    }

private:
    std::vector<std::string>& _log;
};

// Moves its object by a fixed velocity in every FixedUpdate, as game code moving a track or a carrier does.
class Mover : public Component
{
    ENGINE_COMPONENT("Mover")
public:
    explicit Mover(Vec3 velocity)
        : Velocity(velocity)
    {}

    Vec3 Velocity;

protected:
    void FixedUpdate() override { GetTransform().SetPosition(GetTransform().Position() + Velocity * STEP); }
};

// A Runtime with helpers that build the usual physics objects in code.
struct PhysicsScene
{
    Runtime World;

    GameObject* Box(const std::string& name, Vec3 position, Vec3 size, GameObject* parent = nullptr)
    {
        GameObject* o = World.CreateObject(name, parent);
        o->GetTransform().SetPosition(position);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }

    GameObject* Sphere(const std::string& name, Vec3 position, float radius, GameObject* parent = nullptr)
    {
        GameObject* o = World.CreateObject(name, parent);
        o->GetTransform().SetPosition(position);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        return o;
    }

    // A dynamic sphere.
    Rigidbody* Ball(const std::string& name, Vec3 position, float radius = 0.5f)
    {
        return Sphere(name, position, radius)->AddComponent<Rigidbody>();
    }

    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            World.Frame(STEP);
        }
    }
};

} // namespace PhysicsTest
