#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace Engine
{

// One object whose world rotation a RotationConstraint follows, and how much it counts.
struct ConstraintSource
{
    Handle<GameObject> Source;
    float Weight = 1.0f;

    static void Reflect(StructFields<ConstraintSource>& f)
    {
        f.Field("source", &ConstraintSource::Source).Field("weight", &ConstraintSource::Weight);
    }
};

// Keeps its object's world rotation on the weighted blend of its sources' world rotations, whatever its parent
// does, once the other components have moved things for the frame (after animation, in LateUpdate). With no live
// source, or while inactive, it leaves the rotation alone.
class RotationConstraint : public Component
{
    ENGINE_COMPONENT("RotationConstraint")
public:
    static void Reflect(TypeBuilder<RotationConstraint>& type);

    std::vector<ConstraintSource> Sources;
    bool ConstraintActive = false;

    void SetSources(std::vector<ConstraintSource> sources) { Sources = std::move(sources); }

    // Applies the constraint now (it also runs every frame while active).
    void Apply();

protected:
    void LateUpdate() override;
};

} // namespace Engine
