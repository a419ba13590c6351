/*
 * Draws the UI of a world onto a 2D canvas: from each root canvas it walks the object tree depth
 * first, painting an object's panel, then its image, then its text, then its children. What is
 * painted later lies on top, so this order decides overlap. Text is first fitted to its box in
 * whole pixels, then fetched as a texture, and where it landed is written back to the Text
 * component. Coordinates have y growing upward.
 */
#include "engine/render/UiRenderer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelStyle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

namespace
{

// Labels brighter than this (luminance, 0..1) are drawn with a drop shadow.
constexpr float LIGHT_TEXT = 0.7f;

FillEdge EdgeOf(ImageFillOrigin origin)
{
    switch (origin)
    {
        case ImageFillOrigin::Right:
            return FillEdge::Right;
        case ImageFillOrigin::Bottom:
            return FillEdge::Bottom;
        case ImageFillOrigin::Top:
            return FillEdge::Top;
        case ImageFillOrigin::Left:
        case ImageFillOrigin::Default:
            break;
    }
    return FillEdge::Left;
}

ImageFill FillOf(const Image& image)
{
    ImageFill fill;
    fill.Amount = image.FillAmount();
    fill.Origin = EdgeOf(image.EffectiveFillOrigin());
    fill.Clockwise = image.FillClockwise;
    switch (image.FillMethod)
    {
        case ImageFillMethod::Horizontal:
            fill.Kind = FillKind::Horizontal;
            break;
        case ImageFillMethod::Vertical:
            fill.Kind = FillKind::Vertical;
            break;
        case ImageFillMethod::Radial360:
            fill.Kind = FillKind::Radial;
            break;
        case ImageFillMethod::None:
            break;
    }
    return fill;
}

TextAlign HorizontalOf(TextAnchor anchor)
{
    switch (anchor)
    {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return TextAlign::Center;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return TextAlign::Right;
        default:
            return TextAlign::Left;
    }
}

// 0 top, 1 middle, 2 bottom.
int VerticalOf(TextAnchor anchor)
{
    // Relies on TextAnchor listing its values row by row from the top, three to a row: index 4
    // gives 4 / 3 = 1, the middle. Reordering the enum would break this.
    const int index = static_cast<int>(anchor);
    return index / 3;
}

Color Multiply(Color a, Color b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace

void UiRenderer::Draw(Runtime& world, Canvas2D& canvas, TextTextureCache& texts, ImageTextureCache& images,
                      TextFitter& fitter)
{
    for (Canvas* root : Canvas::RootCanvasesInDrawOrder(world))
    {
        DrawObject(root->GetGameObject(), canvas, texts, images, fitter);
    }
}

void UiRenderer::DrawText(const Text& text, const UiRect& rect, float scale, Canvas2D& canvas, TextTextureCache& texts,
                          TextFitter& fitter)
{
    // Never below 1 pixel: size 14 gives 21 at scale 1.5, and 1 at scale 0.02, where rounding
    // alone would give 0.
    const auto toPixels = [scale](int size) {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
    };
    TextFitRequest request;
    request.Text = text.GetText();
    request.Pixels = toPixels(text.FontSize);
    // A minimum of 0 or less gives the fitter two equal limits; a minimum above the font size is
    // cut down to it.
    request.MinPixels = text.MinFontSize > 0 ? std::min(request.Pixels, toPixels(text.MinFontSize)) : request.Pixels;
    request.Wrap = text.Wrap;
    request.Bold = text.Bold;
    request.BoxWidth = static_cast<int>(std::floor(rect.Size().x + 0.5f));
    request.BoxHeight = static_cast<int>(std::floor(rect.Size().y + 0.5f));
    // Held by reference until the end of the method, so check what Fit does to earlier results
    // before adding a second call.
    const TextFit& fit = fitter.Fit(request);
    const TextAlign align = HorizontalOf(text.Alignment);
    const TextureView texture = texts.Get(fit.Lines, fit.Pixels, text.GetColor(), align, text.Bold);
    // Nothing to show: SetDrawn is not reached, so this draw leaves no new record on the
    // component.
    if (!texture.Id)
    {
        return;
    }
    const Vec2 size{static_cast<float>(texture.Width), static_cast<float>(texture.Height)};
    const float x = align == TextAlign::Left     ? rect.Min.x
                    : align == TextAlign::Center ? rect.Center().x - size.x * 0.5f
                                                 : rect.Max.x - size.x;
    const int vertical = VerticalOf(text.Alignment);
    // The upper edge of the text: in a box from 100 to 200, a middle-aligned text 40 high gets 150
    // + 20 = 170 and reaches down to 130.
    const float top = vertical == 0   ? rect.Max.y
                      : vertical == 1 ? rect.Center().y + size.y * 0.5f
                                      : rect.Min.y + size.y;
    // The texture already holds the label's colour at full opacity, so only Tint and the alpha are
    // applied here.
    Color tint = text.Tint;
    tint.a = text.EffectiveAlpha() * text.Tint.a;
    // Whole pixels keep the glyphs sharp.
    const Vec2 at{std::round(x), std::round(top)};
    const Color c = text.GetColor();
    // The weights add up to 1, so white gives 1.0. Yellow gives 0.89 and counts as light; pure
    // green gives 0.59 and does not. Tint is left out of this.
    if (0.3f * c.r + 0.59f * c.g + 0.11f * c.b > LIGHT_TEXT)
    {
        // Light labels get a dark rim and a soft drop shadow, so they stay readable over the white track, the
        // bright sky and each other.
        const float rim = std::max(1.0f, std::round(1.5f * scale));
        // Tied to the label's own alpha so the rim fades with it: a label at 0.5 has a rim at
        // 0.15.
        const Color dark{0.0f, 0.0f, 0.0f, tint.a * 0.3f};
        for (const Vec2 offset : {Vec2{rim, 0.0f}, Vec2{-rim, 0.0f}, Vec2{0.0f, rim}, Vec2{0.0f, -rim}, Vec2{rim, rim},
                                  Vec2{-rim, rim}, Vec2{rim, -rim}, Vec2{-rim, -rim}})
        {
            canvas.Text(at + offset, texture, dark);
        }
        const float drop = std::max(1.0f, std::round(2.0f * scale));
        canvas.Text(at + Vec2{drop * 0.5f, -drop}, texture, {0.0f, 0.0f, 0.0f, tint.a * 0.4f});
    }
    canvas.Text(at, texture, tint);
    DrawnText drawn;
    drawn.Valid = true;
    drawn.Rect = {{at.x, at.y - size.y}, {at.x + size.x, at.y}};
    drawn.Box = rect;
    drawn.Pixels = fit.Pixels;
    drawn.Lines = static_cast<int>(std::count(fit.Lines.begin(), fit.Lines.end(), '\n')) + 1;
    drawn.Fits = fit.Fits;
    drawn.Breaks = fit.Breaks;
    drawn.BreakCount = fit.BreakCount;
    text.SetDrawn(drawn);
}

void UiRenderer::DrawObject(const GameObject& object, Canvas2D& canvas, TextTextureCache& texts,
                            ImageTextureCache& images, TextFitter& fitter)
{
    // An inactive object hides its whole subtree, while a disabled component hides only itself.
    if (!object.ActiveSelf())
    {
        return;
    }
    const auto* panel = object.GetComponent<PanelStyle>();
    const auto* image = object.GetComponent<Image>();
    const auto* text = object.GetComponent<Text>();
    const bool drawsPanel = panel && panel->Enabled();
    // A camera's picture that was not drawn this frame (its camera is off) shows nothing, not a white square.
    const bool drawsImage = image && image->Enabled() &&
                            (!ImageTextureCache::IsRenderTarget(image->Sprite) || images.Get(image->Sprite).Id != 0);
    const bool drawsText = text && text->Enabled() && !text->GetText().empty();
    if (drawsPanel || drawsImage || drawsText)
    {
        const UiLayout layout = LayoutOf(object);
        const UiRect rect = layout.Screen();
        const float groupAlpha = CanvasGroup::GroupAlpha(object);
        // At zero group alpha the object paints nothing, but its children are still visited and
        // ask for their own group alpha.
        if (groupAlpha > 0.0f)
        {
            // The scale can be negative on a mirrored object, but font sizes and corner radii need
            // it positive.
            const float scale = std::abs(layout.Scale.y);
            // A filled image on a panel (a countdown dial) is the panel's face only as far as it is filled: the
            // panel does not draw its whole face under it.
            if (drawsPanel && !(drawsImage && image->IsFilled()))
            {
                Color color = panel->PanelColor;
                // Only the panel multiplies the group alpha in here; the image and the text use
                // EffectiveAlpha instead.
                color.a *= groupAlpha;
                canvas.Rect(rect.Min, rect.Max, color, panel->CornerRadius * scale);
            }
            if (drawsImage)
            {
                Color color = Multiply(image->GetColor(), image->Tint);
                color.a = image->EffectiveAlpha() * image->Tint.a;
                // No sprite gives Id 0, a flat fill. A sprite that failed to load comes back as
                // the 1×1 white texture, so with PreserveAspect it is drawn as a centred square.
                const TextureView texture = image->Sprite.empty() ? TextureView{} : images.Get(image->Sprite);
                Vec2 min = rect.Min;
                Vec2 max = rect.Max;
                if (image->PreserveAspect && texture.Width > 0 && texture.Height > 0)
                {
                    // Fit the sprite inside the rectangle, centred, keeping its proportions.
                    const Vec2 size = rect.Size();
                    const float aspect = static_cast<float>(texture.Width) / static_cast<float>(texture.Height);
                    // A 200 by 100 sprite (aspect 2) in a 300 by 100 rectangle is limited by the
                    // height and stays 200 by 100; in 100 by 100 it is limited by the width and
                    // becomes 100 by 50.
                    const Vec2 fitted =
                        size.x / size.y > aspect ? Vec2{size.y * aspect, size.y} : Vec2{size.x, size.x / aspect};
                    min = rect.Center() - fitted * 0.5f;
                    max = rect.Center() + fitted * 0.5f;
                }
                // A flat image on a rounded panel is the panel's own face (its colour animates): rounded alike.
                const float radius = drawsPanel && !texture.Id ? panel->CornerRadius * scale : 0.0f;
                canvas.Image(min, max, texture, color, radius, FillOf(*image));
            }
            if (drawsText)
            {
                DrawText(*text, rect, scale, canvas, texts, fitter);
            }
        }
    }
    // Outside the checks above, so a parent that paints nothing still has its children drawn.
    for (size_t i = 0; i < object.ChildCount(); ++i)
    {
        DrawObject(object.Child(i), canvas, texts, images, fitter);
    }
}

} // namespace Engine
