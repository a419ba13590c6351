#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace Engine
{

template <class T>
class TypeBuilder;

// How AddForce and AddTorque use their vector.
enum class ForceMode
{
    Force,          // newtons (newton-metres for torque) over the next step; heavier bodies gain less
    Acceleration,   // m/s² (rad/s² for torque) over the next step, whatever the mass
    Impulse,        // newton-seconds at once; heavier bodies gain less
    VelocityChange, // m/s (rad/s for torque) added at once, whatever the mass
};

// Axes along which a body may not move or about which it may not turn, in world axes.
enum class RigidbodyConstraints : uint32_t
{
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}

constexpr RigidbodyConstraints operator~(RigidbodyConstraints a)
{
    return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) &
                                             static_cast<uint32_t>(RigidbodyConstraints::FreezeAll));
}

// Whether any of flags is set in set.
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags)
{
    return (set & flags) != RigidbodyConstraints::None;
}

// Makes its object a simulated body made of the colliders on the same object (colliders on child objects
// stay static colliders of their own). A dynamic body moves under gravity, forces and contacts, and writes
// its pose to the object after every physics step; setting the object's transform between steps teleports
// it. A kinematic body follows its object's transform and pushes dynamic bodies without being pushed.
// Everything may be set before the body first steps (values are kept) or at any time after.
class Rigidbody : public Component
{
    ENGINE_COMPONENT("Rigidbody")
public:
    static void Reflect(TypeBuilder<Rigidbody>& t);

    // Mass in kilograms, 1 by default.
    float Mass() const { return _mass; }

    void SetMass(float kilograms);

    // Linear drag in 1/s: every step the velocity is multiplied by 1 / (1 + drag · dt). 0 by default.
    float Drag() const { return _drag; }

    void SetDrag(float perSecond);

    // The same for the angular velocity, 0.05 by default.
    float AngularDrag() const { return _angularDrag; }

    void SetAngularDrag(float perSecond);

    bool UseGravity() const { return _useGravity; }

    void SetUseGravity(bool useGravity);

    bool IsKinematic() const { return _isKinematic; }

    void SetIsKinematic(bool isKinematic);

    RigidbodyConstraints Constraints() const { return _constraints; }

    void SetConstraints(RigidbodyConstraints constraints);

    // Linear velocity in m/s (of a kinematic body: the one its movement gave it in the last step).
    Vec3 Velocity() const;
    // Sets the linear velocity in m/s; frozen axes stay at 0; ignored by kinematic bodies.
    void SetVelocity(Vec3 metresPerSecond);
    // Angular velocity in rad/s about world axes.
    Vec3 AngularVelocity() const;
    // Sets the angular velocity in rad/s; frozen axes stay at 0; ignored by kinematic bodies.
    void SetAngularVelocity(Vec3 radiansPerSecond);

    // Pushes the body's centre; see ForceMode for the units. No effect on kinematic bodies.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Turns the body about world axes; see ForceMode for the units.
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Pushes the body away from an explosion at position (world units): along the line from the explosion
    // point, lowered by upwardsModifier metres, to the body's centre; scaled by 1 - distance / radius with
    // the distance from position to the body's centre; nothing beyond radius; full force when radius is 0.
    void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);
    // Moves the object to position (world units) for the next step: a kinematic body travels there with the
    // matching velocity, a dynamic one is teleported.
    void MovePosition(Vec3 position);

    // Wakes a sleeping body; a body sleeps after about 2 s of rest and wakes when touched or pushed.
    void WakeUp();
    // Whether Bullet has put the body to sleep (false before it first steps).
    bool IsSleeping() const;

protected:
    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;

    void SetConstraint(RigidbodyConstraints flag, bool on);
    void SettingsChanged();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    // Kept while no Bullet body exists (before the first step, while switched off); the body starts with them.
    Vec3 _velocity{0.0f};
    Vec3 _angularVelocity{0.0f};
    // Managed by the world: whether it counts this body, and the slot of its Bullet body (-1: none yet).
    bool _registered = false;
    int _actor = -1;
};

} // namespace Engine
