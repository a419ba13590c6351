#pragma once

#include "engine/base/Math.h"
#include "engine/render/MeshLibrary.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine
{

class Runtime;
class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class TextMesh3D;

// A surface drawn with a moving pattern over its colour, named by the renderer's first material.
enum class SurfacePattern : uint8_t
{
    None,
    Water, // "water": soft ripples, scrolled by the first material's texture offset
};

// One mesh to draw: its kind, world matrix and colour, and its pattern with the pattern's offset (texture units).
// The matrix points into the object's transform and is valid for the frame being drawn only.
struct MeshItem
{
    const Mat4* World;
    Color BaseColor;
    MeshKind Kind;
    SurfacePattern Pattern = SurfacePattern::None;
    uint8_t Layer = 0; // the object's layer, which cameras' culling masks select
    Vec2 PatternOffset{0.0f};
};

// The pattern a material name stands for; None for the plain coloured look.
SurfacePattern PatternFromMaterial(std::string_view material);

// What one walk over the active objects of every loaded scene found for the renderer.
struct CollectedScene
{
    // The enabled screen camera (no target texture) of the lowest depth on an active object, the first found
    // of equal ones (an object under an inactive parent is not active).
    const Camera* MainCamera = nullptr;
    // The enabled cameras that draw into a texture, by depth (equal ones in the order found).
    std::vector<const Camera*> TextureCameras;
    // The first enabled light on an active object: the sun.
    const Light* Sun = nullptr;
    std::vector<MeshItem> Meshes;
    std::vector<ParticleSystem*> Particles;
    std::vector<const TextMesh3D*> Texts;

    void Clear();
};

// Walks every loaded scene depth-first, skipping inactive objects and disabled components.
void CollectScene(const Runtime& world, CollectedScene& out);

} // namespace Engine
