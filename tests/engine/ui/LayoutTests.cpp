/*
 * Checks where rectangles end up on screen for given anchors, canvas scales and transforms.
 * Expected values are in screen pixels with the origin at the bottom left; a default scene is
 * 540×960, where one reference pixel is one screen pixel. Two tests run tables of independent
 * cases in fresh scenes. The caching test instead applies a chain of changes to the same objects
 * and reads the rectangle after each one.
 */
#include "UiTestSupport.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace Engine;
using UiTesting::ExpectRectNear;
using UiTesting::Placement;
using UiTesting::PointAt;
using UiTesting::Stretch;
using UiTesting::UiScene;

namespace
{

// A wide screen matched half by width and half by height scales 540×960 reference pixels by
// sqrt(1280/540 × 720/960) = 4/3, so the canvas is 960×540 reference pixels there.
constexpr float WIDE = 4.0f / 3.0f;

// Turns reference pixels into screen pixels by scaling about (0, 0), which works because the
// canvas starts at the screen's bottom left corner.
UiRect Scaled(UiRect r, float s)
{
    return {r.Min * s, r.Max * s};
}

} // namespace

TEST(UiLayout, RectsFollowAnchorsOnPortraitAndWideScreens)
{
    // The five pairs are lower anchor, upper anchor, pivot, offset of the pivot, and size added to
    // the span between the anchors. Here the top edge is at 960 - 10 = 950, the height is 0 + 100
    // and the width 540 + 0.
    const Placement topBar{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, -10.0f}, {0.0f, 100.0f}};

    struct Case
    {
        const char* Name;
        std::optional<Placement> Parent; // under the canvas when absent
        Placement Item;
        UiRect Portrait; // 540×960 screen pixels
        UiRect Wide;     // 1280×720 screen pixels
    };

    // A point anchor has no span, so the size given is the whole size; between stretched anchors,
    // -40 takes 20 off each side. The child of the top bar is anchored at the bar's right middle,
    // (540, 900), with its right edge 10 further left, which gives x 450 to 530 and y 860 to 940.
    const Case cases[] = {
        {"point anchor at the centre",
         std::nullopt,
         PointAt(0.5f, 0.5f, 200.0f, 100.0f),
         {{170.0f, 430.0f}, {370.0f, 530.0f}},
         Scaled({{380.0f, 220.0f}, {580.0f, 320.0f}}, WIDE)},
        {"stretched with a 20 pixel margin",
         std::nullopt,
         {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-40.0f, -40.0f}},
         {{20.0f, 20.0f}, {520.0f, 940.0f}},
         Scaled({{20.0f, 20.0f}, {940.0f, 520.0f}}, WIDE)},
        {"bar stretched across the top, pivot on its top edge",
         std::nullopt,
         topBar,
         {{0.0f, 850.0f}, {540.0f, 950.0f}},
         Scaled({{0.0f, 430.0f}, {960.0f, 530.0f}}, WIDE)},
        {"corner button pinned bottom left by its corner",
         std::nullopt,
         {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {16.0f, 16.0f}, {120.0f, 60.0f}},
         {{16.0f, 16.0f}, {136.0f, 76.0f}},
         Scaled({{16.0f, 16.0f}, {136.0f, 76.0f}}, WIDE)},
        {"left half between a quarter and three quarters up",
         std::nullopt,
         {{0.0f, 0.25f}, {0.5f, 0.75f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
         {{0.0f, 240.0f}, {270.0f, 720.0f}},
         Scaled({{0.0f, 135.0f}, {480.0f, 405.0f}}, WIDE)},
        {"child pinned to the right edge of the top bar",
         topBar,
         {{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-10.0f, 0.0f}, {80.0f, 80.0f}},
         {{450.0f, 860.0f}, {530.0f, 940.0f}},
         Scaled({{870.0f, 440.0f}, {950.0f, 520.0f}}, WIDE)},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        UiScene scene;
        GameObject* parent = c.Parent ? scene.Rect("Parent", *c.Parent) : nullptr;
        const auto* rect = scene.Rect("Item", c.Item, parent)->GetComponent<RectTransform>();
        {
            SCOPED_TRACE("540x960");
            ExpectRectNear(rect->ScreenRect(), c.Portrait);
        }
        scene.World().SetScreenSize(1280, 720);
        {
            SCOPED_TRACE("1280x720, same objects after a screen change");
            ExpectRectNear(rect->ScreenRect(), c.Wide);
        }
        // This scene has had no other size, so it tells a wrong layout from one that was merely
        // not updated.
        UiScene wide(1280, 720);
        GameObject* wideParent = c.Parent ? wide.Rect("Parent", *c.Parent) : nullptr;
        {
            SCOPED_TRACE("1280x720 from the start");
            ExpectRectNear(wide.Rect("Item", c.Item, wideParent)->GetComponent<RectTransform>()->ScreenRect(), c.Wide);
        }
    }
}

