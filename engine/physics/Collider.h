#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace Engine
{

class Rigidbody;

// The solid a collider describes; each kind has its own component type.
enum class ColliderShape
{
    Sphere,
    Box,
};

// Base of the shapes that take part in physics. A collider on an object with a Rigidbody is part of that
// body; without one it is a static collider that still follows its object when the object (or a parent)
// is moved or animated. Sizes follow the object's world (lossy) scale.
//
// Friction and bounciness of two touching colliders combine by multiplying (Bullet's rule): 0.5 on 0.5
// grips like 0.25, and a bounciness of 0 on either side never bounces.
class Collider : public Component
{
public:
    // Which solid this is (each has its component type).
    ColliderShape Shape() const { return _shape; }

    // A trigger has no contact response; touching it calls OnTriggerEnter on both objects.
    bool IsTrigger() const { return _isTrigger; }

    void SetIsTrigger(bool isTrigger);

    // Offset of the shape from the object's origin, in the object's local units.
    Vec3 Center() const { return _center; }

    void SetCenter(Vec3 center);

    // Coulomb friction coefficient, 0.5 by default.
    float Friction() const { return _friction; }

    void SetFriction(float friction);

    // Restitution in [0, 1], 0 by default.
    float Bounciness() const { return _bounciness; }

    void SetBounciness(float bounciness);

    // The enabled Rigidbody of this object, or nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;

protected:
    explicit Collider(ColliderShape shape)
        : _shape(shape)
    {}

    void OnEnable() final;
    void OnDisable() final;
    // Tells the physics world that the shape must be rebuilt (no effect while switched off).
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class TriggerPairs;

    ColliderShape _shape;
    Vec3 _center{0.0f};
    bool _isTrigger = false;
    float _friction = 0.5f;
    float _bounciness = 0.0f;
    // The world's id of this collider while it is switched on (0 otherwise); a new one on every switch-on,
    // so that trigger entries recorded before it was switched off never match again.
    uint64_t _serial = 0;
};

} // namespace Engine
