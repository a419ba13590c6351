#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <string>
#include <vector>

namespace Engine
{

// What the renderer draws, as data on scene objects; headless runs keep it and draw nothing.

// Scene-wide look: linear fog and the ambient light from the sky.
struct RenderSettings
{
    bool Fog = false;
    Color FogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float FogStartDistance = 0.0f;
    float FogEndDistance = 300.0f;
    Color AmbientSkyColor{0.21f, 0.23f, 0.26f, 1.0f};
};

// A view of the world. The screen shows the camera of the lowest Depth among those without a target texture
// (the main camera); a camera with a TargetTexture draws into that texture instead, which an interface Image
// shows by naming it as its sprite. Each camera draws only the objects whose layer is in its CullingMask.
class Camera : public Component
{
    ENGINE_COMPONENT("Camera")
public:
    Color BackgroundColor{0.19f, 0.30f, 0.47f, 1.0f}; // a target texture keeps its alpha (0: see-through)
    float FieldOfView = 60.0f;                        // vertical, degrees
    float NearClip = 0.3f;
    float FarClip = 1000.0f;
    // Draw order: lower first; the screen camera of the lowest depth is the main camera.
    float Depth = 0.0f;
    // Bit n set: objects on layer n are drawn. -1 (every bit) draws every layer.
    int CullingMask = -1;
    // "" draws to the screen; otherwise a texture of that name in the "render/" folder ("render/skin_preview"),
    // TargetWidth × TargetHeight pixels, drawn with the camera's meshes only (no particles, texts or shadows).
    std::string TargetTexture;
    int TargetWidth = 256;
    int TargetHeight = 256;

    bool DrawsLayer(int layer) const { return (static_cast<unsigned>(CullingMask) >> layer) & 1u; }

    static void Reflect(TypeBuilder<Camera>& t);
};

enum class LightShadows
{
    None = 0,
    Hard = 1,
    Soft = 2,
};

// The sun: a directional light shining along its object's forward axis.
class Light : public Component
{
    ENGINE_COMPONENT("Light")
public:
    Color LightColor{1.0f, 0.96f, 0.84f, 1.0f};
    float Intensity = 1.0f;
    LightShadows Shadows = LightShadows::Soft;

    static void Reflect(TypeBuilder<Light>& t);
};

// A shape drawn at its object's placement: one of the renderer's built-in meshes in one colour, or
// materials by name.
class MeshRenderer : public Component
{
    ENGINE_COMPONENT("MeshRenderer")
public:
    std::string Mesh = "cube"; // cube, sphere, cylinder, plane, ...
    Color BaseColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<std::string> Materials;
    // Offset of the main texture of each material (texture units), for scrolling surfaces.
    std::vector<Vec2> TextureOffsets;

    static void Reflect(TypeBuilder<MeshRenderer>& t);
};

} // namespace Engine

template <>
struct Engine::EnumNames<Engine::LightShadows>
{
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, Engine::LightShadows> Values[] = {{"None", Engine::LightShadows::None},
                                                                              {"Hard", Engine::LightShadows::Hard},
                                                                              {"Soft", Engine::LightShadows::Soft}};
};
