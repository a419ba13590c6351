/*
 * Draws a small set of icons in code as 128 by 128 RGBA images. Each shape is a signed distance
 * function, and a Painter turns it into a coloured layer over the layers before it, so the order
 * of the Layer calls is the stacking order. DrawBuiltInIcon picks the drawing by name, and the
 * finished image is moved out of the Painter at the end. Coordinates are in pixels with y pointing
 * down.
 */
#include "engine/render/BuiltInIcons.h"

#include "engine/base/Math.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace Engine
{

namespace
{

constexpr int ICON_SIZE = 128;
constexpr float PI = std::numbers::pi_v<float>;

// Signed distances (negative inside), in pixels of the icon.
float Circle(Vec2 p, Vec2 centre, float radius)
{
    return glm::length(p - centre) - radius;
}

float Box(Vec2 p, Vec2 centre, Vec2 half, float round = 0.0f)
{
    // The half size includes the rounding: the box is shrunk by round here and the distance
    // reduced by it below. With half (7, 22) and round 6, a point 7 to the side gives q = (6, -16)
    // and a distance of 6 - 6 = 0, exactly on the edge.
    const Vec2 q = glm::abs(p - centre) - half + Vec2{round};
    return glm::length(glm::max(q, Vec2{0.0f})) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

// Paints layers back to front: each layer is a shape (its distance) in a colour, anti-aliased over one pixel.
class Painter
{
public:
    Painter()
        : _image{ICON_SIZE, ICON_SIZE, std::vector<uint8_t>(ICON_SIZE * ICON_SIZE * 4, 0)}
    {}

    void Layer(const std::function<float(Vec2)>& distance, Color color)
    {
        for (int y = 0; y < ICON_SIZE; ++y)
        {
            for (int x = 0; x < ICON_SIZE; ++x)
            {
                // Sampled at the pixel's centre. A distance of 0 gives half coverage, -0.5 or less
                // gives full coverage and 0.5 or more gives none.
                const float coverage = std::clamp(0.5f - distance({x + 0.5f, y + 0.5f}), 0.0f, 1.0f) * color.a;
                // Skipping these pixels also keeps alpha above zero for the division below.
                if (coverage <= 0.0f)
                {
                    continue;
                }
                uint8_t* p = &_image.Pixels[(static_cast<size_t>(y) * ICON_SIZE + static_cast<size_t>(x)) * 4];
                const float below = p[3] / 255.0f;
                const float alpha = coverage + below * (1.0f - coverage);
                for (int c = 0; c < 3; ++c)
                {
                    // Colours are stored without alpha multiplied in, hence the division. Half
                    // coverage over an empty pixel gives alpha 0.5 but the layer's full colour, so
                    // edges do not darken.
                    const float mixed = (color[c] * coverage + p[c] / 255.0f * below * (1.0f - coverage)) / alpha;
                    p[c] = static_cast<uint8_t>(std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255.0f));
                }
                p[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
            }
        }
    }

    // Leaves the painter without its pixels, so this must be the last call on it.
    IconImage Take() { return std::move(_image); }

private:
    IconImage _image;
};

const Color GOLD_DARK{0.80f, 0.52f, 0.05f, 1.0f};
const Color GOLD{1.0f, 0.78f, 0.15f, 1.0f};
const Color GOLD_LIGHT{1.0f, 0.9f, 0.45f, 1.0f};
const Color SHINE{1.0f, 1.0f, 1.0f, 0.55f};

IconImage Coin()
{
    Painter p;
    const Vec2 c{64.0f, 64.0f};
    // The same disc 4 pixels lower shows as a dark rim under the gold one.
    p.Layer([&](Vec2 q) { return Circle(q, c + Vec2{0, 4}, 56.0f); }, GOLD_DARK);
    p.Layer([&](Vec2 q) { return Circle(q, c, 56.0f); }, GOLD);
    // Taking the absolute distance and subtracting 4 turns the circle into a ring 8 pixels wide,
    // from radius 36 to 44.
    p.Layer([&](Vec2 q) { return std::abs(Circle(q, c, 40.0f)) - 4.0f; }, GOLD_DARK);
    p.Layer([&](Vec2 q) { return Box(q, c, {7.0f, 22.0f}, 6.0f); }, GOLD_DARK);
    // The larger of one distance and another negated cuts the second shape from the first. The
    // cutting disc sits 10 pixels right and down, which leaves a crescent at the top left.
    p.Layer([&](Vec2 q) { return std::max(Circle(q, c, 50.0f), -Circle(q, c + Vec2{10, 10}, 50.0f)); }, SHINE);
    return p.Take();
}

IconImage Key()
{
    Painter p;
    const Vec2 ring{40.0f, 40.0f};
    // The key lies on the diagonal: the ring at the top left, the teeth at the bottom right.
    auto along = [](Vec2 q) {
        // Turns the point by 45 degrees so that the shaft and teeth can be upright boxes: x runs
        // down the key and y across it. Lengths are unchanged, so distances stay in pixels.
        const float s = std::sqrt(0.5f);
        return Vec2{(q.x + q.y) * s, (q.y - q.x) * s};
    };
    // A positive grow fattens the key on all sides, so the hole shrinks as the ring widens: 2
    // gives radii of 32 and 11. A negative one thins it.
    auto key = [&](Vec2 q, float grow) {
        const float bow = std::max(Circle(q, ring, 30.0f + grow), -Circle(q, ring, 13.0f - grow));
        const Vec2 a = along(q);
        const Vec2 ringAlong = along(ring);
        const float shaft = Box(a, {ringAlong.x + 62.0f, ringAlong.y}, {40.0f + grow, 8.0f + grow}, 3.0f);
        const float tooth1 = Box(a, {ringAlong.x + 92.0f, ringAlong.y + 14.0f}, {7.0f + grow, 12.0f + grow}, 2.0f);
        const float tooth2 = Box(a, {ringAlong.x + 72.0f, ringAlong.y + 12.0f}, {6.0f + grow, 9.0f + grow}, 2.0f);
        return std::min({bow, shaft, tooth1, tooth2});
    };
    p.Layer([&](Vec2 q) { return key(q - Vec2{0, 4}, 2.0f); }, GOLD_DARK);
    p.Layer([&](Vec2 q) { return key(q, 0.0f); }, GOLD);
    // The circle keeps the highlight on the ring, off the teeth and most of the shaft.
    p.Layer([&](Vec2 q) { return std::max(key(q, -4.0f), Circle(q, ring, 30.0f)); }, GOLD_LIGHT);
    return p.Take();
}

// Signed distance to a closed polygon (after the well-known even-odd formulation).
float Polygon(Vec2 p, const std::vector<Vec2>& v)
{
    float d = glm::dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i)
    {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        // The clamp holds the nearest point within the edge, so beyond an end the distance is to
        // the corner.
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        // Each edge crossed by a ray from p flips the sign; an odd number of crossings leaves it
        // negative, meaning inside. Either winding works, since both edge directions are tested.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
        {
            sign = -sign;
        }
    }
    return sign * std::sqrt(d);
}

IconImage Star()
{
    Painter p;
    std::vector<Vec2> points;
    for (int i = 0; i < 10; ++i)
    {
        const float angle = static_cast<float>(i) * PI / 5.0f;
        // Even steps are tips and odd ones the notches between them. Step 0 is the top tip at (64,
        // 10).
        const float radius = i % 2 == 0 ? 58.0f : 25.0f;
        points.push_back({64.0f + std::sin(angle) * radius, 68.0f - std::cos(angle) * radius});
    }
    std::vector<Vec2> shadow = points;
    for (Vec2& v : shadow)
    {
        v.y += 4.0f;
    }
    p.Layer([&](Vec2 q) { return Polygon(q, shadow); }, GOLD_DARK);
    p.Layer([&](Vec2 q) { return Polygon(q, points); }, GOLD);
    return p.Take();
}

IconImage Gear()
{
    Painter p;
    const Vec2 c{64.0f, 64.0f};
    const Color grey{0.93f, 0.95f, 0.98f, 1.0f};
    auto gear = [&](Vec2 q) {
        const Vec2 d = q - c;
        const float angle = std::atan2(d.y, d.x);
        // The cosine peaks eight times in a turn, giving eight teeth; the 0.3 threshold makes them
        // narrower than the gaps.
        const float teeth = std::cos(angle * 8.0f) > 0.3f ? 54.0f : 44.0f;
        return std::max(glm::length(d) - teeth, -Circle(q, c, 18.0f));
    };
    p.Layer(gear, grey);
    return p.Take();
}

} // namespace

// Names must match exactly; anything else gives nullopt. The icon is painted afresh on each call,
// so a caller that needs it often should keep the result.
std::optional<IconImage> DrawBuiltInIcon(std::string_view name)
{
    if (name == "icons/coin")
    {
        return Coin();
    }
    if (name == "icons/key")
    {
        return Key();
    }
    if (name == "icons/star")
    {
        return Star();
    }
    if (name == "icons/gear")
    {
        return Gear();
    }
    return std::nullopt;
}

} // namespace Engine
