#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace Engine
{

// What Text and Image share: a colour, whether touches can hit it, and where it lies. The renderer draws a
// graphic over its object's layout rectangle with GetColor() * Tint and the alpha of the canvas groups above.
class Graphic : public Component
{
public:
    Color GetColor() const { return _color; }

    void SetColor(Color color) { _color = color; }

    // Only the alpha channel (animation writes it on its own).
    void SetAlpha(float alpha) { _color.a = alpha; }

    // Where the colour's alpha is kept, for a reader that looks at it again and again (a held pose).
    const float& AlphaRef() const { return _color.a; }

    // Touches that land on the rectangle hit this graphic; false lets them through to what lies below.
    bool RaycastTarget = true;
    // A multiplier of the colour set at run time (a Button's colour transition); not a scene field.
    Color Tint{1.0f};

    // The colour's alpha times the canvas groups' alphas above; 0 means nothing shows.
    float EffectiveAlpha() const;

    // The rectangle the graphic covers, in screen pixels.
    UiRect ScreenRect() const { return LayoutOf(GetGameObject()).Screen(); }

protected:
    explicit Graphic(Color color)
        : _color(color)
    {}

private:
    Color _color;
};

} // namespace Engine
