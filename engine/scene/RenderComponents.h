#pragma once

#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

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

class Camera : public Component
{
    ENGINE_COMPONENT("Camera")
public:
    Color BackgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float FieldOfView = 60.0f; // vertical, degrees
    float NearClip = 0.3f;
    float FarClip = 1000.0f;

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
    static constexpr std::pair<const char*, Engine::LightShadows> Values[] = {
        {"None", Engine::LightShadows::None}, {"Hard", Engine::LightShadows::Hard}, {"Soft", Engine::LightShadows::Soft}};
};
