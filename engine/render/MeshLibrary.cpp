#include "engine/render/MeshLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace Engine
{

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
const Vec4 PLAIN{1.0f, 1.0f, 1.0f, 0.0f};

Vec4 Shade(float f)
{
    return {f, f, f, 0.0f};
}

// Own colour, ignoring the object's.
Vec4 Fixed(float r, float g, float b)
{
    return {r, g, b, 1.0f};
}

class MeshBuilder
{
public:
    // A flat triangle; its order is fixed so that it faces along outward.
    void Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Vec4 tint)
    {
        const Vec3 normal = glm::cross(b - a, c - a);
        if (glm::dot(normal, outward) < 0.0f)
        {
            std::swap(b, c);
        }
        const Vec3 n = glm::normalize(outward);
        Emit({a, n, tint}, {b, n, tint}, {c, n, tint});
    }

    // A flat quad a b c d (in order around its edge) facing along outward.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Vec4 tint)
    {
        Triangle(a, b, c, outward, tint);
        Triangle(a, c, d, outward, tint);
    }

    void Box(Vec3 lo, Vec3 hi, Vec4 tint, Vec4 topTint, Vec4 bottomTint)
    {
        const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                           {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        Quad(p[0], p[1], p[2], p[3], {0, 0, -1}, tint);
        Quad(p[4], p[5], p[6], p[7], {0, 0, 1}, tint);
        Quad(p[0], p[3], p[7], p[4], {-1, 0, 0}, tint);
        Quad(p[1], p[2], p[6], p[5], {1, 0, 0}, tint);
        Quad(p[3], p[2], p[6], p[7], {0, 1, 0}, topTint);
        Quad(p[0], p[1], p[5], p[4], {0, -1, 0}, bottomTint);
    }

    void Box(Vec3 lo, Vec3 hi, Vec4 tint) { Box(lo, hi, tint, tint, tint); }

    // A straight prism over a convex polygon in the XZ plane (counter-clockwise seen from above), y0 to y1.
    void Prism(const std::vector<Vec2>& polygon, float y0, float y1, Vec4 sideTint, Vec4 topTint)
    {
        const size_t n = polygon.size();
        for (size_t i = 1; i + 1 < n; ++i)
        {
            const Vec2 a = polygon[0];
            const Vec2 b = polygon[i];
            const Vec2 c = polygon[i + 1];
            Triangle({a.x, y1, a.y}, {b.x, y1, b.y}, {c.x, y1, c.y}, {0, 1, 0}, topTint);
            Triangle({a.x, y0, a.y}, {b.x, y0, b.y}, {c.x, y0, c.y}, {0, -1, 0}, Shade(0.6f));
        }
        for (size_t i = 0; i < n; ++i)
        {
            const Vec2 a = polygon[i];
            const Vec2 b = polygon[(i + 1) % n];
            const Vec2 mid = (a + b) * 0.5f;
            Vec2 centre{0.0f};
            for (const Vec2& p : polygon)
            {
                centre += p / static_cast<float>(n);
            }
            const Vec2 out = mid - centre;
            Quad({a.x, y0, a.y}, {b.x, y0, b.y}, {b.x, y1, b.y}, {a.x, y1, a.y}, {out.x, 0.0f, out.y}, sideTint);
        }
    }

    // Smooth-shaded sphere.
    void Sphere(Vec3 centre, float radius, int slices, int stacks, Vec4 tint)
    {
        const uint32_t base = static_cast<uint32_t>(_mesh.Vertices.size());
        for (int j = 0; j <= stacks; ++j)
        {
            const float v = static_cast<float>(j) / static_cast<float>(stacks);
            const float polar = v * PI;
            for (int i = 0; i <= slices; ++i)
            {
                const float azimuth = static_cast<float>(i) / static_cast<float>(slices) * 2.0f * PI;
                const Vec3 n{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
                _mesh.Vertices.push_back({centre + n * radius, n, tint});
            }
        }
        const uint32_t row = static_cast<uint32_t>(slices + 1);
        for (int j = 0; j < stacks; ++j)
        {
            for (int i = 0; i < slices; ++i)
            {
                const uint32_t a = base + static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
                const uint32_t b = a + row;
                // Counter-clockwise from outside: azimuth runs clockwise seen from above (+y).
                _mesh.Indices.insert(_mesh.Indices.end(), {a, a + 1, b, a + 1, b + 1, b});
            }
        }
    }

    // A vertex of its own; returns its index, for shapes that share vertices between triangles.
    uint32_t Vertex(Vec3 position, Vec3 normal, Vec4 tint)
    {
        _mesh.Vertices.push_back({position, normal, tint});
        return static_cast<uint32_t>(_mesh.Vertices.size() - 1);
    }

    // A triangle of shared vertices, ordered so that it faces along outward.
    void Indexed(uint32_t a, uint32_t b, uint32_t c, Vec3 outward)
    {
        const Vec3 pa = _mesh.Vertices[a].Position;
        const Vec3 normal = glm::cross(_mesh.Vertices[b].Position - pa, _mesh.Vertices[c].Position - pa);
        if (glm::dot(normal, outward) < 0.0f)
        {
            std::swap(b, c);
        }
        _mesh.Indices.insert(_mesh.Indices.end(), {a, b, c});
    }

    // A cylinder along y with smooth sides and flat caps. Caps share their vertices: the fewer vertices and
    // triangles, the cheaper the hundreds of coins are on a software rasterizer.
    void Cylinder(float radius, float y0, float y1, int segments)
    {
        auto ring = [&](float r, float y, Vec3 normal, Vec4 tint, bool radialNormal) {
            std::vector<uint32_t> indices;
            for (int i = 0; i < segments; ++i)
            {
                const float a = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * PI;
                const Vec3 direction{std::cos(a), 0.0f, std::sin(a)};
                indices.push_back(
                    Vertex({direction.x * r, y, direction.z * r}, radialNormal ? direction : normal, tint));
            }
            return indices;
        };
        const std::vector<uint32_t> bottom = ring(radius, y0, {}, Shade(0.9f), true);
        const std::vector<uint32_t> top = ring(radius, y1, {}, Shade(0.9f), true);
        for (int i = 0; i < segments; ++i)
        {
            const int j = (i + 1) % segments;
            Vec3 out = _mesh.Vertices[bottom[i]].Position;
            out.y = 0.0f;
            Indexed(bottom[i], bottom[j], top[j], out);
            Indexed(bottom[i], top[j], top[i], out);
        }
        for (int cap = 0; cap < 2; ++cap)
        {
            const float sign = cap == 0 ? 1.0f : -1.0f;
            const float y = cap == 0 ? y1 : y0;
            const Vec3 up{0.0f, sign, 0.0f};
            // A fan from a brighter middle to a darker rim: the shading of a coin's bevel for a fraction of the
            // triangles of a modelled one.
            const std::vector<uint32_t> rim = ring(radius, y, up, Shade(0.78f), false);
            const uint32_t centre = Vertex({0.0f, y, 0.0f}, up, Shade(1.12f));
            for (int i = 0; i < segments; ++i)
            {
                Indexed(centre, rim[i], rim[(i + 1) % segments], up);
            }
        }
    }

    // A faceted cone standing on the ground: each side lit on its own, the low-poly look.
    void Cone(Vec3 base, float radius, float height, int sides, float twist)
    {
        const Vec3 tip = base + Vec3{0.0f, height, 0.0f};
        for (int i = 0; i < sides; ++i)
        {
            const float a0 = twist + static_cast<float>(i) / static_cast<float>(sides) * 2.0f * PI;
            const float a1 = twist + static_cast<float>(i + 1) / static_cast<float>(sides) * 2.0f * PI;
            const Vec3 p0 = base + Vec3{std::cos(a0) * radius, 0.0f, std::sin(a0) * radius};
            const Vec3 p1 = base + Vec3{std::cos(a1) * radius, 0.0f, std::sin(a1) * radius};
            const Vec3 mid = (p0 + p1) * 0.5f - base;
            // Alternate faces a touch lighter and darker, as hand-made low-poly hills are.
            Triangle(p0, p1, tip, mid + Vec3{0.0f, radius * 0.5f, 0.0f}, Shade(i % 2 == 0 ? 1.0f : 0.9f));
        }
    }

    MeshData Finish()
    {
        Vec3 lo{1e30f};
        Vec3 hi{-1e30f};
        for (const MeshVertex& v : _mesh.Vertices)
        {
            lo = glm::min(lo, v.Position);
            hi = glm::max(hi, v.Position);
        }
        _mesh.BoundsCenter = (lo + hi) * 0.5f;
        float radius = 0.0f;
        for (const MeshVertex& v : _mesh.Vertices)
        {
            radius = std::max(radius, glm::length(v.Position - _mesh.BoundsCenter));
        }
        _mesh.BoundsRadius = radius;
        return std::move(_mesh);
    }

private:
    void Emit(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c)
    {
        const uint32_t base = static_cast<uint32_t>(_mesh.Vertices.size());
        _mesh.Vertices.insert(_mesh.Vertices.end(), {a, b, c});
        _mesh.Indices.insert(_mesh.Indices.end(), {base, base + 1, base + 2});
    }

    MeshData _mesh;
};

// One tint all round, so the eight corners are shared by the faces meeting there (see MakeFaceted).
MeshData Cube()
{
    MeshBuilder b;
    b.Box(Vec3{-0.5f}, Vec3{0.5f}, PLAIN);
    return b.Finish();
}

// The track: a slab with curbs along both edges and darker sides.
MeshData Track()
{
    MeshBuilder b;
    constexpr float CURB = 0.06f;
    b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, Shade(0.78f), PLAIN, Shade(0.6f));
    const float top = 0.5f;
    const float raised = 0.5f + 0.02f;
    for (float side : {-1.0f, 1.0f})
    {
        const float outer = 0.5f * side;
        const float inner = (0.5f - CURB) * side;
        const float lo = std::min(outer, inner);
        const float hi = std::max(outer, inner);
        b.Box({lo, top - 0.01f, -0.5f}, {hi, raised, 0.5f}, Shade(0.82f), Fixed(1.0f, 0.55f, 0.42f), Shade(0.6f));
    }
    return b.Finish();
}

MeshData Plane()
{
    MeshBuilder b;
    b.Quad({-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}, {0, 1, 0}, PLAIN);
    return b.Finish();
}

// A chest on the ground (y from 0), 1.6 wide, 1.2 high and deep, with metal bands and a gold lock facing -z,
// where the ball comes from. The lid is an object of its own.
MeshData Chest()
{
    MeshBuilder b;
    b.Box({-0.8f, 0.08f, -0.6f}, {0.8f, 1.2f, 0.6f}, PLAIN, Shade(1.05f), Shade(0.6f));
    b.Box({-0.82f, 0.0f, -0.62f}, {0.82f, 0.1f, 0.62f}, Shade(0.7f));
    const Vec4 metal = Fixed(0.42f, 0.36f, 0.34f);
    for (float x : {-0.5f, 0.5f})
    {
        b.Box({x - 0.07f, 0.0f, -0.63f}, {x + 0.07f, 1.21f, 0.63f}, metal);
    }
    b.Box({-0.13f, 0.78f, -0.68f}, {0.13f, 1.1f, -0.6f}, Fixed(1.0f, 0.8f, 0.25f));
    b.Box({-0.04f, 0.84f, -0.69f}, {0.04f, 0.96f, -0.68f}, Fixed(0.25f, 0.2f, 0.15f));
    return b.Finish();
}

// A key standing in the XY plane about one unit tall: a ring at the top, the shaft, two teeth.
MeshData Key()
{
    MeshBuilder b;
    constexpr int SEGMENTS = 10;
    constexpr float OUTER = 0.24f;
    constexpr float INNER = 0.12f;
    constexpr float DEPTH = 0.07f;
    const Vec3 centre{0.0f, 0.26f, 0.0f};
    for (int i = 0; i < SEGMENTS; ++i)
    {
        const float a0 = static_cast<float>(i) / SEGMENTS * 2.0f * PI;
        const float a1 = static_cast<float>(i + 1) / SEGMENTS * 2.0f * PI;
        const Vec3 d0{std::cos(a0), std::sin(a0), 0.0f};
        const Vec3 d1{std::cos(a1), std::sin(a1), 0.0f};
        const Vec3 o0 = centre + d0 * OUTER;
        const Vec3 o1 = centre + d1 * OUTER;
        const Vec3 i0 = centre + d0 * INNER;
        const Vec3 i1 = centre + d1 * INNER;
        const Vec3 front{0.0f, 0.0f, -DEPTH};
        const Vec3 back{0.0f, 0.0f, DEPTH};
        b.Quad(o0 + front, o1 + front, i1 + front, i0 + front, {0, 0, -1}, PLAIN);
        b.Quad(o0 + back, o1 + back, i1 + back, i0 + back, {0, 0, 1}, PLAIN);
        b.Quad(o0 + front, o1 + front, o1 + back, o0 + back, (d0 + d1) * 0.5f, Shade(0.85f));
        b.Quad(i0 + front, i1 + front, i1 + back, i0 + back, -(d0 + d1) * 0.5f, Shade(0.75f));
    }
    b.Box({-0.055f, -0.5f, -DEPTH}, {0.055f, 0.03f, DEPTH}, Shade(0.95f));
    b.Box({0.055f, -0.5f, -DEPTH}, {0.22f, -0.4f, DEPTH}, Shade(0.95f));
    b.Box({0.055f, -0.33f, -DEPTH}, {0.18f, -0.24f, DEPTH}, Shade(0.95f));
    return b.Finish();
}

// A row of six pyramids across x, base at y = -0.5, tips at +0.5.
MeshData Spikes()
{
    MeshBuilder b;
    constexpr int COUNT = 6;
    const float width = 1.0f / COUNT;
    b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, -0.42f, 0.5f}, Shade(0.55f));
    for (int i = 0; i < COUNT; ++i)
    {
        const float x0 = -0.5f + width * static_cast<float>(i);
        const float x1 = x0 + width;
        const Vec3 c0{x0, -0.42f, -0.5f};
        const Vec3 c1{x1, -0.42f, -0.5f};
        const Vec3 c2{x1, -0.42f, 0.5f};
        const Vec3 c3{x0, -0.42f, 0.5f};
        const Vec3 tip{(x0 + x1) * 0.5f, 0.5f, 0.0f};
        const Vec3 mid{(x0 + x1) * 0.5f, 0.0f, 0.0f};
        b.Triangle(c0, c1, tip, (c0 + c1) * 0.5f - mid, Shade(1.0f));
        b.Triangle(c1, c2, tip, (c1 + c2) * 0.5f - mid, Shade(0.85f));
        b.Triangle(c2, c3, tip, (c2 + c3) * 0.5f - mid, Shade(1.0f));
        b.Triangle(c3, c0, tip, (c3 + c0) * 0.5f - mid, Shade(0.85f));
    }
    return b.Finish();
}

