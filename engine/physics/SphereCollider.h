#pragma once

#include "engine/physics/Collider.h"

namespace Engine
{

template <class T>
class TypeBuilder;

// A sphere; under a non-uniform scale its radius follows the largest axis.
class SphereCollider : public Collider
{
    ENGINE_COMPONENT("SphereCollider")
public:
    SphereCollider()
        : Collider(ColliderShape::Sphere)
    {}

    static void Reflect(TypeBuilder<SphereCollider>& t);

    // Radius in the object's local units, 0.5 by default; takes effect on the next step or query.
    float Radius() const { return _radius; }

    void SetRadius(float radius);

private:
    float _radius = 0.5f;
};

} // namespace Engine
