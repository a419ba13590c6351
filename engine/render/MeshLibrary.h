#pragma once

#include "engine/base/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine
{

// The renderer's built-in shapes, named as MeshRenderer.Mesh names them. Unit sized (about one metre across,
// centred) so that an object's scale sizes them, except the mountains, a backdrop modelled in metres.
enum class MeshKind : uint8_t
{
    Cube,
    Sphere,
    Cylinder,
    Plane,
    Track,
    Chest,
    Key,
    Spikes,
    Pad,
    Coin,
    Mountains,
    Sky,
    SkySphere,
    // Not scene names: a square facing the camera, standing in for a small mesh only a few pixels big, and the
    // fewer-sided versions of the round meshes, for when they are small on the screen.
    Impostor,
    SphereFar,
    CylinderFar,
    CoinFar,
    Count,
};

// How a mesh is shaded: lit and fogged; lit as a distant backdrop that fog tints but never hides; or the sky.
enum class MeshMaterial : uint8_t
{
    Lit,
    Backdrop,
    Sky,
};

struct MeshVertex
{
    Vec3 Position;
    // Zero on faceted (flat-shaded) meshes, whose triangles the shader lights by their own planes.
    Vec3 Normal;
    // rgb shades the object's colour; alpha 1 replaces the colour by rgb (fixed-colour details).
    Vec4 Tint;
};

struct MeshData
{
    std::vector<MeshVertex> Vertices;
    std::vector<uint32_t> Indices; // triangles, counter-clockwise seen from outside
    Vec3 BoundsCenter{0.0f};
    float BoundsRadius = 0.0f;
};

// The kind a mesh name stands for; an unknown name draws as a cube.
MeshKind MeshKindFromName(std::string_view name);
std::string_view MeshKindName(MeshKind kind);
MeshMaterial MaterialOf(MeshKind kind);
// The fewer-sided version of a round kind, for when it is small on the screen; other kinds are their own.
MeshKind FarVersion(MeshKind kind);
// Flat-shaded kinds: built without normals, their shared corners merged.
bool IsFaceted(MeshKind kind);
// Builds the geometry of a kind (CPU side; the renderer uploads it once).
MeshData BuildMesh(MeshKind kind);

} // namespace Engine