// A flat pad with cut corners and a white chevron on top pointing along +z, the way the ball travels.
MeshData Pad()
{
    MeshBuilder b;
    constexpr float CUT = 0.14f;
    const std::vector<Vec2> octagon = {{-0.5f + CUT, -0.5f}, {0.5f - CUT, -0.5f}, {0.5f, -0.5f + CUT},
                                       {0.5f, 0.5f - CUT},   {0.5f - CUT, 0.5f},  {-0.5f + CUT, 0.5f},
                                       {-0.5f, 0.5f - CUT},  {-0.5f, -0.5f + CUT}};
    b.Prism(octagon, -0.5f, 0.5f, Shade(0.8f), PLAIN);
    const Vec4 white{1.0f, 1.0f, 1.0f, 0.85f};
    const std::vector<Vec2> left = {{-0.28f, -0.12f}, {0.0f, 0.16f}, {0.0f, 0.32f}, {-0.28f, 0.04f}};
    const std::vector<Vec2> right = {{0.0f, 0.16f}, {0.28f, -0.12f}, {0.28f, 0.04f}, {0.0f, 0.32f}};
    b.Prism(left, 0.5f, 1.0f, white, white);
    b.Prism(right, 0.5f, 1.0f, white, white);
    const std::vector<Vec2> left2 = {{-0.28f, -0.36f}, {0.0f, -0.08f}, {0.0f, 0.08f}, {-0.28f, -0.2f}};
    const std::vector<Vec2> right2 = {{0.0f, -0.08f}, {0.28f, -0.36f}, {0.28f, -0.2f}, {0.0f, 0.08f}};
    b.Prism(left2, 0.5f, 1.0f, white, white);
    b.Prism(right2, 0.5f, 1.0f, white, white);
    return b.Finish();
}

