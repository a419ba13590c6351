#pragma once

#include "engine/render/Canvas2D.h"
#include "engine/render/TextFitter.h"
#include "engine/render/TextureCache.h"

namespace Engine
{

class Runtime;
class GameObject;
class Text;
struct UiRect;

// Draws the interface: every root canvas in its drawing order, each tree depth first so children cover their
// parents; per object its rounded panel, then its image, then its text, with the alphas of the canvas groups
// above multiplied in.
class UiRenderer
{
public:
    void Draw(Runtime& world, Canvas2D& canvas, TextTextureCache& texts, ImageTextureCache& images, TextFitter& fitter);

private:
    void DrawObject(const GameObject& object, Canvas2D& canvas, TextTextureCache& texts, ImageTextureCache& images,
                    TextFitter& fitter);
    // Fits the label into its rectangle, draws it, and records where it went on the label.
    void DrawText(const Text& text, const UiRect& rect, float scale, Canvas2D& canvas, TextTextureCache& texts,
                  TextFitter& fitter);
};

} // namespace Engine
