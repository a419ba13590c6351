#pragma once

#include "engine/render/Canvas2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace Engine
{

// The developer overlay (--dev): the last frame's counters in a corner, and a badge that flashes with each
// haptic pulse the game asks for, named and coloured by its kind, so haptics can be checked on a machine
// without a rumble motor.
class DevOverlay
{
public:
    void Draw(Canvas2D& canvas, TextTextureCache& texts, const RenderStats& last, double now, int width, int height);
};

} // namespace Engine
