/*
 * Gives a label its default dark grey and connects its scene keys.
 */
#include "engine/ui/Text.h"

namespace Engine
{

Text::Text()
    : Graphic(Color(0.196f, 0.196f, 0.196f, 1.0f))
{}

void Text::Reflect(TypeBuilder<Text>& type)
{
    // Colour goes through SetColor, while the other keys bind straight to members.
    type.Field("text", &Text::_text)
        .Field("fontSize", &Text::FontSize)
        .Field("minFontSize", &Text::MinFontSize)
        .Field("wrap", &Text::Wrap)
        .Custom("color", [](Text& t, const FieldValue& v) { t.SetColor(v.AsVec4()); })
        .Field("alignment", &Text::Alignment)
        .Field("bold", &Text::Bold)
        .Field("raycastTarget", &Text::RaycastTarget);
}

} // namespace Engine
