/*
 * Binds a world text's members to the field names "text", "size" and "color".
 */
#include "engine/scene/TextMesh3D.h"

namespace Engine
{

void TextMesh3D::Reflect(TypeBuilder<TextMesh3D>& t)
{
    t.Field("text", &TextMesh3D::Text).Field("size", &TextMesh3D::Size).Field("color", &TextMesh3D::TextColor);
}

} // namespace Engine
