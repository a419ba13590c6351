/*
 * Start binds the object's renderer and makes room for one texture offset; Update then rewrites
 * one axis of that offset, leaving the other axis alone, and skips the work while paused or
 * unbound.
 */
#include "game/feedback/MaterialOffsetAnimator.h"

#include "engine/scene/RenderComponents.h"
#include "engine/scene/Time.h"

namespace Brindlemoss::Casual::SDK
{

void MaterialOffsetAnimator::Reflect(Engine::TypeBuilder<MaterialOffsetAnimator>& t)
{
    t.Field("Axis", &MaterialOffsetAnimator::Axis)
        .Field("Speed", &MaterialOffsetAnimator::Speed)
        .Field("MaterialIndex", &MaterialOffsetAnimator::MaterialIndex);
}

void MaterialOffsetAnimator::Start()
{
    // The object's own renderer: its materials are this object's copies, so nothing else scrolls along.
    auto* renderer = GetGameObject().GetComponent<Engine::MeshRenderer>();
    if (renderer && MaterialIndex >= 0)
    {
        // The list only grows: index 2 on an empty list gives three zero offsets, so Update can
        // index it unchecked.
        if (renderer->TextureOffsets.size() <= static_cast<size_t>(MaterialIndex))
        {
            renderer->TextureOffsets.resize(static_cast<size_t>(MaterialIndex) + 1, Engine::Vec2(0.0f));
        }
        MaterialReference = renderer;
    }
}

void MaterialOffsetAnimator::Update()
{
    if (Paused)
    {
        return;
    }
    // The clock runs on through a pause: at Speed -0.1, pausing from 10 s to 15 s takes the offset
    // from -1 to -1.5 on resuming.
    Offset = static_cast<float>(Engine::Time::Elapsed()) * Speed;
    if (Engine::MeshRenderer* renderer = MaterialReference.Get())
    {
        Engine::Vec2& offset = renderer->TextureOffsets[static_cast<size_t>(MaterialIndex)];
        (Axis == OffsetAxis::Y ? offset.y : offset.x) = Offset;
    }
}

} // namespace Brindlemoss::Casual::SDK
