/*
 * Answers what the enabled CanvasGroups on an object and its ancestors add up to: an alpha, and
 * whether input is let through. The three queries share one upward walk and differ in what their
 * visitor reads and when it stops. Nothing is cached, so a changed field counts from the next
 * query on.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"

namespace Engine
{

namespace
{

// Calls visit with every enabled group on object and its ancestors, nearest first, until it returns false.
template <class Visit>
void ForEachEnabledGroup(const GameObject& object, Visit&& visit)
{
    for (const GameObject* o = &object; o; o = o->Parent())
    {
        for (size_t i = 0; i < o->ComponentCount(); ++i)
        {
            const auto* group = ComponentCast<CanvasGroup>(&o->ComponentAt(i));
            if (group && group->Enabled() && !visit(*group))
            {
                return;
            }
        }
    }
}

} // namespace

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& type)
{
    type.Field("alpha", &CanvasGroup::Alpha)
        .Field("interactable", &CanvasGroup::Interactable)
        .Field("blocksRaycasts", &CanvasGroup::BlocksRaycasts);
}

float CanvasGroup::GroupAlpha(const GameObject& object)
{
    float alpha = 1.0f;
    ForEachEnabledGroup(object, [&](const CanvasGroup& group) {
        // Each group is clamped before multiplying: alphas of 1.5 and 0.5 give 0.5, not 0.75.
        alpha *= Clamp01(group.Alpha);
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInput(const GameObject& object)
{
    bool allows = true;
    ForEachEnabledGroup(object, [&](const CanvasGroup& group) {
        // Overwriting the result works as an "and" over the groups, because the walk stops at the
        // first false.
        allows = group.BlocksRaycasts && group.Interactable;
        return allows;
    });
    return allows;
}

bool CanvasGroup::GroupsInteractable(const GameObject& object)
{
    bool interactable = true;
    ForEachEnabledGroup(object, [&](const CanvasGroup& group) {
        interactable = group.Interactable;
        return interactable;
    });
    return interactable;
}

} // namespace Engine
