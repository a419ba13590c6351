#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"

namespace Engine
{

Transform* Transform::Parent() const
{
    GameObject* parent = _owner->Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::MarkDirty()
{
    ++_version;
    if (_dirty)
    {
        // Descendants of a dirty transform are dirty already; their versions changed when it went dirty
        // and no one has read their world placement since.
        return;
    }
    _dirty = true;
    for (size_t i = 0; i < _owner->ChildCount(); ++i)
    {
        _owner->Child(i).GetTransform().MarkDirty();
    }
}

void Transform::ComposeWorld() const
{
    // T * R * S composed directly: the rotation's columns scaled, the translation in the last column.
    const glm::mat3 r = glm::mat3_cast(_localRotation);
    Mat4 local(1.0f);
    local[0] = Vec4(r[0] * _localScale.x, 0.0f);
    local[1] = Vec4(r[1] * _localScale.y, 0.0f);
    local[2] = Vec4(r[2] * _localScale.z, 0.0f);
    local[3] = Vec4(_localPosition, 1.0f);
    if (const GameObject* parentObject = _owner->Parent())
    {
        // The parent is brought up to date once and read directly, not through three accessors that each check it.
        const Transform& parent = parentObject->GetTransform();
        parent.UpdateWorld();
        _localToWorld = parent._localToWorld * local;
        _worldRotation = glm::normalize(parent._worldRotation * _localRotation);
        _lossyScale = parent._lossyScale * _localScale;
    }
    else
    {
        _localToWorld = local;
        _worldRotation = _localRotation;
        _lossyScale = _localScale;
    }
    _inverseFresh = false;
    _dirty = false;
}

const Mat4& Transform::LocalToWorld() const
{
    UpdateWorld();
    return _localToWorld;
}

Mat4 Transform::WorldToLocal() const
{
    UpdateWorld();
    if (!_inverseFresh)
    {
        _worldToLocal = glm::inverse(_localToWorld);
        _inverseFresh = true;
    }
    return _worldToLocal;
}

Quat Transform::Rotation() const
{
    UpdateWorld();
    return _worldRotation;
}

Vec3 Transform::LossyScale() const
{
    UpdateWorld();
    return _lossyScale;
}

Vec3 Transform::LossyScaleUncached() const
{
    if (!_dirty)
    {
        return _lossyScale;
    }
    const GameObject* parentObject = _owner->Parent();
    if (!parentObject)
    {
        return _localScale;
    }
    const Transform& parent = parentObject->GetTransform();
    parent.UpdateWorld();
    return parent._lossyScale * _localScale;
}

// A set that changes nothing (an animation holding its pose, a controller writing back what it read) leaves the
// version alone: systems following the object, physics above all, see it as still.
void Transform::SetLocalPosition(Vec3 p)
{
    if (p == _localPosition)
    {
        return;
    }
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quat q)
{
    const Quat normalized = glm::normalize(q);
    if (normalized == _localRotation)
    {
        return;
    }
    _localRotation = normalized;
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s)
{
    if (s == _localScale)
    {
        return;
    }
    _localScale = s;
    MarkDirty();
}

void Transform::SetPosition(Vec3 p)
{
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q)
{
    const Transform* parent = Parent();
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q)
{
    SetPosition(p);
    SetRotation(q);
}

void Transform::Rotate(Vec3 axis, float angleDegrees, Space space)
{
    const Quat turn = QuatAngleAxis(angleDegrees, axis);
    if (space == Space::Self)
    {
        SetLocalRotation(_localRotation * turn);
    }
    else
    {
        SetRotation(turn * Rotation());
    }
}

void Transform::Translate(Vec3 delta, Space space)
{
    if (space == Space::Self)
    {
        SetPosition(Position() + Rotation() * delta);
    }
    else
    {
        SetPosition(Position() + delta);
    }
}

} // namespace Engine