MeshData Cylinder(int segments)
{
    MeshBuilder b;
    b.Cylinder(0.5f, -0.5f, 0.5f, segments);
    return b.Finish();
}

MeshData Sphere(int slices, int stacks)
{
    MeshBuilder b;
    b.Sphere(Vec3{0.0f}, 0.5f, slices, stacks, PLAIN);
    return b.Finish();
}

// A range of low-poly hills in metres, about 330 wide, a few metres to twelve high, centred on the object.
MeshData Mountains()
{
    MeshBuilder b;

    struct Peak
    {
        float X, Z, Radius, Height;
    };

    // Laid out by hand: taller peaks to the sides, lower ones behind the track's vanishing point.
    constexpr std::array<Peak, 15> PEAKS = {{{-165, 10, 30, 11},
                                             {-135, -8, 24, 8},
                                             {-110, 14, 30, 12},
                                             {-82, -4, 22, 7},
                                             {-58, 10, 26, 9},
                                             {-34, -10, 18, 5},
                                             {-12, 6, 22, 6},
                                             {10, -6, 20, 4.5f},
                                             {30, 12, 26, 7},
                                             {52, -8, 20, 6},
                                             {76, 8, 28, 10},
                                             {100, -6, 22, 8},
                                             {124, 12, 30, 12},
                                             {150, -4, 24, 9},
                                             {172, 10, 30, 11}}};
    int index = 0;
    for (const Peak& p : PEAKS)
    {
        b.Cone({p.X, 0.0f, p.Z}, p.Radius, p.Height, 7, static_cast<float>(index++) * 0.7f);
    }
    return b.Finish();
}

