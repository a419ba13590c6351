#include "engine/physics/TriggerPairs.h"

#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace Engine
{

namespace
{

bool Before(const TriggerPair& a, const TriggerPair& b)
{
    return a.First != b.First ? a.First < b.First : a.Second < b.Second;
}

bool Same(const TriggerPair& a, const TriggerPair& b)
{
    return a.First == b.First && a.Second == b.Second;
}

bool IsBeingDestroyed(const GameObject& object)
{
    for (const GameObject* o = &object; o; o = o->Parent())
    {
        if (o->IsDestroyMarked())
        {
            return true;
        }
    }
    return false;
}

// Calls OnTriggerEnter(other) on the enabled components the receiver's object has now; stops if either side
// went away meanwhile (a callback may even unload the scene).
void SendTriggerEnter(const Handle<Collider>& receiver, const Handle<Collider>& other)
{
    Collider* collider = receiver.Get();
    if (!collider)
    {
        return;
    }
    const Handle<GameObject> object(&collider->GetGameObject());
    const size_t count = collider->GetGameObject().ComponentCount();
    for (size_t i = 0; i < count; ++i)
    {
        GameObject* o = object.Get();
        Collider* otherCollider = other.Get();
        if (!o || !otherCollider || i >= o->ComponentCount() || !o->ActiveInHierarchy())
        {
            return;
        }
        Component& component = o->ComponentAt(i);
        if (!component.Enabled())
        {
            continue;
        }
        try
        {
            component.OnTriggerEnter(*otherCollider);
        }
        catch (const std::exception& e)
        {
            Log::Exception(e);
        }
    }
}

} // namespace

void TriggerPairs::Add(uint64_t idA, Handle<Collider> a, uint64_t idB, Handle<Collider> b)
{
    if (idA > idB)
    {
        std::swap(idA, idB);
        std::swap(a, b);
    }
    _current.push_back({idA, idB, a, b});
}

void TriggerPairs::DispatchEntered()
{
    std::sort(_current.begin(), _current.end(), Before);
    _current.erase(std::unique(_current.begin(), _current.end(), Same), _current.end());
    _entered.clear();
    std::set_difference(_current.begin(), _current.end(), _previous.begin(), _previous.end(),
                        std::back_inserter(_entered), Before);
    std::swap(_previous, _current);

    for (const TriggerPair& pair : _entered)
    {
        Collider* a = pair.FirstCollider.Get();
        Collider* b = pair.SecondCollider.Get();
        // A collider switched off (or off and on again) by an earlier callback of this step has left the pair,
        // and an object destroyed by one is done with: a coin is never collected twice.
        if (!a || !b || a->_serial != pair.First || b->_serial != pair.Second)
        {
            continue;
        }
        if (IsBeingDestroyed(a->GetGameObject()) || IsBeingDestroyed(b->GetGameObject()))
        {
            continue;
        }
        // Once started, a pair reaches both objects, even if the first one's callback destroys something.
        const bool aFirst = a->IsTrigger() || !b->IsTrigger();
        const Handle<Collider> first(aFirst ? a : b);
        const Handle<Collider> second(aFirst ? b : a);
        SendTriggerEnter(first, second);
        SendTriggerEnter(second, first);
    }
}

} // namespace Engine
