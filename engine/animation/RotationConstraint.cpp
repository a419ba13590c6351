#include "engine/animation/RotationConstraint.h"

#include "engine/scene/Transform.h"

namespace Engine
{

void RotationConstraint::Reflect(TypeBuilder<RotationConstraint>& type)
{
    type.Field("sources", &RotationConstraint::Sources)
        .Field("constraintActive", &RotationConstraint::ConstraintActive);
}

void RotationConstraint::LateUpdate()
{
    if (ConstraintActive)
    {
        Apply();
    }
}

void RotationConstraint::Apply()
{
    // Blends source by source: each new one moves the running blend towards it by its share of the weight so far.
    float total = 0.0f;
    Quat blended = QuatIdentity();
    for (const ConstraintSource& source : Sources)
    {
        const GameObject* object = source.Source.Get();
        if (!object || source.Weight <= 0.0f)
        {
            continue;
        }
        const Quat rotation = object->GetTransform().Rotation();
        total += source.Weight;
        blended = total == source.Weight ? rotation : glm::slerp(blended, rotation, source.Weight / total);
    }
    if (total > 0.0f)
    {
        GetTransform().SetRotation(glm::normalize(blended));
    }
}

} // namespace Engine
