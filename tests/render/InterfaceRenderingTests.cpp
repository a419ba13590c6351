// The interface as the renderer draws it over the world: image fills, rounded panels, labels through SDL_ttf
// with the CJK fallback font, and the transparency of canvas groups.
#include "RenderFixture.h"

#include "engine/platform/Log.h"
#include "engine/render/TextRasterizer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelStyle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace
{

using Engine::Color;
using Engine::Vec2;

// A world whose camera clears to black, with a root canvas; elements go under it.
struct UiScene
{
    UiScene()
        : Scene(Hex("#000000"))
    {
        // Built in the body because the object can only be created once Scene, declared first, has
        // a world. The world hands out a plain pointer, good only while this UiScene lives.
        CanvasObject = Scene.world.CreateObject("Canvas");
        CanvasObject->AddComponent<Engine::Canvas>();
    }

    // An element placed by anchors (fractions of the parent) with no extra size.
    Engine::GameObject* Element(Vec2 anchorMin, Vec2 anchorMax, Engine::GameObject* parent = nullptr)
    {
        // Without a parent the element hangs straight under the root canvas, so it is always
        // inside some canvas's subtree.
        Engine::GameObject* object = Scene.world.CreateObject("Element", parent ? parent : CanvasObject);
        // With both trailing vectors at zero the rectangle is exactly the anchored span: {0.25,
        // 0.25} to {0.75, 0.75} gives the middle half of the screen on each axis.
        object->AddComponent<Engine::RectTransform>()->SetLayout(anchorMin, anchorMax, Vec2{0.5f}, Vec2{0.0f},
                                                                 Vec2{0.0f});
        return object;
    }

    SmallWorld Scene;
    Engine::GameObject* CanvasObject = nullptr;
};

class InterfaceRendering : public RenderFixture
{
protected:
    // Renders the scene as it stands at the call, so a test may change a component and draw the
    // same scene again to see the effect.
    Picture Draw(UiScene& ui) { return RenderFrames(ui.Scene.world); }
};

// Strict enough that red at half strength over the black background (r about 0.5) does not count,
// while leaving 0.1 of slack for rounding on each channel.
bool IsRed(Color c)
{
    return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f;
}

TEST_F(InterfaceRendering, FilledImagesShowTheirFillAmountFromTheirOrigin)
{
    using Method = Engine::ImageFillMethod;
    using Origin = Engine::ImageFillOrigin;

    struct Probe
    {
        float X, Y; // fractions from the top left
        bool Filled;
    };

    struct Case
    {
        const char* Name;
        Method FillMethod;
        // Default depends on the method: the rows below expect it to mean left for Horizontal and
        // bottom for Vertical and Radial360.
        Origin FillOrigin;
        // Matters to the radial rows alone; the others pass true and prove nothing about it.
        bool Clockwise;
        float Amount;
        std::vector<Probe> Probes;
    };

    // Each probe lies well away from the fill's edge. Vertical at 0.3 from the bottom covers y
    // from 0.7 to 1, so 0.9 is red and 0.5 is not. A quarter clockwise from the top is the upper
    // right quadrant, and half clockwise from the bottom sweeps the left side. With None the
    // amount of 0.1 must have no effect, hence red in both far corners.
    const Case cases[] = {
        {"horizontal from the left",
         Method::Horizontal,
         Origin::Default,
         true,
         0.5f,
         {{0.25f, 0.5f, true}, {0.75f, 0.5f, false}}},
        {"horizontal from the right",
         Method::Horizontal,
         Origin::Right,
         true,
         0.25f,
         {{0.9f, 0.5f, true}, {0.6f, 0.5f, false}}},
        {"vertical from the bottom",
         Method::Vertical,
         Origin::Default,
         true,
         0.3f,
         {{0.5f, 0.9f, true}, {0.5f, 0.5f, false}}},
        {"vertical from the top", Method::Vertical, Origin::Top, true, 0.5f, {{0.5f, 0.2f, true}, {0.5f, 0.8f, false}}},
        {"radial, a quarter clockwise from the top",
         Method::Radial360,
         Origin::Top,
         true,
         0.25f,
         {{0.75f, 0.3f, true}, {0.25f, 0.3f, false}, {0.75f, 0.7f, false}}},
        {"radial, a quarter anticlockwise from the top",
         Method::Radial360,
         Origin::Top,
         false,
         0.25f,
         {{0.25f, 0.3f, true}, {0.75f, 0.3f, false}}},
        {"radial, half clockwise from the bottom",
         Method::Radial360,
         Origin::Default,
         true,
         0.5f,
         {{0.25f, 0.5f, true}, {0.75f, 0.5f, false}}},
        {"none: the whole image", Method::None, Origin::Default, true, 0.1f, {{0.1f, 0.1f, true}, {0.9f, 0.9f, true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A new scene for each row, so no fill setting carries over from the row before.
        UiScene ui;
        auto* image = ui.Element({0, 0}, {1, 1})->AddComponent<Engine::Image>();
        image->SetColor(Hex("#ff0000"));
        image->FillMethod = c.FillMethod;
        image->FillOrigin = c.FillOrigin;
        image->FillClockwise = c.Clockwise;
        image->SetFillAmount(c.Amount);
        const Picture picture = Draw(ui);
        for (const Probe& p : c.Probes)
        {
            EXPECT_EQ(IsRed(picture.At(p.X, p.Y)), p.Filled) << "at " << p.X << ", " << p.Y;
        }
    }
}

// The panel spans 0.25 to 0.75. The probes at 0.26 show that its straight edges reach the full
// rectangle; those at 0.255 and 0.745 lie inside the rectangle but outside the corner arcs, and
// would be red if the corners were square.
TEST_F(InterfaceRendering, PanelsHaveRoundedCorners)
{
    UiScene ui;
    auto* panel = ui.Element({0.25f, 0.25f}, {0.75f, 0.75f})->AddComponent<Engine::PanelStyle>();
    panel->PanelColor = Hex("#ff0000");
    panel->CornerRadius = 60.0f;
    const Picture picture = Draw(ui);
    EXPECT_TRUE(IsRed(picture.At(0.5f, 0.5f)));
    EXPECT_TRUE(IsRed(picture.At(0.26f, 0.5f)));
    EXPECT_TRUE(IsRed(picture.At(0.5f, 0.26f)));
    EXPECT_FALSE(IsRed(picture.At(0.255f, 0.255f)));
    EXPECT_FALSE(IsRed(picture.At(0.745f, 0.745f)));
}

TEST_F(InterfaceRendering, LabelsDrawTheirTextInTheirColourWhereTheirAlignmentPutsThem)
{
    struct Case
    {
        const char* Name;
        Engine::TextAnchor Alignment;
        float X0, X1; // the band of the screen's width the ink must fall in
    };

    const Case cases[] = {{"left", Engine::TextAnchor::MiddleLeft, 0.0f, 0.5f},
                          {"centre", Engine::TextAnchor::MiddleCenter, 0.25f, 0.75f},
                          {"right", Engine::TextAnchor::MiddleRight, 0.5f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        UiScene ui;
        auto* label = ui.Element({0, 0.4f}, {1, 0.6f})->AddComponent<Engine::Text>();
        label->SetText("LEVEL 3");
        label->FontSize = 40;
        label->Alignment = c.Alignment;
        label->SetColor(Hex("#ff0000"));
        const Picture picture = Draw(ui);
        // Looser than IsRed, since the smoothed edges of thin strokes blend with the black behind
        // them.
        auto red = [](Color p) {
            return p.r > 0.6f && p.g < 0.3f;
        };
        // A low bar, because letters cover little of their band; it shows that text was drawn
        // there at all.
        EXPECT_GT(picture.Share(red, c.X0, 0.4f, c.X1, 0.6f), 0.01);
        // Stops at 0.38, short of the label's top at 0.4, to leave a small margin.
        EXPECT_EQ(picture.Share(red, 0.0f, 0.0f, 1.0f, 0.38f), 0.0);
        // Ink outside the band: for left the strip from 0.5 to 1, for centre 0 to 0.25, for right
        // 0 to 0.5.
        EXPECT_EQ(picture.Share(red, c.X0 == 0.0f ? 0.5f : 0.0f, 0.4f, c.X0 == 0.0f ? 1.0f : c.X0, 0.6f), 0.0);
    }
}

TEST_F(InterfaceRendering, AnInvisibleCanvasGroupHidesItsSubtree)
{
    UiScene ui;
    Engine::GameObject* group = ui.Element({0, 0}, {1, 1});
    auto* alpha = group->AddComponent<Engine::CanvasGroup>();
    // The image's own colour stays opaque throughout, so any fading in the three draws comes from
    // the group above it.
    ui.Element({0, 0}, {1, 1}, group)->AddComponent<Engine::Image>()->SetColor(Hex("#ff0000"));
    EXPECT_TRUE(IsRed(Draw(ui).At(0.5f, 0.5f)));
    alpha->Alpha = 0.5f;
    // Half of red over black: 0.5 * 1 + 0.5 * 0 = 0.5.
    EXPECT_NEAR(Draw(ui).At(0.5f, 0.5f).r, 0.5f, 0.05f);
    alpha->Alpha = 0.0f;
    EXPECT_LT(Draw(ui).At(0.5f, 0.5f).r, 0.02f);
}

// Ink of a bitmap: the pixels any glyph covered.
int Ink(const Engine::TextBitmap& bitmap)
{
    int ink = 0;
    // Reads the fourth byte of each four-byte pixel, its coverage: 8 bytes give indices 3 and 7.
    // An empty bitmap counts 0.
    for (size_t i = 3; i < bitmap.Pixels.size(); i += 4)
    {
        // Faint edge pixels, at 128 or below, are left out.
        ink += bitmap.Pixels[i] > 128 ? 1 : 0;
    }
    return ink;
}

TEST(TextRasterizer, CharactersTheMainFontLacksComeFromTheFallbackFont)
{
    const Engine::FontFiles fonts = Engine::FontFiles::Default();
    Engine::TextRasterizer both(fonts);
    ASSERT_TRUE(both.HasPrimaryFont());
    ASSERT_TRUE(both.HasFallbackFont());
    Engine::FontFiles latinOnly = fonts;
    latinOnly.Fallback = "/nonexistent/fallback.ttc";
    // Must start after `both` is built and before `withoutFallback`, so that the single error
    // counted is the one from the missing fallback file.
    Engine::LogCapture log;
    Engine::TextRasterizer withoutFallback(latinOnly);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);

    const Color white{1.0f};
    const auto cjk = both.Render("关卡 3", 32, white, Engine::TextAlign::Left);
    const auto boxes = withoutFallback.Render("关卡 3", 32, white, Engine::TextAlign::Left);
    // Render can come back empty, and both results are dereferenced below.
    ASSERT_TRUE(cjk && boxes);
    EXPECT_GT(Ink(*cjk), 100);
    // The two rasterizers differ only in the fallback path, so different pixels mean the fallback
    // font supplied glyphs.
    EXPECT_NE(cjk->Pixels, boxes->Pixels);
    // Text the main font covers is drawn by it either way.
    EXPECT_EQ(both.Render("Level 3", 32, white, Engine::TextAlign::Left)->Pixels,
              withoutFallback.Render("Level 3", 32, white, Engine::TextAlign::Left)->Pixels);
}

TEST(TextRasterizer, LinesStackAndAlign)
{
    Engine::TextRasterizer fonts(Engine::FontFiles::Default());
    const Color white{1.0f};
    const auto one = fonts.Render("WIN", 30, white, Engine::TextAlign::Center);
    const auto two = fonts.Render("WIN\nx2", 30, white, Engine::TextAlign::Center);
    ASSERT_TRUE(one && two);
    // The widest line sets the width, and "WIN" is wider than "x2".
    EXPECT_EQ(two->Width, one->Width);
    EXPECT_GE(two->Height, one->Height * 2 - 2);
    // Empty text yields no bitmap at all, so callers must check before dereferencing.
    EXPECT_FALSE(fonts.Render("", 30, white, Engine::TextAlign::Center));
}

} // namespace
