#pragma once

#include "engine/physics/Collider.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{

// Registers the fields every collider type shares, under the names scene files use.
template <class T>
void ReflectColliderFields(TypeBuilder<T>& t)
{
    t.Custom("center", [](T& c, const FieldValue& v) { c.SetCenter(v.AsVec3()); })
        .Custom("isTrigger", [](T& c, const FieldValue& v) { c.SetIsTrigger(v.AsBool()); })
        .Custom("friction", [](T& c, const FieldValue& v) { c.SetFriction(v.AsFloat()); })
        .Custom("bounciness", [](T& c, const FieldValue& v) { c.SetBounciness(v.AsFloat()); });
}

} // namespace Engine
