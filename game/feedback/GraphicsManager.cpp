/*
 * Applies a named visual preset to the scene: fog, camera background, directional light, ambient
 * colour, snow, scenery objects and water materials. ChangePreset looks up the preset's row
 * through GetSettingsForPreset and writes its values straight into the render settings and the
 * referenced scene objects. Fog, camera, light and ambient colour change only when the row's
 * override flag is set; the rest is applied on every successful change. GetGamblingChunk uses the
 * same lookup but only reads, so it can be asked about a preset that is not the current one.
 */
#include "game/feedback/GraphicsManager.h"

#include "engine/platform/Log.h"
#include "game/core/SdkLogger.h"
#include "game/feedback/ParticleController.h"

namespace Brindlemoss::Casual::SDK
{

// A value missing from the name table is reported as "Default", so a log line showing that name
// does not prove that the default preset was meant.
const char* ToString(GraphicsPresetsEnum preset)
{
    for (const auto& [name, value] : Engine::EnumNames<GraphicsPresetsEnum>::Values)
    {
        if (value == preset)
        {
            return name;
        }
    }
    return "Default";
}

void GraphicsSettings::Reflect(Engine::StructFields<GraphicsSettings>& f)
{
    f.Field("OverrideFogSettings", &GraphicsSettings::OverrideFogSettings)
        .Field("UseFog", &GraphicsSettings::UseFog)
        .Field("FogColor", &GraphicsSettings::FogColor)
        .Field("FogStartDistance", &GraphicsSettings::FogStartDistance)
        .Field("FogEndDistance", &GraphicsSettings::FogEndDistance)
        .Field("OverrideCameraSettings", &GraphicsSettings::OverrideCameraSettings)
        .Field("CameraBackgroundColor", &GraphicsSettings::CameraBackgroundColor)
        .Field("OverrideDirectionalLightSettings", &GraphicsSettings::OverrideDirectionalLightSettings)
        .Field("DirectionalLightRotation", &GraphicsSettings::DirectionalLightRotation)
        .Field("DirectionalLightIntensity", &GraphicsSettings::DirectionalLightIntensity)
        .Field("DirectionalLightShadows", &GraphicsSettings::DirectionalLightShadows)
        .Field("DirectionalLightColor", &GraphicsSettings::DirectionalLightColor)
        .Field("OverrideAmbientSkySettings", &GraphicsSettings::OverrideAmbientSkySettings)
        .Field("AmbientSkyColor", &GraphicsSettings::AmbientSkyColor)
        .Field("UseSnowEffect", &GraphicsSettings::UseSnowEffect)
        .Field("UseSky", &GraphicsSettings::UseSky)
        .Field("DisableCommonMountains", &GraphicsSettings::DisableCommonMountains)
        .Field("UseSkySphere", &GraphicsSettings::UseSkySphere)
        .Field("UseDesertMountains", &GraphicsSettings::UseDesertMountains)
        .Field("WaterSourceMaterials", &GraphicsSettings::WaterSourceMaterials)
        .Field("GamblingChunkVariants", &GraphicsSettings::GamblingChunkVariants)
        .Field("PredifinedGamblingChunk", &GraphicsSettings::PredifinedGamblingChunk);
}

void GraphicsPresetsSettings::Reflect(Engine::StructFields<GraphicsPresetsSettings>& f)
{
    // PresetSettings is a nested struct whose own fields are registered by
    // GraphicsSettings::Reflect.
    f.Field("GraphicPreset", &GraphicsPresetsSettings::GraphicPreset)
        .Field("PresetDescription", &GraphicsPresetsSettings::PresetDescription)
        .Field("PresetSettings", &GraphicsPresetsSettings::PresetSettings);
}

void GraphicsManager::Reflect(Engine::TypeBuilder<GraphicsManager>& t)
{
    t.Field("GraphicsPresets", &GraphicsManager::GraphicsPresets)
        .Field("MainCamera", &GraphicsManager::MainCamera)
        .Field("DirectionalLight", &GraphicsManager::DirectionalLight)
        .Field("WaterSourceMesh", &GraphicsManager::WaterSourceMesh)
        .Field("Sky", &GraphicsManager::Sky)
        .Field("CommonMountains", &GraphicsManager::CommonMountains)
        .Field("SkySphere", &GraphicsManager::SkySphere)
        .Field("DesertMountains", &GraphicsManager::DesertMountains);
}

// The first matching row wins, so a later duplicate of a preset has no effect. The pointer refers
// into GraphicsPresets and must not be kept across a change to that list.
const GraphicsSettings* GraphicsManager::GetSettingsForPreset(GraphicsPresetsEnum preset) const
{
    for (const auto& row : GraphicsPresets)
    {
        if (row.GraphicPreset == preset)
        {
            return &row.PresetSettings;
        }
    }
    return nullptr;
}

void GraphicsManager::ChangePreset(GraphicsPresetsEnum preset)
{
    const GraphicsSettings* settings = GetSettingsForPreset(preset);
    // An unknown preset leaves the scene and _current exactly as they were.
    if (!settings)
    {
        Engine::Log::Error(Services::SdkLogger::Format("No graphics settings found for {0} preset", ToString(preset)));
        return;
    }
    // Recorded before anything is applied, so it changes even if the camera or light turns out to
    // be missing below.
    _current = preset;
    Engine::RenderSettings& render = GetRuntime().Render();
    // With the flag off, the fog of the preceding preset stays: going from a preset that turned
    // fog on to one without the override keeps it on, whatever the new row's UseFog says. The
    // camera, light and ambient groups work the same way.
    if (settings->OverrideFogSettings)
    {
        render.Fog = settings->UseFog;
        render.FogColor = settings->FogColor;
        render.FogStartDistance = settings->FogStartDistance;
        render.FogEndDistance = settings->FogEndDistance;
    }
    if (settings->OverrideCameraSettings)
    {
        if (Engine::Camera* camera = MainCamera.Get())
        {
            camera->BackgroundColor = settings->CameraBackgroundColor;
        }
        else
        {
            // A missing camera costs only this group; the remaining settings are still applied.
            Engine::Log::Error("Overriding camera settings failed: No camera specified for GraphicsManager");
        }
    }
    if (settings->OverrideDirectionalLightSettings)
    {
        if (Engine::Light* light = DirectionalLight.Get())
        {
            light->LightColor = settings->DirectionalLightColor;
            // The light's direction comes from its transform, so the rotation is set there, in
            // Euler angles, while the colour, intensity and shadows belong to the light itself.
            light->GetTransform().SetEulerAngles(settings->DirectionalLightRotation);
            light->Intensity = settings->DirectionalLightIntensity;
            light->Shadows = settings->DirectionalLightShadows;
        }
        else
        {
            Engine::Log::Error(
                "Overriding directional light settings failed: No light source specified for GraphicsManager");
        }
    }
    if (settings->OverrideAmbientSkySettings)
    {
        render.AmbientSkyColor = settings->AmbientSkyColor;
    }
    // Without a particle controller the snow setting is skipped silently, unlike a missing camera
    // or light, which logs an error.
    if (ParticleController* particles = ParticleController::Instance())
    {
        particles->ShowHideSnow(settings->UseSnowEffect);
    }
    // An empty handle is passed over, so a scene may leave out any of these objects.
    auto show = [](const Engine::Handle<Engine::GameObject>& object, bool visible) {
        if (Engine::GameObject* o = object.Get())
        {
            o->SetActive(visible);
        }
    };
    show(Sky, settings->UseSky);
    // This flag is inverted compared with its neighbours: the mountains show unless the preset
    // disables them, so a row that leaves it false keeps them visible.
    show(CommonMountains, !settings->DisableCommonMountains);
    show(SkySphere, settings->UseSkySphere);
    show(DesertMountains, settings->UseDesertMountains);
    if (Engine::MeshRenderer* water = WaterSourceMesh.Get())
    {
        // Replaces the whole list, with no override flag to hold it back; a preset that lists no
        // materials leaves the water renderer with none.
        water->Materials = settings->WaterSourceMaterials;
    }
}

// Depends only on its argument, not on _current. An unknown preset logs an error and gives an
// empty string, which a caller cannot tell apart from a row whose chunk name is empty.
std::string GraphicsManager::GetGamblingChunk(GraphicsPresetsEnum preset) const
{
    const GraphicsSettings* settings = GetSettingsForPreset(preset);
    if (!settings)
    {
        Engine::Log::Error(Services::SdkLogger::Format("No graphics settings found for {0} preset", ToString(preset)));
        return {};
    }
    return settings->PredifinedGamblingChunk;
}

} // namespace Brindlemoss::Casual::SDK
