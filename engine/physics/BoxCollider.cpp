/*
 * Stores the box's size and reports real changes to the base collider.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/physics/ColliderFields.h"

namespace Engine
{

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t)
{
    t.Custom("size", [](BoxCollider& c, const FieldValue& v) { c.SetSize(v.AsVec3()); });
    ReflectColliderFields(t);
}

void BoxCollider::SetSize(Vec3 size)
{
    // Setting an equal size again signals nothing.
    if (_size != size)
    {
        _size = size;
        ShapeChanged();
    }
}

} // namespace Engine
