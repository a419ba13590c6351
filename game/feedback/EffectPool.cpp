#include "game/feedback/EffectPool.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"
#include "game/mechanics/AutoDestroyable.h"

namespace Brindlemoss::Casual::SDK
{

namespace
{

// An object marked for destruction counts as gone even while its handle still yields it.
bool Alive(const Engine::GameObject* object)
{
    return object && !object->IsDestroyMarked();
}

} // namespace

void EffectPool::Reflect(Engine::TypeBuilder<EffectPool>& /*t*/) {}

EffectPool::Kind* EffectPool::Find(std::string_view effect)
{
    for (Kind& kind : _kinds)
    {
        if (kind.Template == effect)
        {
            return &kind;
        }
    }
    return nullptr;
}

const EffectPool::Kind* EffectPool::Find(std::string_view effect) const
{
    return const_cast<EffectPool*>(this)->Find(effect);
}

// Adding a kind can move the others in memory, so do not hold a Kind pointer or reference across a
// Get that may add one.
EffectPool::Kind& EffectPool::Get(const std::string& effect)
{
    if (Kind* kind = Find(effect))
    {
        return *kind;
    }
    Kind& kind = _kinds.emplace_back();
    kind.Template = effect;
    // Build stops at Capacity, so the list does not reallocate, and Instance pointers survive
    // additions, as long as Capacity is not raised later. Erasing in Drop still shifts them.
    kind.Instances.reserve(Capacity);
    return kind;
}

Engine::GameObject* EffectPool::Holder()
{
    // The holder is made on demand and made again if it was destroyed.
    if (!Alive(_holder.Get()))
    {
        Engine::GameObject* holder = GetRuntime().CreateObject("EffectPool", &GetGameObject());
        holder->SetActive(false);
        _holder = holder;
    }
    return _holder.Get();
}

EffectPool::Instance* EffectPool::Build(Kind& kind)
{
    if (!kind.Poolable || kind.Instances.size() >= Capacity)
    {
        return nullptr;
    }
    // Built inside the inactive holder: nothing wakes or starts until the first use.
    Engine::GameObject* object = Engine::Instantiate(kind.Template, Holder());
    if (!object)
    {
        return nullptr;
    }
    auto* remover = object->GetComponent<Ball::AutoDestroyable>();
    if (!remover)
    {
        // Lasting effects are kept by whoever asked for them; this copy is handed out as it is.
        kind.Poolable = false;
        // When Spawn is the one to find this out, clearing the wish keeps Update from spending a
        // frame's only build on this template.
        kind.Reserved = 0;
        GetRuntime().Destroy(object);
        return nullptr;
    }
    // The pool takes the instance back instead: a disabled component never starts.
    remover->SetEnabled(false);
    Instance& instance = kind.Instances.emplace_back();
    instance.Object = object;
    instance.Life = remover->destroyAfterSpawn;
    const Engine::Transform& transform = object->GetTransform();
    // Recorded before anyone can move the copy; Spawn restores these values on each use, undoing
    // changes made by the previous user.
    instance.LocalPosition = transform.LocalPosition();
    instance.LocalRotation = transform.LocalRotation();
    instance.LocalScale = transform.LocalScale();
    return &instance;
}

void EffectPool::Watch(const Kind& kind)
{
    const size_t index = static_cast<size_t>(&kind - _kinds.data());
    const auto at = std::lower_bound(_watched.begin(), _watched.end(), index);
    if (at == _watched.end() || *at != index)
    {
        _watched.insert(at, index);
    }
}

void EffectPool::Reserve(const std::string& effect, size_t count)
{
    if (_kinds.capacity() == 0)
    {
        _kinds.reserve(32);
        _watched.reserve(32);
    }
    Kind& kind = Get(effect);
    kind.Reserved = std::max(kind.Reserved, std::min(count, Capacity));
    Watch(kind);
}

Engine::GameObject* EffectPool::Spawn(const std::string& effect, Engine::GameObject* parent)
{
    Kind& kind = Get(effect);
    Watch(kind);
    Drop(kind);
    Instance* instance = nullptr;
    for (Instance& candidate : kind.Instances)
    {
        if (!candidate.Busy)
        {
            instance = &candidate;
            break;
        }
    }
    if (!instance)
    {
        instance = Build(kind);
    }
    if (!instance)
    {
        return Engine::Instantiate(effect, parent);
    }
    Engine::GameObject* object = instance->Object.Get();
    object->SetParent(parent, false);
    Engine::Transform& transform = object->GetTransform();
    transform.SetLocalPosition(instance->LocalPosition);
    transform.SetLocalRotation(instance->LocalRotation);
    transform.SetLocalScale(instance->LocalScale);
    instance->Busy = true;
    ++kind.InUse;
    instance->ReturnAt = GetRuntime().TimeData().Elapsed + instance->Life;
    // The first use wakes the particles, which then play by themselves; a reused one plays them again.
    _systems.clear();
    object->GetComponentsInChildren(_systems, false);
    for (Engine::ParticleSystem* system : _systems)
    {
        if (system->PlayOnAwake)
        {
            system->Play();
        }
    }
    return object;
}

// Leaves InUse alone; the caller has to lower it.
void EffectPool::Return(Instance& instance)
{
    instance.Busy = false;
    if (Engine::GameObject* object = instance.Object.Get(); Alive(object))
    {
        object->SetParent(Holder(), false);
    }
}

void EffectPool::Drop(Kind& kind)
{
    // An instance that went with its parent (a replaced ball, a finished level) leaves the pool.
    std::erase_if(kind.Instances, [](const Instance& instance) { return !Alive(instance.Object.Get()); });
    // Counted afresh, because the erased instances may have been busy ones.
    kind.InUse = static_cast<size_t>(
        std::count_if(kind.Instances.begin(), kind.Instances.end(), [](const Instance& i) { return i.Busy; }));
}

void EffectPool::Update()
{
    const double now = GetRuntime().TimeData().Elapsed;
    bool built = false;
    // Only a kind given out or reserved since it was last left alone can have one in use or a reserve to build:
    // the others are passed over, and the kinds looked at keep their order.
    size_t kept = 0;
    for (const size_t index : _watched)
    {
        Kind& kind = _kinds[index];
        // Idle instances wait under the holder, so only one in use can have gone with its parent.
        if (kind.InUse > 0)
        {
            Drop(kind);
        }
        for (size_t i = 0; i < kind.Instances.size() && kind.InUse > 0; ++i)
        {
            // The same moment a delayed destroy would have come.
            Instance& instance = kind.Instances[i];
            if (instance.Busy && instance.ReturnAt <= now + 1e-6)
            {
                Return(instance);
                --kind.InUse;
            }
        }
        if (!built && kind.Instances.size() < kind.Reserved)
        {
            built = true;
            if (!Build(kind))
            {
                kind.Reserved = 0;
            }
        }
        if (kind.InUse > 0 || kind.Instances.size() < kind.Reserved)
        {
            _watched[kept++] = index;
        }
    }
    _watched.resize(kept);
}

size_t EffectPool::Kept(std::string_view effect) const
{
    const Kind* kind = Find(effect);
    return kind ? kind->Instances.size() : 0;
}

size_t EffectPool::Idle(std::string_view effect) const
{
    const Kind* kind = Find(effect);
    if (!kind)
    {
        return 0;
    }
    size_t idle = 0;
    for (const Instance& instance : kind->Instances)
    {
        idle += instance.Busy ? 0 : 1;
    }
    return idle;
}

} // namespace Brindlemoss::Casual::SDK
