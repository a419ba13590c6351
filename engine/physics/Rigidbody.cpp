/*
 * Holds a body's settings and forwards changes to the runtime's PhysicsWorld while _registered is
 * set. Mass, drag, gravity, kinematic state and constraints are stored here in either case, so
 * they survive being set early. Velocities have two homes: these fields while unregistered, the
 * world's Bullet body afterwards. Forces and wake-ups have no such store and are dropped while
 * unregistered. OnEnable and OnDisable announce the body to the world, and nothing here writes
 * _registered itself.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t)
{
    using C = RigidbodyConstraints;
    // Each field goes through its setter rather than straight into the member, so a value applied
    // to a registered body also reaches the world. The six freeze fields change one flag each, so
    // their order doesn't matter.
    t.Custom("mass", [](Rigidbody& r, const FieldValue& v) { r.SetMass(v.AsFloat()); })
        .Custom("drag", [](Rigidbody& r, const FieldValue& v) { r.SetDrag(v.AsFloat()); })
        .Custom("angularDrag", [](Rigidbody& r, const FieldValue& v) { r.SetAngularDrag(v.AsFloat()); })
        .Custom("useGravity", [](Rigidbody& r, const FieldValue& v) { r.SetUseGravity(v.AsBool()); })
        .Custom("isKinematic", [](Rigidbody& r, const FieldValue& v) { r.SetIsKinematic(v.AsBool()); })
        .Custom("freezePositionX",
                [](Rigidbody& r, const FieldValue& v) { r.SetConstraint(C::FreezePositionX, v.AsBool()); })
        .Custom("freezePositionY",
                [](Rigidbody& r, const FieldValue& v) { r.SetConstraint(C::FreezePositionY, v.AsBool()); })
        .Custom("freezePositionZ",
                [](Rigidbody& r, const FieldValue& v) { r.SetConstraint(C::FreezePositionZ, v.AsBool()); })
        .Custom("freezeRotationX",
                [](Rigidbody& r, const FieldValue& v) { r.SetConstraint(C::FreezeRotationX, v.AsBool()); })
        .Custom("freezeRotationY",
                [](Rigidbody& r, const FieldValue& v) { r.SetConstraint(C::FreezeRotationY, v.AsBool()); })
        .Custom("freezeRotationZ",
                [](Rigidbody& r, const FieldValue& v) { r.SetConstraint(C::FreezeRotationZ, v.AsBool()); });
}

void Rigidbody::SetMass(float kilograms)
{
    _mass = kilograms;
    SettingsChanged();
}

void Rigidbody::SetDrag(float perSecond)
{
    _drag = perSecond;
    SettingsChanged();
}

void Rigidbody::SetAngularDrag(float perSecond)
{
    _angularDrag = perSecond;
    SettingsChanged();
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    _useGravity = useGravity;
    SettingsChanged();
}

void Rigidbody::SetIsKinematic(bool isKinematic)
{
    // Setting the same value again must not cost a rebuild of the object's bodies.
    if (_isKinematic == isKinematic)
    {
        return;
    }
    _isKinematic = isKinematic;
    // Dynamic and kinematic bodies are different kinds of Bullet body: the object's bodies are rebuilt.
    if (_registered)
    {
        GetRuntime().System<PhysicsWorld>().RigidbodyRetyped(*this);
    }
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints)
{
    // The mask drops bits outside the six axis flags: 131 (128 + 2 + 1) is stored as 2,
    // FreezePositionX alone.
    _constraints = constraints & RigidbodyConstraints::FreezeAll;
    SettingsChanged();
}

void Rigidbody::SetConstraint(RigidbodyConstraints flag, bool on)
{
    // Other axes keep their state: with X and Y positions frozen (2 | 4 = 6), switching X off
    // gives 6 & 124 = 4, leaving Y frozen.
    SetConstraints(on ? _constraints | flag : _constraints & ~flag);
}

void Rigidbody::SettingsChanged()
{
    if (_registered)
    {
        GetRuntime().System<PhysicsWorld>().RigidbodySettingsChanged(*this);
    }
}

Vec3 Rigidbody::Velocity() const
{
    // The last argument picks the linear (false) or angular (true) velocity.
    return _registered ? GetRuntime().System<PhysicsWorld>().BodyVelocity(*this, false) : _velocity;
}

void Rigidbody::SetVelocity(Vec3 metresPerSecond)
{
    if (_registered)
    {
        GetRuntime().System<PhysicsWorld>().SetBodyVelocity(*this, metresPerSecond, false);
    }
    else
    {
        _velocity = metresPerSecond;
    }
}

Vec3 Rigidbody::AngularVelocity() const
{
    return _registered ? GetRuntime().System<PhysicsWorld>().BodyVelocity(*this, true) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vec3 radiansPerSecond)
{
    if (_registered)
    {
        GetRuntime().System<PhysicsWorld>().SetBodyVelocity(*this, radiansPerSecond, true);
    }
    else
    {
        _angularVelocity = radiansPerSecond;
    }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode)
{
    // Unlike a velocity, a push given before registration is lost, not saved for later.
    if (_registered)
    {
        GetRuntime().System<PhysicsWorld>().AddBodyForce(*this, force, mode, false);
    }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode)
{
    if (_registered)
    {
        GetRuntime().System<PhysicsWorld>().AddBodyForce(*this, torque, mode, true);
    }
}

void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier, ForceMode mode)
{
    // The body's centre of mass is its object's origin.
    const Vec3 centre = GetTransform().Position();
    const float distance = glm::length(centre - position);
    // A body exactly at the radius passes this test but gets a falloff of 0.
    if (radius > 0.0f && distance > radius)
    {
        return;
    }
    // Testing the radius first also avoids dividing by zero. With radius 10 and distance 4 the
    // falloff is 0.6, so a force of 500 pushes with 300.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Lowering the apparent explosion point tilts the push upwards, the way blasts throw things into the air.
    const Vec3 away = centre - (position - VEC3_UP * upwardsModifier);
    // Measured from the lowered point, so it can differ from distance; the modifier changes the
    // direction but not the strength. When the two points coincide there is no direction to
    // normalise, and the push goes straight up.
    const float length = glm::length(away);
    const Vec3 direction = length > 1e-6f ? away / length : VEC3_UP;
    AddForce(direction * (force * falloff), mode);
}

void Rigidbody::MovePosition(Vec3 position)
{
    // Only the transform changes here; the world picks up the new pose when it next syncs
    // transforms.
    GetTransform().SetPosition(position);
}

void Rigidbody::WakeUp()
{
    if (_registered)
    {
        GetRuntime().System<PhysicsWorld>().WakeBody(*this);
    }
}

bool Rigidbody::IsSleeping() const
{
    // An unregistered body counts as awake, and the world isn't asked.
    return _registered && GetRuntime().System<PhysicsWorld>().IsBodySleeping(*this);
}

void Rigidbody::OnEnable()
{
    GetRuntime().System<PhysicsWorld>().RigidbodyEnabled(*this);
}

void Rigidbody::OnDisable()
{
    GetRuntime().System<PhysicsWorld>().RigidbodyDisabled(*this);
}

} // namespace Engine
