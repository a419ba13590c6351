/*
 * Setters store a value only when it differs, then queue a rebuild of the object's bodies through
 * ShapeChanged; switching on or off goes to PhysicsWorld, which assigns or clears the serial.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace Engine
{

void Collider::SetIsTrigger(bool isTrigger)
{
    if (_isTrigger != isTrigger)
    {
        _isTrigger = isTrigger;
        ShapeChanged();
    }
}

void Collider::SetCenter(Vec3 center)
{
    if (_center != center)
    {
        _center = center;
        ShapeChanged();
    }
}

void Collider::SetFriction(float friction)
{
    if (_friction != friction)
    {
        _friction = friction;
        // A body with several colliders takes friction and bounciness from its first one.
        ShapeChanged();
    }
}

void Collider::SetBounciness(float bounciness)
{
    if (_bounciness != bounciness)
    {
        _bounciness = bounciness;
        ShapeChanged();
    }
}

Rigidbody* Collider::AttachedRigidbody() const
{
    Rigidbody* body = GetComponent<Rigidbody>();
    return body && body->IsActiveAndEnabled() ? body : nullptr;
}

void Collider::OnEnable()
{
    GetRuntime().System<PhysicsWorld>().ColliderEnabled(*this);
}

void Collider::OnDisable()
{
    // The serial becomes 0 at once, but Bullet's body stays until the next flush.
    GetRuntime().System<PhysicsWorld>().ColliderDisabled(*this);
}

void Collider::ShapeChanged()
{
    // Before the object is placed (scene files set fields first) there is nothing to update.
    if (_serial != 0)
    {
        // Only marks the object dirty, so several setters in a row cost one rebuild.
        GetRuntime().System<PhysicsWorld>().ColliderChanged(*this);
    }
}

} // namespace Engine
