#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace Engine
{

// A rounded panel behind whatever else the object draws: its layout rectangle filled with color, corners
// rounded by cornerRadius (reference pixels, capped by the renderer at half the shorter side). Data for the
// renderer only: it is not a raycast target and not listed by DumpVisibleUi (add an Image for either).
//
// Scene fields: "cornerRadius" [16], "color" [white].
class PanelStyle : public Component
{
    ENGINE_COMPONENT("PanelStyle")
public:
    float CornerRadius = 16.0f;
    Color PanelColor{1.0f};

    static void Reflect(TypeBuilder<PanelStyle>& type);
};

} // namespace Engine