TEST(UiLayout, CanvasScaleMatchesWidthHeightOrBetween)
{
    struct Case
    {
        int Width;
        int Height;
        float Match;
        float ExpectedScale;
        ScreenMatchMode Mode = ScreenMatchMode::MatchWidthOrHeight;
    };

    // Match 0 takes the width ratio and 1 the height ratio. Between them the blend is geometric:
    // 1280×720 has ratios 2.370 and 0.75, and 0.5 gives sqrt(2.370 × 0.75) = 1.333, where a plain
    // average would be 1.56. Expand takes the smaller ratio and Shrink the larger, whatever Match
    // says.
    const Case cases[] = {
        {540, 960, 0.5f, 1.0f},
        {1080, 1920, 0.0f, 2.0f},
        {1080, 1920, 1.0f, 2.0f},
        {1280, 720, 0.0f, 1280.0f / 540.0f},
        {1280, 720, 1.0f, 0.75f},
        {1280, 720, 0.5f, WIDE},
        {720, 1600, 1.0f, 1600.0f / 960.0f},
        // Expand: the whole reference rectangle shows, on a 21:9 phone, a 4:3 tablet and a landscape window.
        {1080, 2520, 0.5f, 2.0f, ScreenMatchMode::Expand},
        {1536, 2048, 0.5f, 2048.0f / 960.0f, ScreenMatchMode::Expand},
        {1280, 720, 0.5f, 0.75f, ScreenMatchMode::Expand},
        // Shrink: the reference rectangle covers the screen.
        {1280, 720, 0.5f, 1280.0f / 540.0f, ScreenMatchMode::Shrink},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " match " + std::to_string(c.Match) +
                     " mode " + std::to_string(static_cast<int>(c.Mode)));
        UiScene scene(c.Width, c.Height);
        scene.RootCanvas().SetMatchWidthOrHeight(c.Match);
        scene.RootCanvas().SetScreenMatchMode(c.Mode);
        EXPECT_NEAR(scene.RootCanvas().ScaleFactor(), c.ExpectedScale, 1e-4f);
        // The canvas is always the whole screen, whatever its scale.
        ExpectRectNear(LayoutOf(scene.CanvasObject()).Screen(),
                       {{0.0f, 0.0f}, {static_cast<float>(c.Width), static_cast<float>(c.Height)}}, 1e-2f);
    }
}

