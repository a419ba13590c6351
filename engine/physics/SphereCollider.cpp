/*
 * Stores the sphere's radius and reports a shape change only when the value differs; the reflected
 * field uses the same setter.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/physics/ColliderFields.h"

namespace Engine
{

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t)
{
    t.Custom("radius", [](SphereCollider& c, const FieldValue& v) { c.SetRadius(v.AsFloat()); });
    ReflectColliderFields(t);
}

void SphereCollider::SetRadius(float radius)
{
    if (_radius != radius)
    {
        _radius = radius;
        ShapeChanged();
    }
}

} // namespace Engine
