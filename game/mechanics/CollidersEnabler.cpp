/*
 * Switches two configured sets of colliders when the ball enters, one on and the other off. The
 * sets come from scene data through a custom reader, which rejects malformed entries at load.
 */
#include "game/mechanics/CollidersEnabler.h"

#include "engine/physics/Collider.h"

#include "game/mechanics/CollectibleController.h"

namespace Brindlemoss::Casual::Ball
{

namespace
{

// The collider base has no type name of its own, so the generic component-reference reader cannot name it.
std::vector<Engine::Handle<Engine::Collider>> ReadColliders(const Engine::FieldValue& v)
{
    if (!v.IsArray())
    {
        throw Engine::FieldError("expected a list of objects with colliders, got " + v.Describe());
    }
    std::vector<Engine::Handle<Engine::Collider>> colliders;
    for (size_t i = 0; i < v.Size(); ++i)
    {
        Engine::GameObject* object = v.At(i).AsObject();
        Engine::Collider* collider = object ? object->GetComponent<Engine::Collider>() : nullptr;
        // An entry that resolves to no object is kept as an empty handle, but an object without a
        // collider is an error, reported with its index and path.
        if (object && !collider)
        {
            throw Engine::FieldError("item " + std::to_string(i) + ": '" + object->Path() + "' has no collider");
        }
        colliders.emplace_back(collider);
    }
    return colliders;
}

} // namespace

void CollidersEnabler::Reflect(Engine::TypeBuilder<CollidersEnabler>& t)
{
    t.Custom("CollidersForEnable", [](CollidersEnabler& c, const Engine::FieldValue& v) {
         c.CollidersForEnable = ReadColliders(v);
     }).Custom("CollidersForDisable", [](CollidersEnabler& c, const Engine::FieldValue& v) {
        c.CollidersForDisable = ReadColliders(v);
    });
}

void CollidersEnabler::OnTriggerEnter(Engine::Collider& other)
{
    // There is no one-shot flag: each entry of the ball applies both lists again.
    if (!IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    for (const auto& collider : CollidersForEnable)
    {
        // Empty handles from the reader are skipped here.
        if (collider)
        {
            collider->SetEnabled(true);
        }
    }
    // Runs second, so a collider named in both lists ends up disabled.
    for (const auto& collider : CollidersForDisable)
    {
        if (collider)
        {
            collider->SetEnabled(false);
        }
    }
}

} // namespace Brindlemoss::Casual::Ball
