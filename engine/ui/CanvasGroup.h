#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{

// Transparency and input for a whole subtree: the alphas of every enabled group at or above an object multiply
// into what it is drawn with, and a group that does not block raycasts, or is not interactable, takes its
// subtree out of hit testing, so touches fall through to whatever lies below.
//
// Scene fields: "alpha" [1], "interactable" [true], "blocksRaycasts" [true].
class CanvasGroup : public Component
{
    ENGINE_COMPONENT("CanvasGroup")
public:
    float Alpha = 1.0f; // read clamped to [0, 1]
    bool Interactable = true;
    bool BlocksRaycasts = true;

    static void Reflect(TypeBuilder<CanvasGroup>& type);

    // The product of the alphas of the enabled groups on object and its ancestors (1 without any).
    static float GroupAlpha(const GameObject& object);
    // False when an enabled group on object or an ancestor does not block raycasts or is not interactable.
    static bool AllowsInput(const GameObject& object);
    // False when an enabled group on object or an ancestor is not interactable (controls ignore clicks then).
    static bool GroupsInteractable(const GameObject& object);
};

} // namespace Engine