// The sky backdrop: a quad in the XY plane facing -z, towards the camera.
MeshData SkyQuad()
{
    MeshBuilder b;
    b.Quad({-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0, 0, -1}, PLAIN);
    return b.Finish();
}

// Drops the normals of a flat-shaded mesh and merges the vertices its faces then share: the shader lights each
// triangle by its own plane, and a cube needs 8 vertices instead of 24, which is most of what hundreds of cubes
// cost on a software rasterizer.
void MakeFaceted(MeshData& mesh)
{
    std::map<std::array<float, 7>, uint32_t> seen;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> remap(mesh.Vertices.size());
    for (size_t i = 0; i < mesh.Vertices.size(); ++i)
    {
        const MeshVertex& v = mesh.Vertices[i];
        const std::array<float, 7> key = {v.Position.x, v.Position.y, v.Position.z, v.Tint.r,
                                          v.Tint.g,     v.Tint.b,     v.Tint.a};
        auto [it, added] = seen.emplace(key, static_cast<uint32_t>(vertices.size()));
        if (added)
        {
            vertices.push_back({v.Position, Vec3{0.0f}, v.Tint});
        }
        remap[i] = it->second;
    }
    for (uint32_t& index : mesh.Indices)
    {
        index = remap[index];
    }
    mesh.Vertices = std::move(vertices);
}

