/*
 * Registers the fields of the camera, light and mesh components with a TypeBuilder, pairing a text
 * name with each member pointer so that the fields can be reached by name.
 */
#include "engine/scene/RenderComponents.h"

namespace Engine
{

void Camera::Reflect(TypeBuilder<Camera>& t)
{
    t.Field("backgroundColor", &Camera::BackgroundColor)
        .Field("fieldOfView", &Camera::FieldOfView)
        .Field("nearClip", &Camera::NearClip)
        .Field("farClip", &Camera::FarClip)
        .Field("depth", &Camera::Depth)
        .Field("cullingMask", &Camera::CullingMask)
        .Field("targetTexture", &Camera::TargetTexture)
        .Field("targetWidth", &Camera::TargetWidth)
        .Field("targetHeight", &Camera::TargetHeight);
}

void Light::Reflect(TypeBuilder<Light>& t)
{
    t.Field("color", &Light::LightColor).Field("intensity", &Light::Intensity).Field("shadows", &Light::Shadows);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t)
{
    // TextureOffsets has no entry here. Names need not match the members: "color" stands for
    // BaseColor.
    t.Field("mesh", &MeshRenderer::Mesh)
        .Field("color", &MeshRenderer::BaseColor)
        .Field("materials", &MeshRenderer::Materials);
}

} // namespace Engine
