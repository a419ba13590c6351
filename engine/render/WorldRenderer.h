#pragma once

#include "engine/render/GlObjects.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SceneCollector.h"

#include <array>
#include <string>
#include <vector>

namespace Engine
{

// Draws the meshes of a frame: frustum culling, then the sun's shadow map, the opaque meshes, the patterned
// surfaces (the scrolling water), the sky as a backdrop, and the see-through ones back to front, each group
// drawn instanced by mesh kind.
//
// Instancing is done with a uniform block of instances and a vertex buffer holding many copies of the mesh, each
// copy's vertices tagged with its number: one draw covers up to a block's worth of instances. Unlike
// glDrawElementsInstanced this costs the same on a software rasterizer (Mesa's llvmpipe runs its whole vertex
// pipeline once per hardware instance) and it needs nothing beyond OpenGL ES 3.0.
class WorldRenderer
{
public:
    // Builds the meshes and programs; false with a reason when the GL context cannot run them.
    bool Initialize(std::string& error);
    // Initialize's work a part at a time (a program, a mesh, the shadow map's target): each call builds the next
    // part and says whether more remain; Failed with the reason as Initialize would give it. Calls that are not to
    // wait hand each program to the driver and take it some calls later, once the driver is done with it; they
    // build the meshes in between, and may build nothing while a program is not ready.
    BuildProgress InitializeNext(std::string& error, bool wait = true);

    // Whether InitializeNext has nothing left to build (all built, or a part failed).
    bool Initialized() const { return _initFailed || _shadowTargetBuilt; }

    // Culls and batches the frame's meshes, uploads their instances and draws the shadow map. Call it before
    // the frame's framebuffer is cleared: a software rasterizer then need not finish the clear (costly with
    // multisampling) before it draws the shadow map, nor wait for both when the first mesh samples it.
    // Only meshes whose layer has its bit in layerMask are drawn. Prepare and Draw may run again in the same frame
    // for another camera; each Prepare replaces what the last one laid out.
    void Prepare(const CollectedScene& scene, const ViewSetup& view, const Lighting& lighting, FrameCounters& counters,
                 uint32_t layerMask = ~0u);
    // Draws what Prepare laid out into the current framebuffer.
    void Draw(const ViewSetup& view, const Lighting& lighting, FrameCounters& counters);

    // Instances one draw can take: bounded by the context's uniform block size.
    int InstancesPerDraw() const { return _chunk; }

private:
    struct GpuMesh
    {
        Gl::VertexArray Vao;
        Gl::Buffer Vertices;
        Gl::Buffer Indices;
        GLsizei IndicesPerCopy = 0;
        int Copies = 1; // copies of the mesh in the vertex buffer: the most instances one draw of it takes
        Vec3 BoundsCenter{0.0f};
        float BoundsRadius = 0.0f;
    };

    // std140 layout of one instance in the uniform block: the model matrix's first three rows (its last is
    // always 0 0 0 1), then the colour.
    struct Instance
    {
        float Rows[12];
        float Color[4];
    };

    // Instances First .. First + Count of one kind, drawn in order; the first Casters of them cast shadows.
    struct Batch
    {
        MeshKind Kind;
        uint32_t First;
        uint32_t Count;
        uint32_t Casters;
    };

    // One patterned surface and the offset its pattern is drawn at.
    struct SurfaceBatch
    {
        Batch Draw;
        Vec2 Offset;
    };

    struct Sorted
    {
        float Depth;
        uint32_t Item;
    };

    void BuildMesh(MeshKind kind);
    // Draws instances first .. first + count, in as many draws as the block and the mesh's copies need.
    void DrawInstances(MeshKind kind, uint32_t first, uint32_t count, FrameCounters& counters);
    // Makes program (one of the lit ones) current with the frame's camera, sun, fog and shadow map.
    void UseLit(const Gl::Program& program, const ViewSetup& view, const Lighting& lighting, float fogStrength);

    // The lit program for a kind: faceted meshes have their own, which skips the normals.
    const Gl::Program& LitFor(MeshKind kind) const { return IsFaceted(kind) ? _litFaceted : _lit; }

    // Renders the casters into the shadow map from the sun; returns the map's view-projection.
    Mat4 DrawShadowMap(const ViewSetup& view, const Lighting& lighting, FrameCounters& counters);
    void BindInstanceBlock(const Gl::Program& program);
    // Pads the instance list so the next batch starts where a uniform buffer range may be bound.
    void AlignInstances();

    // The world's programs: each one's name, fragment shader and defines (after the instance chunk's), all with
    // the lit vertex shader, in the order Initialize builds them.
    struct ProgramPart
    {
        Gl::Program WorldRenderer::*Program;
        const char* Name;
        const char* const* Fragment;
        const char* Defines;
    };

    static const ProgramPart PROGRAM_PARTS[5];
    // Calls of InitializeNext that a program handed to the driver is left alone before it is asked for.
    static constexpr int CALLS_BEFORE_ASKING = 3;

    void MeasureLimits();
    // Hands program index to the driver, to be taken by a later call.
    void StartProgram(size_t index);
    void BuildShadowTarget();

    // Where InitializeNext stands: the instance limits, the programs, the meshes and the shadow map's target are
    // built in that order (meshes go first while a program handed to the driver is not to be asked for yet).
    bool _limitsMeasured = false;
    size_t _programsBuilt = 0;
    size_t _meshesBuilt = 0;
    bool _shadowTargetBuilt = false;
    bool _initFailed = false;
    int _callsWaited = 0;
    std::string _chunkDefine;
    std::array<Gl::PendingProgram, 5> _pending;
    std::array<GpuMesh, static_cast<size_t>(MeshKind::Count)> _meshes;
    Gl::Program _lit;
    Gl::Program _litFaceted;
    Gl::Program _sky;
    Gl::Program _litWater;
    Gl::Program _shadow;
    Gl::Buffer _instanceBuffer;
    size_t _instanceCapacity = 0;
    int _chunk = 64;
    uint32_t _alignment = 1; // instances between bindable offsets
    Gl::Texture _shadowDepth;
    Gl::Framebuffer _shadowTarget;
    Mat4 _lightViewProjection{1.0f};
    bool _shadowsThisFrame = false;

    // Reused every frame, so a frame allocates nothing once the scene stopped growing.
    std::array<std::vector<uint32_t>, static_cast<size_t>(MeshKind::Count)> _castersByKind;
    std::array<std::vector<uint32_t>, static_cast<size_t>(MeshKind::Count)> _othersByKind;
    std::vector<Sorted> _transparent;

    struct Impostor
    {
        uint32_t Item;
        float Radius; // metres
    };

    std::vector<Impostor> _impostors;
    std::vector<uint32_t> _surfaces;
    std::vector<Instance> _instances;
    std::vector<Batch> _skyBatches;
    std::vector<Batch> _opaqueBatches;
    std::vector<Batch> _backdropBatches;
    std::vector<Batch> _transparentBatches;
    std::vector<SurfaceBatch> _surfaceBatches;
};

} // namespace Engine