constexpr std::array<std::string_view, static_cast<size_t>(MeshKind::Count)> NAMES = {
    "cube",      "sphere",   "cylinder",     "plane",          "track",     "chest",
    "key",       "spikes",   "pad",          "coin",           "mountains", "sky",
    "skysphere", "impostor", "sphere (far)", "cylinder (far)", "coin (far)"};

} // namespace

bool IsFaceted(MeshKind kind)
{
    switch (kind)
    {
        case MeshKind::Sphere:
        case MeshKind::SphereFar:
        case MeshKind::Cylinder:
        case MeshKind::CylinderFar:
        case MeshKind::Coin:
        case MeshKind::CoinFar:
        case MeshKind::Sky:
        case MeshKind::SkySphere:
            return false;
        default:
            return true;
    }
}

MeshKind MeshKindFromName(std::string_view name)
{
    for (size_t i = 0; i < static_cast<size_t>(MeshKind::Impostor); ++i)
    {
        if (NAMES[i] == name)
        {
            return static_cast<MeshKind>(i);
        }
    }
    return MeshKind::Cube;
}

std::string_view MeshKindName(MeshKind kind)
{
    return kind < MeshKind::Count ? NAMES[static_cast<size_t>(kind)] : "cube";
}

MeshKind FarVersion(MeshKind kind)
{
    switch (kind)
    {
        case MeshKind::Sphere:
            return MeshKind::SphereFar;
        case MeshKind::Cylinder:
            return MeshKind::CylinderFar;
        case MeshKind::Coin:
            return MeshKind::CoinFar;
        default:
            return kind;
    }
}

