#pragma once

// What the screenshot tests look for in a picture: objects of the running world, colours, hues and regions.
#include "RenderFixture.h"

#include "engine/ui/RectTransform.h"

#include <filesystem>
#include <map>
#include <tuple>

namespace ScreenshotChecks
{

inline Engine::GameObject* FindObject(Engine::Runtime& world,
                                      const std::function<bool(const Engine::GameObject&)>& test)
{
    std::function<Engine::GameObject*(Engine::GameObject&)> walk = [&](Engine::GameObject& o) -> Engine::GameObject* {
        if (o.ActiveInHierarchy() && test(o))
        {
            return &o;
        }
        for (size_t i = 0; i < o.ChildCount(); ++i)
        {
            if (Engine::GameObject* found = walk(o.Child(i)))
            {
                return found;
            }
        }
        return nullptr;
    };
    for (const auto& scene : world.Scenes())
    {
        for (size_t i = 0; i < scene->RootCount(); ++i)
        {
            if (Engine::GameObject* found = walk(scene->Root(i)))
            {
                return found;
            }
        }
    }
    return nullptr;
}

inline Engine::Color MeshColour(const Engine::GameObject* object)
{
    const auto* renderer = object ? object->GetComponent<Engine::MeshRenderer>() : nullptr;
    return renderer ? renderer->BaseColor : Engine::Color{-1.0f};
}

// Hue in [0, 1) and saturation of a colour.
inline std::pair<float, float> HueSaturation(Engine::Color c)
{
    const float hi = std::max({c.r, c.g, c.b});
    const float lo = std::min({c.r, c.g, c.b});
    if (hi - lo < 1e-4f)
    {
        return {0.0f, 0.0f};
    }
    float hue = hi == c.r   ? (c.g - c.b) / (hi - lo)
                : hi == c.g ? 2.0f + (c.b - c.r) / (hi - lo)
                            : 4.0f + (c.r - c.g) / (hi - lo);
    hue = std::fmod(hue / 6.0f + 1.0f, 1.0f);
    return {hue, (hi - lo) / hi};
}

// How varied a picture is: the number of distinct colours (16 levels a channel) and the share of the commonest.
struct Variety
{
    size_t Colours = 0;
    double CommonestShare = 1.0;
};

inline Variety VarietyOf(const Picture& picture)
{
    std::map<std::tuple<int, int, int>, int> colours;
    int samples = 0;
    for (int y = 0; y < picture.Height; y += 2)
    {
        for (int x = 0; x < picture.Width; x += 2)
        {
            const Engine::Color c = picture.Pixel(x, y);
            ++colours[{static_cast<int>(c.r * 15.0f), static_cast<int>(c.g * 15.0f), static_cast<int>(c.b * 15.0f)}];
            ++samples;
        }
    }
    int commonest = 0;
    for (const auto& [colour, count] : colours)
    {
        commonest = std::max(commonest, count);
    }
    return {colours.size(), samples ? static_cast<double>(commonest) / samples : 1.0};
}

// Where the pixels of a hue lie: their number and their centre as fractions from the top left. Light and shade
// change a lit surface's brightness, not its hue.
struct HueSpot
{
    int Pixels = 0;
    Engine::Vec2 Centre{0.0f};
};

inline HueSpot FindHue(const Picture& picture, Engine::Color colour, float hueTolerance = 0.03f)
{
    const auto [wantedHue, wantedSaturation] = HueSaturation(colour);
    HueSpot spot;
    double sumX = 0.0;
    double sumY = 0.0;
    for (int y = 0; y < picture.Height; ++y)
    {
        for (int x = 0; x < picture.Width; ++x)
        {
            const auto [hue, saturation] = HueSaturation(picture.Pixel(x, y));
            const float gap = std::min(std::abs(hue - wantedHue), 1.0f - std::abs(hue - wantedHue));
            if (gap < hueTolerance && saturation > wantedSaturation * 0.6f)
            {
                sumX += x;
                sumY += y;
                ++spot.Pixels;
            }
        }
    }
    if (spot.Pixels > 0)
    {
        spot.Centre = {static_cast<float>(sumX / spot.Pixels / picture.Width),
                       static_cast<float>(sumY / spot.Pixels / picture.Height)};
    }
    return spot;
}

// A box of a picture in fractions from the top left.
struct Box
{
    float X0 = 0.0f;
    float Y0 = 0.0f;
    float X1 = 1.0f;
    float Y1 = 1.0f;
};

// The box an interface object covers on the screen (interface rectangles have their origin at the bottom left).
inline Box ScreenBox(const Engine::GameObject& object, const Picture& picture)
{
    const auto* rect = object.GetComponent<Engine::RectTransform>();
    if (!rect)
    {
        return {};
    }
    const Engine::UiRect r = rect->ScreenRect();
    const float w = static_cast<float>(picture.Width);
    const float h = static_cast<float>(picture.Height);
    return {r.Min.x / w, 1.0f - r.Max.y / h, r.Max.x / w, 1.0f - r.Min.y / h};
}

inline double Share(const Picture& picture, const Box& box, const std::function<bool(Engine::Color)>& test)
{
    return picture.Share(test, box.X0, box.Y0, box.X1, box.Y1);
}

inline std::function<bool(Engine::Color)> Near(Engine::Color wanted, float tolerance)
{
    return [=](Engine::Color c) {
        return ColorDistance(c, wanted) < tolerance;
    };
}

// Share of the box in which two pictures of the same frame differ, e.g. with and without the interface.
inline double DifferingShare(const Picture& a, const Picture& b, const Box& box, float tolerance = 0.08f)
{
    int differing = 0;
    int total = 0;
    for (int y = static_cast<int>(box.Y0 * a.Height); y < static_cast<int>(box.Y1 * a.Height); ++y)
    {
        for (int x = static_cast<int>(box.X0 * a.Width); x < static_cast<int>(box.X1 * a.Width); ++x)
        {
            differing += ColorDistance(a.Pixel(x, y), b.Pixel(x, y)) > tolerance ? 1 : 0;
            ++total;
        }
    }
    return total ? static_cast<double>(differing) / total : 0.0;
}

// With BRINDLEMOSS_SCREENSHOT_DIR set, a test's picture is written there as <name>.png, to look at by eye.
inline void KeepForEyes(const Picture& picture, const std::string& name)
{
    const char* dir = std::getenv("BRINDLEMOSS_SCREENSHOT_DIR");
    if (!dir || !*dir)
    {
        return;
    }
    std::vector<uint8_t> bottomUp(picture.Rgba.size());
    const size_t row = static_cast<size_t>(picture.Width) * 4;
    for (int y = 0; y < picture.Height; ++y)
    {
        std::copy_n(&picture.Rgba[static_cast<size_t>(y) * row], row,
                    &bottomUp[static_cast<size_t>(picture.Height - 1 - y) * row]);
    }
    std::string error;
    EXPECT_TRUE(
        Engine::WritePng(std::filesystem::path(dir) / (name + ".png"), picture.Width, picture.Height, bottomUp, error))
        << error;
}

} // namespace ScreenshotChecks