TEST(UiLayout, CachedRectsFollowEveryChangeAbove)
{
    UiScene scene;
    GameObject* window = scene.Rect("Window", PointAt(0.5f, 0.5f, 400.0f, 400.0f));
    GameObject* item =
        scene.Rect("Item", {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 50.0f}}, window);
    const auto* rect = item->GetComponent<RectTransform>();
    auto* windowRect = window->GetComponent<RectTransform>();
    Transform& windowTransform = window->GetTransform();

    // Each change happens after the previous rectangle was read, so a stale cache would show.
    struct Step
    {
        const char* Name;
        // Works on the state left by the steps before it, so steps cannot be reordered or removed
        // on their own.
        std::function<void()> Change;
        UiRect Expected;
    };

    const Step steps[] = {
        {"the item in the window's bottom left corner", [] {}, {{70.0f, 280.0f}, {170.0f, 330.0f}}},
        {"the parent's size moved the corner",
         [&] {
             // The item itself is not touched: the window now starts at (270 - 100, 480 - 100) =
             // (170, 380) and the item's corner goes with it.
             windowRect->SetSizeDelta({200.0f, 200.0f});
         },
         {{170.0f, 380.0f}, {270.0f, 430.0f}}},
        // About the window's pivot, the screen centre (270, 480).
        {"the parent's scale", [&] { windowTransform.SetLocalScale(Vec3(2.0f)); }, {{70.0f, 280.0f}, {270.0f, 380.0f}}},
        {"two scale changes between reads",
         [&] {
             // The last read was at scale 2 and none happens at 0.5, so the second change must
             // count even though the first was not picked up.
             windowTransform.SetLocalScale(Vec3(0.5f, 0.5f, 1.0f));
             windowTransform.SetLocalScale(Vec3(1.0f));
         },
         {{170.0f, 380.0f}, {270.0f, 430.0f}}},
        {"a canvas twice as coarse",
         [&] {
             // The canvas is now 270×480 units at scale 2. The window's corner is at (135 - 100,
             // 240 - 100) = (35, 140) units, which is (70, 280) on screen, and the 100×50 item
             // shows as 200×100.
             scene.RootCanvas().SetReferenceResolution({270.0f, 480.0f});
         },
         {{70.0f, 280.0f}, {270.0f, 380.0f}}},
        {"a screen twice as large",
         [&] {
             scene.RootCanvas().SetReferenceResolution({540.0f, 960.0f});
             scene.World().SetScreenSize(1080, 1920);
         },
         {{340.0f, 760.0f}, {540.0f, 860.0f}}},
        {"re-parented to the canvas corner",
         [&] { item->SetParent(&scene.CanvasObject(), false); },
         {{0.0f, 0.0f}, {200.0f, 100.0f}}},
    };
    // In the last step, the false passed to SetParent keeps the item's placement relative to its
    // parent, so it jumps to the canvas corner instead of staying at (340, 760).
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.Name);
        step.Change();
        ExpectRectNear(rect->ScreenRect(), step.Expected);
    }
}

TEST(UiLayout, ObjectsWithoutRectFillTheirParentAndScaleAboutItsCentre)
{
    UiScene scene;
    // A window as a plain object: it has no rectangle of its own and fills the canvas.
    GameObject* window = scene.World().CreateObject("Window", &scene.CanvasObject());
    // PointAt centres the rectangle on its anchor, here the middle of the bottom edge, so half of
    // the button hangs below the screen.
    GameObject* button = scene.Rect("Button", PointAt(0.5f, 0.0f, 200.0f, 100.0f), window);
    ExpectRectNear(LayoutOf(*window).Screen(), {{0.0f, 0.0f}, {540.0f, 960.0f}});
    ExpectRectNear(LayoutOf(*button).Screen(), {{170.0f, -50.0f}, {370.0f, 50.0f}});

    // Points move halfway towards the centre (270, 480): the button's left edge goes from 170 to
    // 270 - 50 = 220 and its bottom from -50 to 480 - 265 = 215.
    window->GetTransform().SetLocalScale(Vec3(0.5f));
    ExpectRectNear(LayoutOf(*window).Screen(), {{135.0f, 240.0f}, {405.0f, 720.0f}});
    ExpectRectNear(LayoutOf(*button).Screen(), {{220.0f, 215.0f}, {320.0f, 265.0f}});
}
