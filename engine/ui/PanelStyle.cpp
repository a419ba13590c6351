/*
 * Ties the scene keys to the two members that hold the panel's look.
 */
#include "engine/ui/PanelStyle.h"

namespace Engine
{

void PanelStyle::Reflect(TypeBuilder<PanelStyle>& type)
{
    type.Field("cornerRadius", &PanelStyle::CornerRadius).Field("color", &PanelStyle::PanelColor);
}

} // namespace Engine
