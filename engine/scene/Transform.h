#pragma once

#include <cstdint>

#include "engine/base/Math.h"

namespace Engine
{

class GameObject;

enum class Space
{
    World,
    Self,
};

// Placement of a scene object: local position, rotation and scale relative to the parent, with the world
// values derived lazily. Every change bumps a version on the object and its descendants so that systems
// holding copies of world placement (physics) can tell what moved.
class Transform
{
public:
    explicit Transform(GameObject& owner)
        : _owner(&owner)
    {
    }

    GameObject& GetGameObject() const { return *_owner; }
    Transform* Parent() const;

    Vec3 LocalPosition() const { return _localPosition; }
    Quat LocalRotation() const { return _localRotation; }
    Vec3 LocalScale() const { return _localScale; }

    // Where the local position and scale are kept, for a reader that looks at them again and again (a held pose).
    const Vec3& LocalPositionRef() const { return _localPosition; }

    const Vec3& LocalScaleRef() const { return _localScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    Vec3 LocalEulerAngles() const { return EulerFromQuat(_localRotation); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

    Vec3 Position() const;
    // Position() to the bit, leaving this transform's own cached placement as it is (the parent's is brought up
    // to date): for a query that looks at many objects and keeps few.
    Vec3 PositionUncached() const;
    // PositionUncached().z to the bit, and no more: for a query that tells most objects far along z alone.
    float PositionZUncached() const;
    Quat Rotation() const;
    // World scale, ignoring shear from rotated non-uniform parents.
    Vec3 LossyScale() const;
    // LossyScale() to the bit, leaving this transform's cached placement as it is, as PositionUncached does.
    Vec3 LossyScaleUncached() const;
    // PositionUncached() and LossyScaleUncached() in one read.
    void PositionAndScaleUncached(Vec3& position, Vec3& scale) const;
    // Rotation() to the bit, leaving this transform's cached placement as it is, as PositionUncached does.
    Quat RotationUncached() const;
    // Position(), Rotation() and LossyScale() to the bit in one read, leaving this transform's cached placement as
    // it is: for a reader that needs no more of the placement than these, and looks once before the next move.
    void PlacementUncached(Vec3& position, Quat& rotation, Vec3& scale) const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q);
    Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }

    // Turns by angleDegrees about axis, given in world or local space.
    void Rotate(Vec3 axis, float angleDegrees, Space space = Space::Self);
    void Translate(Vec3 delta, Space space = Space::Self);

    Vec3 Forward() const { return Rotation() * VEC3_FORWARD; }
    Vec3 Up() const { return Rotation() * VEC3_UP; }
    Vec3 Right() const { return Rotation() * VEC3_RIGHT; }

    const Mat4& LocalToWorld() const;
    // The inverse of LocalToWorld(), kept until the placement next changes: objects that physics moves under a
    // still parent set their world position through it every step.
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1.0f)); }
    Vec3 InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocal() * Vec4(world, 1.0f)); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }

    // Grows whenever the world placement may have changed.
    uint64_t Version() const { return _version; }

private:
    friend class GameObject;
    friend class SceneBuilder;

    void MarkDirty();
    void UpdateWorld() const
    {
        if (_dirty)
        {
            ComposeWorld();
        }
    }
    void ComposeWorld() const;

    GameObject* _owner;
    Vec3 _localPosition{0.0f};
    Quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 _localScale{1.0f};

    mutable bool _dirty = true;
    mutable Mat4 _localToWorld{1.0f};
    mutable Mat4 _worldToLocal{1.0f};
    mutable bool _inverseFresh = false; // _worldToLocal is the inverse of the current _localToWorld
    mutable Quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 _lossyScale{1.0f};
    uint64_t _version = 1;
};

} // namespace Engine
