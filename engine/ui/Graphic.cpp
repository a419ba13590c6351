/*
 * Scales a graphic's own alpha, limited to [0, 1], by its canvas groups' alpha.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine
{

float Graphic::EffectiveAlpha() const
{
    return Clamp01(_color.a) * CanvasGroup::GroupAlpha(GetGameObject());
}

} // namespace Engine
