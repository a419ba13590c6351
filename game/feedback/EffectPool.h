#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{
class GameObject;
class ParticleSystem;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

// Keeps the instances of one-shot effects (templates that remove themselves with AutoDestroyable) for reuse, so
// that a burst on every coin does not build, and later delete, a new object each time. An instance whose time is
// up goes back, switched off, under an inactive holder beside the pool; the next request of its template takes
// it out again, placed like a new copy, its particles played from the start. At most Capacity instances of one
// template are kept: a request beyond that gets an ordinary copy that removes itself as before. Templates
// without AutoDestroyable are never pooled (their owners keep and reuse them).
class EffectPool : public Engine::Component
{
    ENGINE_COMPONENT("EffectPool")
public:
    static constexpr size_t DEFAULT_CAPACITY = 8;

    static void Reflect(Engine::TypeBuilder<EffectPool>& t);

    size_t Capacity = DEFAULT_CAPACITY;

    // A copy of the template under parent (nullptr: a root of the pool's scene) keeping the template's own
    // placement; nullptr when the template cannot be built.
    Engine::GameObject* Spawn(const std::string& effect, Engine::GameObject* parent);
    // Builds `count` idle instances of the template ahead of need, one a frame, so that the first requests in
    // play find them ready.
    void Reserve(const std::string& effect, size_t count);

    // Instances of the template kept by the pool, in use or idle.
    size_t Kept(std::string_view effect) const;
    size_t Idle(std::string_view effect) const;

protected:
    void Update() override;

private:
    struct Instance
    {
        Engine::Handle<Engine::GameObject> Object;
        double ReturnAt = 0.0; // scaled time when an instance in use goes back; idle when Busy is false
        bool Busy = false;
        float Life = 0.0f; // the template's destroyAfterSpawn
        Engine::Vec3 LocalPosition{0.0f};
        Engine::Quat LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
        Engine::Vec3 LocalScale{1.0f};
    };
    struct Kind
    {
        std::string Template;
        bool Poolable = true; // false once a copy showed it does not remove itself
        size_t Reserved = 0;  // instances to build ahead of need
        size_t InUse = 0;     // instances with Busy set: a frame passes over a kind with none
        std::vector<Instance> Instances;
    };

    Kind* Find(std::string_view effect);
    const Kind* Find(std::string_view effect) const;
    Kind& Get(const std::string& effect);
    // Has the frame look at a kind (one given out or reserved) until it has none in use and its reserve is built.
    void Watch(const Kind& kind);
    Engine::GameObject* Holder();
    // A new instance parked idle under the holder; nullptr when the template cannot be built or is not poolable.
    Instance* Build(Kind& kind);
    void Return(Instance& instance);
    void Drop(Kind& kind);

    Engine::Handle<Engine::GameObject> _holder;
    std::vector<Kind> _kinds;
    std::vector<size_t> _watched; // the kinds the frame looks at, by place in _kinds, in that order
    std::vector<Engine::ParticleSystem*> _systems; // scratch, kept between spawns
};

} // namespace Brindlemoss::Casual::SDK
