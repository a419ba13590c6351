#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/RenderComponents.h"
#include "game/core/GenericMBSingletone.h"
#include "game/feedback/GraphicsPresetsEnum.h"

namespace Brindlemoss::Casual::SDK
{

// The look a graphics preset gives the scene. Fog, camera, light and ambient values apply only when their
// override switch is on; snow, backdrops and water always apply.
struct GraphicsSettings
{
    bool OverrideFogSettings = false;
    bool UseFog = false;
    Engine::Color FogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float FogStartDistance = 0.0f;
    float FogEndDistance = 300.0f;
    bool OverrideCameraSettings = false;
    Engine::Color CameraBackgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    bool OverrideDirectionalLightSettings = false;
    Engine::Vec3 DirectionalLightRotation{50.0f, -30.0f, 0.0f};
    float DirectionalLightIntensity = 1.0f;
    Engine::LightShadows DirectionalLightShadows = Engine::LightShadows::Soft;
    Engine::Color DirectionalLightColor{1.0f, 0.96f, 0.84f, 1.0f};
    bool OverrideAmbientSkySettings = false;
    Engine::Color AmbientSkyColor{0.21f, 0.23f, 0.26f, 1.0f};
    bool UseSnowEffect = false;
    bool UseSky = false;
    bool DisableCommonMountains = false;
    bool UseSkySphere = false;
    bool UseDesertMountains = false;
    std::vector<std::string> WaterSourceMaterials;
    std::vector<std::string> GamblingChunkVariants;
    std::string PredifinedGamblingChunk; // template name

    static void Reflect(Engine::StructFields<GraphicsSettings>& f);
};

struct GraphicsPresetsSettings
{
    GraphicsPresetsEnum GraphicPreset = GraphicsPresetsEnum::Default;
    std::string PresetDescription;
    GraphicsSettings PresetSettings;

    static void Reflect(Engine::StructFields<GraphicsPresetsSettings>& f);
};

// Holds the table of graphics presets and applies one when a level starts.
class GraphicsManager : public GenericMBSingletone<GraphicsManager>
{
    ENGINE_COMPONENT("GraphicsManager")
public:
    std::vector<GraphicsPresetsSettings> GraphicsPresets;
    Engine::Handle<Engine::Camera> MainCamera;
    Engine::Handle<Engine::Light> DirectionalLight;
    Engine::Handle<Engine::MeshRenderer> WaterSourceMesh;
    Engine::Handle<Engine::GameObject> Sky;
    Engine::Handle<Engine::GameObject> CommonMountains;
    Engine::Handle<Engine::GameObject> SkySphere;
    Engine::Handle<Engine::GameObject> DesertMountains;

    static void Reflect(Engine::TypeBuilder<GraphicsManager>& t);

    // The first row's settings for the preset, or nothing.
    const GraphicsSettings* GetSettingsForPreset(GraphicsPresetsEnum preset) const;
    void ChangePreset(GraphicsPresetsEnum preset);
    // The gambling chunk template of the preset; empty (reported) when the preset has no row.
    std::string GetGamblingChunk(GraphicsPresetsEnum preset) const;

    GraphicsPresetsEnum CurrentPreset() const { return _current; }

private:
    GraphicsPresetsEnum _current = GraphicsPresetsEnum::Default;
};

// Scene-authoring data holders; nothing reads them at run time.
class EnvironmentController : public Engine::Component
{
    ENGINE_COMPONENT("EnvironmentController")
public:
    GraphicsPresetsEnum Preset = GraphicsPresetsEnum::Default;
    static void Reflect(Engine::TypeBuilder<EnvironmentController>& t) { t.Field("Preset", &EnvironmentController::Preset); }
};

} // namespace Brindlemoss::Casual::SDK