MeshMaterial MaterialOf(MeshKind kind)
{
    switch (kind)
    {
        case MeshKind::Sky:
        case MeshKind::SkySphere:
            return MeshMaterial::Sky;
        case MeshKind::Mountains:
            return MeshMaterial::Backdrop;
        default:
            return MeshMaterial::Lit;
    }
}

namespace
{

MeshData BuildShape(MeshKind kind)
{
    switch (kind)
    {
        case MeshKind::Cube:
            return Cube();
        case MeshKind::Sphere:
        case MeshKind::SkySphere:
            return Sphere(24, 16);
        case MeshKind::SphereFar:
            return Sphere(12, 8);
        case MeshKind::Cylinder:
        case MeshKind::Coin:
            return Cylinder(16);
        case MeshKind::CylinderFar:
        case MeshKind::CoinFar:
            return Cylinder(8);
        case MeshKind::Plane:
            return Plane();
        case MeshKind::Track:
            return Track();
        case MeshKind::Chest:
            return Chest();
        case MeshKind::Key:
            return Key();
        case MeshKind::Spikes:
            return Spikes();
        case MeshKind::Pad:
            return Pad();
        case MeshKind::Mountains:
            return Mountains();
        case MeshKind::Sky:
        case MeshKind::Impostor:
            return SkyQuad();
        case MeshKind::Count:
            break;
    }
    return Cube();
}

} // namespace

MeshData BuildMesh(MeshKind kind)
{
    MeshData mesh = BuildShape(kind);
    if (IsFaceted(kind))
    {
        MakeFaceted(mesh);
    }
    return mesh;
}

} // namespace Engine
