#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace Engine
{

// A line of text in the world (floating texts such as "+10"), drawn by the renderer as a quad that faces the
// camera, centred on its object. Headless runs keep it as data.
class TextMesh3D : public Component
{
    ENGINE_COMPONENT("TextMesh3D")
public:
    std::string Text;
    float Size = 0.5f; // metres: the font size, before the object's scale
    Color TextColor{1.0f, 1.0f, 1.0f, 1.0f};

    static void Reflect(TypeBuilder<TextMesh3D>& t);
};

} // namespace Engine
