#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/render/GlObjects.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SceneCollector.h"

namespace Engine
{

// Draws the meshes of a frame: frustum culling, then one instanced draw per mesh kind (the sky first as a
// backdrop, then the opaque meshes, then the see-through ones back to front, in runs of one kind).
class WorldRenderer
{
public:
    // Builds the meshes and programs; false with a reason when the GL context cannot run them.
    bool Initialize(std::string& error);
    void Draw(const CollectedScene& scene, const ViewSetup& view, const Lighting& lighting, FrameCounters& counters);

private:
    struct GpuMesh
    {
        Gl::VertexArray Vao;
        Gl::Buffer Vertices;
        Gl::Buffer Indices;
        GLsizei IndexCount = 0;
        Vec3 BoundsCenter{0.0f};
        float BoundsRadius = 0.0f;
    };

    // Layout of one instance in the instance buffer.
    struct Instance
    {
        float Model[16];
        float Color[4];
    };

    struct Batch
    {
        MeshKind Kind;
        uint32_t First;
        uint32_t Count;
    };

    struct Sorted
    {
        float Depth;
        uint32_t Item;
    };

    // One instanced draw; countInstances false for the shadow pass, which draws the same meshes again.
    void DrawBatch(const Batch& batch, FrameCounters& counters, bool countInstances = true);
    void UseLit(const ViewSetup& view, const Lighting& lighting, float fogStrength);
    // Renders the opaque casters into the shadow map from the sun; returns the map's view-projection.
    Mat4 DrawShadowMap(const ViewSetup& view, const Lighting& lighting, FrameCounters& counters);

    std::array<GpuMesh, static_cast<size_t>(MeshKind::Count)> _meshes;
    Gl::Program _lit;
    Gl::Program _sky;
    Gl::Program _shadow;
    Gl::Texture _shadowDepth;
    Gl::Framebuffer _shadowTarget;
    Mat4 _lightViewProjection{1.0f};
    bool _shadowsThisFrame = false;
    Gl::Buffer _instanceBuffer;
    size_t _instanceCapacity = 0;

    // Reused every frame, so a frame allocates nothing once the scene stopped growing.
    std::array<std::vector<uint32_t>, static_cast<size_t>(MeshKind::Count)> _opaqueByKind;
    std::vector<Sorted> _transparent;
    std::vector<Instance> _instances;
    std::vector<Batch> _skyBatches;
    std::vector<Batch> _opaqueBatches;
    std::vector<Batch> _backdropBatches;
    std::vector<Batch> _transparentBatches;
};

} // namespace Engine
