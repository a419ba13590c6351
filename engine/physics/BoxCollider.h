#pragma once

#include "engine/physics/Collider.h"

namespace Engine
{

template <class T>
class TypeBuilder;

// An axis-aligned box in the object's local frame.
class BoxCollider : public Collider
{
    ENGINE_COMPONENT("BoxCollider")
public:
    BoxCollider()
        : Collider(ColliderShape::Box)
    {}

    static void Reflect(TypeBuilder<BoxCollider>& t);

    // Full edge lengths in the object's local units, (1, 1, 1) by default; takes effect on the next step or query.
    Vec3 Size() const { return _size; }

    void SetSize(Vec3 size);

private:
    Vec3 _size{1.0f};
};

} // namespace Engine
