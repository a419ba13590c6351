#include "engine/render/WorldRenderer.h"

#include "engine/render/Shaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numeric>

namespace Engine
{

namespace
{

constexpr GLuint ATTRIBUTE_POSITION = 0;
constexpr GLuint ATTRIBUTE_NORMAL = 1;
constexpr GLuint ATTRIBUTE_TINT = 2;
constexpr GLuint ATTRIBUTE_COPY = 3;
constexpr GLuint INSTANCE_BLOCK_BINDING = 0;
// At most this many instances a draw, whatever the uniform block allows: 40 KB of block.
constexpr int MAX_CHUNK = 512;
// Vertices of all copies of a small mesh together; a big mesh has as many copies as fit.
constexpr int COPY_VERTEX_BUDGET = 48 * 1024;
// Meshes that appear once or twice a scene need only a few copies.
constexpr int FEW_COPIES = 8;

// The shadow map: its size in texels, and the half-size in metres of the square it covers around the part of
// the track the camera looks at (the ball and what comes at it).
constexpr GLsizei SHADOW_MAP_SIZE = 512;
constexpr float SHADOW_RADIUS = 14.0f;
constexpr float SHADOW_DEPTH = 80.0f;
// Objects smaller than this (metres of bounding radius) cast no shadow: a cube on the track would throw a
// speck the filter blurs away, and there are hundreds of them.
constexpr float SHADOW_CASTER_RADIUS = 0.2f;

// A small mesh whose bounding sphere covers fewer pixels (radius) than this is drawn as a square facing the
// camera: at that size the two look the same, and two triangles cost less than a dozen, which the hundreds of
// cubes far down the track feel on a software rasterizer.
constexpr float IMPOSTOR_PIXELS = 2.0f;
// A round mesh whose bounding sphere covers fewer pixels (radius) than this is drawn with half the sides: at
// that size the facets are a pixel or two long either way, and the round meshes have the most triangles.
constexpr float FAR_VERSION_PIXELS = 14.0f;

bool HasImpostor(MeshKind kind)
{
    switch (kind)
    {
        case MeshKind::Cube:
        case MeshKind::Sphere:
        case MeshKind::Cylinder:
        case MeshKind::Coin:
        case MeshKind::Key:
        case MeshKind::Pad:
        case MeshKind::Spikes:
            return true;
        default:
            return false;
    }
}

// Metres of water one texture unit of its scrolling ripples covers.
constexpr float WATER_METRES_PER_UNIT = 6.0f;

// Fog tints the distant mountains but never hides them.
constexpr float BACKDROP_FOG = 0.55f;
constexpr float OPAQUE_ALPHA = 0.995f;

// Opaque kinds from small to large: what is drawn first hides the pixels of what follows, so the track and the
// water, drawn last, skip the pixels the objects on them already cover.
constexpr MeshKind OPAQUE_ORDER[] = {
    MeshKind::Sphere,   MeshKind::SphereFar, MeshKind::Cube,  MeshKind::Cylinder, MeshKind::CylinderFar,
    MeshKind::Coin,     MeshKind::CoinFar,   MeshKind::Key,   MeshKind::Spikes,   MeshKind::Pad,
    MeshKind::Impostor, MeshKind::Chest,     MeshKind::Track, MeshKind::Plane,    MeshKind::Mountains,
    MeshKind::Sky,      MeshKind::SkySphere};
static_assert(std::size(OPAQUE_ORDER) == static_cast<size_t>(MeshKind::Count));

bool HasFewInstances(MeshKind kind)
{
    switch (kind)
    {
        case MeshKind::Track:
        case MeshKind::Plane:
        case MeshKind::Chest:
        case MeshKind::Mountains:
        case MeshKind::Sky:
        case MeshKind::SkySphere:
            return true;
        default:
            return false;
    }
}

// The water lies under everything: it catches shadows without casting any. The track casts, onto the water,
// and so keeps what lies on it from throwing a second shadow down there.
bool CastsShadow(MeshKind kind)
{
    return kind != MeshKind::Plane;
}

GLint Uniform(const Gl::Program& program, const char* name)
{
    return glGetUniformLocation(program.Id(), name);
}

void SetVec3(const Gl::Program& program, const char* name, Vec3 v)
{
    glUniform3f(Uniform(program, name), v.x, v.y, v.z);
}

// One vertex of one copy of a mesh.
struct CopyVertex
{
    float Position[3];
    float Normal[3];
    float Tint[4];
    float Copy;
};

} // namespace

bool WorldRenderer::Initialize(std::string& error)
{
    BuildProgress progress = BuildProgress::More;
    while (progress == BuildProgress::More)
    {
        progress = InitializeNext(error);
    }
    return progress == BuildProgress::Done;
}

const WorldRenderer::ProgramPart WorldRenderer::PROGRAM_PARTS[] = {
    {&WorldRenderer::_lit, "lit", &Shaders::LIT_FRAGMENT, ""},
    {&WorldRenderer::_litFaceted, "lit faceted", &Shaders::LIT_FRAGMENT, "#define FACETED 1\n"},
    {&WorldRenderer::_sky, "sky", &Shaders::SKY_FRAGMENT, "#define FACETED 1\n"},
    {&WorldRenderer::_litWater, "lit water", &Shaders::LIT_FRAGMENT, "#define WATER 1\n"},
    {&WorldRenderer::_shadow, "shadow", &Shaders::SHADOW_FRAGMENT, "#define FACETED 1\n"},
};

BuildProgress WorldRenderer::InitializeNext(std::string& error, bool wait)
{
    if (_initFailed)
    {
        return BuildProgress::Failed;
    }
    if (!_limitsMeasured)
    {
        MeasureLimits();
        _limitsMeasured = true;
        if (!wait)
        {
            StartProgram(0);
            return BuildProgress::More;
        }
    }
    constexpr size_t PROGRAMS = std::size(PROGRAM_PARTS);
    if (_programsBuilt < PROGRAMS)
    {
        Gl::PendingProgram& pending = _pending[_programsBuilt];
        if (!wait && !pending.Started())
        {
            StartProgram(_programsBuilt);
            return BuildProgress::More;
        }
        // A browser compiles in another process, and asking it how a program went waits for that: the program is
        // left to it for some calls (frames) first.
        const bool due = wait || (++_callsWaited >= CALLS_BEFORE_ASKING && pending.Ready());
        if (!due)
        {
            // Meanwhile the meshes.
            if (_meshesBuilt < _meshes.size())
            {
                BuildMesh(static_cast<MeshKind>(_meshesBuilt++));
                glBindVertexArray(0);
            }
            return BuildProgress::More;
        }
        const ProgramPart& program = PROGRAM_PARTS[_programsBuilt];
        this->*program.Program = pending.Started()
                                     ? pending.Finish(error)
                                     : Gl::BuildProgram(program.Name, Shaders::LIT_VERTEX, *program.Fragment, error,
                                                        _chunkDefine + program.Defines);
        if (!(this->*program.Program))
        {
            _initFailed = true;
            _pending = {};
            return BuildProgress::Failed;
        }
        if (++_programsBuilt == PROGRAMS)
        {
            BindInstanceBlock(_lit);
            BindInstanceBlock(_litFaceted);
            BindInstanceBlock(_sky);
            BindInstanceBlock(_shadow);
            _instanceBuffer = Gl::MakeBuffer();
        }
        else if (!wait)
        {
            StartProgram(_programsBuilt);
        }
        return BuildProgress::More;
    }
    if (_meshesBuilt < _meshes.size())
    {
        BuildMesh(static_cast<MeshKind>(_meshesBuilt++));
        glBindVertexArray(0);
        return BuildProgress::More;
    }
    if (!_shadowTargetBuilt)
    {
        BuildShadowTarget();
        _shadowTargetBuilt = true;
    }
    return BuildProgress::Done;
}

void WorldRenderer::MeasureLimits()
{
    GLint blockBytes = 16384;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockBytes);
    _chunk = std::clamp(blockBytes / static_cast<GLint>(sizeof(Instance)), 16, MAX_CHUNK);
    GLint offsetAlignment = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &offsetAlignment);
    const auto unit = static_cast<uint32_t>(std::max(offsetAlignment, 1));
    _alignment = unit / std::gcd(unit, static_cast<uint32_t>(sizeof(Instance)));
    // Chunks of a batch start on bindable offsets too.
    _chunk -= _chunk % static_cast<int>(_alignment);
    _chunkDefine = "#define INSTANCE_CHUNK " + std::to_string(_chunk) + "\n";
}

void WorldRenderer::StartProgram(size_t index)
{
    const ProgramPart& program = PROGRAM_PARTS[index];
    _pending[index] =
        Gl::PendingProgram::Start(program.Name, Shaders::LIT_VERTEX, *program.Fragment, _chunkDefine + program.Defines);
    _callsWaited = 0;
}

void WorldRenderer::BuildShadowTarget()
{
    _shadowDepth = Gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, _shadowDepth.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    _shadowTarget = Gl::MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowTarget.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowDepth.Id(), 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
    {
        // Shadows are a nicety: without a depth target the world is drawn unshadowed.
        _shadowTarget.Reset();
    }
}

void WorldRenderer::BindInstanceBlock(const Gl::Program& program)
{
    const GLuint block = glGetUniformBlockIndex(program.Id(), "Instances");
    if (block != GL_INVALID_INDEX)
    {
        glUniformBlockBinding(program.Id(), block, INSTANCE_BLOCK_BINDING);
    }
}

void WorldRenderer::BuildMesh(MeshKind kind)
{
    const MeshData data = Engine::BuildMesh(kind);
    GpuMesh& mesh = _meshes[static_cast<size_t>(kind)];
    const int vertexCount = static_cast<int>(data.Vertices.size());
    const int budgetCopies = std::max(1, COPY_VERTEX_BUDGET / std::max(vertexCount, 1));
    mesh.Copies = std::min(HasFewInstances(kind) ? FEW_COPIES : budgetCopies, _chunk);
    mesh.IndicesPerCopy = static_cast<GLsizei>(data.Indices.size());
    mesh.BoundsCenter = data.BoundsCenter;
    mesh.BoundsRadius = data.BoundsRadius;

    std::vector<CopyVertex> vertices;
    vertices.reserve(static_cast<size_t>(vertexCount) * static_cast<size_t>(mesh.Copies));
    std::vector<uint32_t> indices;
    indices.reserve(data.Indices.size() * static_cast<size_t>(mesh.Copies));
    for (int copy = 0; copy < mesh.Copies; ++copy)
    {
        const auto base = static_cast<uint32_t>(vertices.size());
        for (const MeshVertex& v : data.Vertices)
        {
            vertices.push_back({{v.Position.x, v.Position.y, v.Position.z},
                                {v.Normal.x, v.Normal.y, v.Normal.z},
                                {v.Tint.r, v.Tint.g, v.Tint.b, v.Tint.a},
                                static_cast<float>(copy)});
        }
        for (uint32_t index : data.Indices)
        {
            indices.push_back(base + index);
        }
    }

    mesh.Vao = Gl::MakeVertexArray();
    mesh.Vertices = Gl::MakeBuffer();
    mesh.Indices = Gl::MakeBuffer();
    glBindVertexArray(mesh.Vao.Id());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.Vertices.Id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(CopyVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.Indices.Id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(CopyVertex));
    glEnableVertexAttribArray(ATTRIBUTE_POSITION);
    glVertexAttribPointer(ATTRIBUTE_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(CopyVertex, Position)));
    glEnableVertexAttribArray(ATTRIBUTE_NORMAL);
    glVertexAttribPointer(ATTRIBUTE_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(CopyVertex, Normal)));
    glEnableVertexAttribArray(ATTRIBUTE_TINT);
    glVertexAttribPointer(ATTRIBUTE_TINT, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(CopyVertex, Tint)));
    glEnableVertexAttribArray(ATTRIBUTE_COPY);
    glVertexAttribPointer(ATTRIBUTE_COPY, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(CopyVertex, Copy)));
}

void WorldRenderer::UseLit(const Gl::Program& program, const ViewSetup& view, const Lighting& lighting,
                           float fogStrength)
{
    glUseProgram(program.Id());
    glUniformMatrix4fv(Uniform(program, "u_viewProj"), 1, GL_FALSE, &view.ViewProjection[0][0]);
    SetVec3(program, "u_cameraPos", view.Position);
    SetVec3(program, "u_toLight", lighting.ToLight);
    SetVec3(program, "u_lightColor", lighting.LightColor);
    SetVec3(program, "u_ambient", lighting.Ambient);
    SetVec3(program, "u_fogColor", lighting.FogColor);
    glUniform3f(Uniform(program, "u_fogParams"), lighting.FogStart, lighting.FogEnd, lighting.Fog ? fogStrength : 0.0f);
    glUniformMatrix4fv(Uniform(program, "u_lightViewProj"), 1, GL_FALSE, &_lightViewProjection[0][0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadowDepth.Id());
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(Uniform(program, "u_shadowMap"), 1);
    glUniform3f(Uniform(program, "u_shadowParams"), _shadowsThisFrame ? lighting.ShadowStrength : 0.0f, 0.002f,
                1.0f / static_cast<float>(SHADOW_MAP_SIZE));
}

void WorldRenderer::DrawInstances(MeshKind kind, uint32_t first, uint32_t count, FrameCounters& counters)
{
    const GpuMesh& mesh = _meshes[static_cast<size_t>(kind)];
    glBindVertexArray(mesh.Vao.Id());
    const auto perDraw = static_cast<uint32_t>(mesh.Copies);
    for (uint32_t done = 0; done < count; done += perDraw)
    {
        const uint32_t n = std::min(perDraw, count - done);
        // A whole block's range is bound (WebGL insists on it); the buffer has room past its last instance.
        glBindBufferRange(GL_UNIFORM_BUFFER, INSTANCE_BLOCK_BINDING, _instanceBuffer.Id(),
                          static_cast<GLintptr>((first + done) * sizeof(Instance)),
                          static_cast<GLsizeiptr>(static_cast<size_t>(_chunk) * sizeof(Instance)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n) * mesh.IndicesPerCopy, GL_UNSIGNED_INT, nullptr);
        ++counters.DrawCalls;
    }
}

void WorldRenderer::AlignInstances()
{
    while (_instances.size() % _alignment != 0)
    {
        _instances.push_back({});
    }
}

Mat4 WorldRenderer::DrawShadowMap(const ViewSetup& view, const Lighting& lighting, FrameCounters& counters)
{
    // Centre the map where the view meets the ground (y = 0), a little ahead of the ball.
    float ahead = 10.0f;
    if (view.Forward.y < -0.05f)
    {
        ahead = std::clamp(view.Position.y / -view.Forward.y, 4.0f, 20.0f);
    }
    const Vec3 centre = view.Position + view.Forward * ahead;
    const Vec3 up = std::abs(lighting.ToLight.y) > 0.99f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{0.0f, 1.0f, 0.0f};
    Mat4 lightView = glm::lookAt(centre + lighting.ToLight * (SHADOW_DEPTH * 0.5f), centre, up);
    // Move the centre by whole texels so the shadow's edges do not crawl as the camera moves.
    const float texel = 2.0f * SHADOW_RADIUS / static_cast<float>(SHADOW_MAP_SIZE);
    const Vec4 origin = lightView * Vec4(centre, 1.0f);
    const Vec2 snapped{std::floor(origin.x / texel) * texel, std::floor(origin.y / texel) * texel};
    lightView = glm::translate(Mat4(1.0f), Vec3(snapped.x - origin.x, snapped.y - origin.y, 0.0f)) * lightView;
    const Mat4 projection =
        glm::ortho(-SHADOW_RADIUS, SHADOW_RADIUS, -SHADOW_RADIUS, SHADOW_RADIUS, 0.1f, SHADOW_DEPTH);
    const Mat4 viewProjection = projection * lightView;

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowTarget.Id());
    glViewport(0, 0, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides cast (thin pads and coins have no back), pushed back a little against self-shadowing.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(_shadow.Id());
    glUniformMatrix4fv(Uniform(_shadow, "u_viewProj"), 1, GL_FALSE, &viewProjection[0][0]);
    for (const Batch& b : _opaqueBatches)
    {
        if (b.Casters > 0)
        {
            DrawInstances(b.Kind, b.First, b.Casters, counters);
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(0, 0, view.Width, view.Height);
    return viewProjection;
}

void WorldRenderer::Prepare(const CollectedScene& scene, const ViewSetup& view, const Lighting& lighting,
                            FrameCounters& counters, uint32_t layerMask)
{
    // 1. Cull and sort: each visible item goes to its kind's casters or others, or to the see-through list.
    const Frustum frustum(view.ViewProjection);
    for (size_t k = 0; k < _castersByKind.size(); ++k)
    {
        _castersByKind[k].clear();
        _othersByKind[k].clear();
    }
    _transparent.clear();
    _impostors.clear();
    _surfaces.clear();
    // Pixels on the screen per metre of size, one metre in front of the camera.
    const float pixelsPerMetre = view.Projection[1][1] * static_cast<float>(view.Height) * 0.5f;
    for (uint32_t i = 0; i < scene.Meshes.size(); ++i)
    {
        const MeshItem& item = scene.Meshes[i];
        if (((layerMask >> item.Layer) & 1u) == 0)
        {
            continue;
        }
        const GpuMesh& mesh = _meshes[static_cast<size_t>(item.Kind)];
        const Mat4& m = *item.World;
        const float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        const Vec3 centre = Vec3(m * Vec4(mesh.BoundsCenter, 1.0f));
        const float radius = mesh.BoundsRadius * scale;
        const MeshMaterial material = MaterialOf(item.Kind);
        if (item.BaseColor.a <= 0.0f || (material != MeshMaterial::Sky && !frustum.IntersectsSphere(centre, radius)))
        {
            ++counters.MeshesCulled;
            continue;
        }
        const float depth = glm::dot(centre - view.Position, view.Forward);
        const bool small = radius * pixelsPerMetre < FAR_VERSION_PIXELS * depth;
        const auto k = static_cast<size_t>(small ? FarVersion(item.Kind) : item.Kind);
        if (item.BaseColor.a < OPAQUE_ALPHA && material != MeshMaterial::Sky)
        {
            _transparent.push_back({depth, i});
        }
        else if (item.Pattern != SurfacePattern::None)
        {
            _surfaces.push_back(i);
        }
        else if (HasImpostor(item.Kind) && radius * pixelsPerMetre < IMPOSTOR_PIXELS * depth)
        {
            _impostors.push_back({i, radius});
        }
        else if (material == MeshMaterial::Lit && CastsShadow(item.Kind) && radius >= SHADOW_CASTER_RADIUS)
        {
            _castersByKind[k].push_back(i);
        }
        else
        {
            _othersByKind[k].push_back(i);
        }
    }
    std::sort(_transparent.begin(), _transparent.end(),
              [](const Sorted& a, const Sorted& b) { return a.Depth > b.Depth; });

    // 2. Lay the instances out in draw order: one batch a kind (casters first), then the see-through ones in
    // runs of one kind. Each batch starts on a bindable offset.
    _instances.clear();
    _skyBatches.clear();
    _opaqueBatches.clear();
    _backdropBatches.clear();
    _transparentBatches.clear();
    _surfaceBatches.clear();
    auto append = [&](uint32_t itemIndex) {
        const MeshItem& item = scene.Meshes[itemIndex];
        const Mat4& m = *item.World;
        Instance instance;
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                instance.Rows[row * 4 + column] = m[column][row];
            }
        }
        std::memcpy(instance.Color, &item.BaseColor[0], sizeof(instance.Color));
        _instances.push_back(instance);
    };
    for (MeshKind kind : OPAQUE_ORDER)
    {
        if (kind == MeshKind::Impostor)
        {
            if (!_impostors.empty())
            {
                AlignInstances();
                _opaqueBatches.push_back(
                    {kind, static_cast<uint32_t>(_instances.size()), static_cast<uint32_t>(_impostors.size()), 0});
                for (const Impostor& impostor : _impostors)
                {
                    // A square as wide as the mesh looks, in the plane the camera looks at.
                    const MeshItem& item = scene.Meshes[impostor.Item];
                    const Vec3 centre = Vec3((*item.World)[3]);
                    const float size = impostor.Radius * 1.2f;
                    const Vec3 columns[4] = {view.Right * size, view.Up * size, view.Forward * size, centre};
                    Instance instance;
                    for (int row = 0; row < 3; ++row)
                    {
                        for (int column = 0; column < 4; ++column)
                        {
                            instance.Rows[row * 4 + column] = columns[column][row];
                        }
                    }
                    std::memcpy(instance.Color, &item.BaseColor[0], sizeof(instance.Color));
                    _instances.push_back(instance);
                }
            }
            continue;
        }
        const auto& casters = _castersByKind[static_cast<size_t>(kind)];
        const auto& others = _othersByKind[static_cast<size_t>(kind)];
        if (casters.empty() && others.empty())
        {
            continue;
        }
        AlignInstances();
        const Batch batch{kind, static_cast<uint32_t>(_instances.size()),
                          static_cast<uint32_t>(casters.size() + others.size()), static_cast<uint32_t>(casters.size())};
        for (uint32_t item : casters)
        {
            append(item);
        }
        for (uint32_t item : others)
        {
            append(item);
        }
        switch (MaterialOf(kind))
        {
            case MeshMaterial::Sky:
                _skyBatches.push_back(batch);
                break;
            case MeshMaterial::Backdrop:
                _backdropBatches.push_back(batch);
                break;
            case MeshMaterial::Lit:
                _opaqueBatches.push_back(batch);
                break;
        }
    }
    // Patterned surfaces one draw each, as each has its own offset (there are one or two: the water).
    for (uint32_t itemIndex : _surfaces)
    {
        const MeshItem& item = scene.Meshes[itemIndex];
        AlignInstances();
        _surfaceBatches.push_back({{item.Kind, static_cast<uint32_t>(_instances.size()), 1, 0}, item.PatternOffset});
        append(itemIndex);
    }
    for (const Sorted& s : _transparent)
    {
        const MeshKind kind = scene.Meshes[s.Item].Kind;
        if (_transparentBatches.empty() || _transparentBatches.back().Kind != kind)
        {
            AlignInstances();
            _transparentBatches.push_back({kind, static_cast<uint32_t>(_instances.size()), 0, 0});
        }
        ++_transparentBatches.back().Count;
        append(s.Item);
    }
    if (_instances.empty())
    {
        counters.LaidOut = std::chrono::steady_clock::now();
        _shadowsThisFrame = false;
        return;
    }

    counters.LaidOut = std::chrono::steady_clock::now();

    // 3. One upload for the frame, orphaning the old storage so the driver need not wait for the last frame.
    // The slack after the last instance lets every draw bind a whole block.
    glBindBuffer(GL_UNIFORM_BUFFER, _instanceBuffer.Id());
    const size_t bytes = _instances.size() * sizeof(Instance);
    const size_t needed = bytes + static_cast<size_t>(_chunk) * sizeof(Instance);
    if (needed > _instanceCapacity)
    {
        _instanceCapacity = std::max(needed, _instanceCapacity * 2);
    }
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _instances.data());

    // 4. The sun's shadow map, from the casters in view.
    _shadowsThisFrame =
        _shadowTarget && lighting.ShadowStrength > 0.0f &&
        std::any_of(_opaqueBatches.begin(), _opaqueBatches.end(), [](const Batch& b) { return b.Casters > 0; });
    if (_shadowsThisFrame)
    {
        _lightViewProjection = DrawShadowMap(view, lighting, counters);
        // One empty triangle that samples the map, while nothing else is queued: a software rasterizer finishes
        // the map now rather than, at the first mesh, the map and the frame's clear together (costly with
        // multisampling). A GPU draws nothing.
        UseLit(_litFaceted, view, lighting, 1.0f);
        glBindVertexArray(_meshes[static_cast<size_t>(MeshKind::Cube)].Vao.Id());
        glBindBufferRange(GL_UNIFORM_BUFFER, INSTANCE_BLOCK_BINDING, _instanceBuffer.Id(), 0,
                          static_cast<GLsizeiptr>(static_cast<size_t>(_chunk) * sizeof(Instance)));
        glDrawArrays(GL_POINTS, 0, 1);
        glBindVertexArray(0);
    }
}

void WorldRenderer::Draw(const ViewSetup& view, const Lighting& lighting, FrameCounters& counters)
{
    if (_instances.empty())
    {
        return;
    }
    // 5. Opaque meshes, then the backdrop. The view keeps the game's +x on the right of the screen, a mirror of
    // GL's right-handed view: front faces turn clockwise.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    const Gl::Program* current = nullptr;
    for (const Batch& b : _opaqueBatches)
    {
        if (current != &LitFor(b.Kind))
        {
            current = &LitFor(b.Kind);
            UseLit(*current, view, lighting, 1.0f);
        }
        DrawInstances(b.Kind, b.First, b.Count, counters);
        counters.MeshesDrawn += static_cast<int>(b.Count);
    }
    for (const SurfaceBatch& s : _surfaceBatches)
    {
        // Water is the only pattern so far.
        UseLit(_litWater, view, lighting, 1.0f);
        glUniform3f(Uniform(_litWater, "u_pattern"), s.Offset.x, s.Offset.y, WATER_METRES_PER_UNIT);
        current = nullptr;
        DrawInstances(s.Draw.Kind, s.Draw.First, s.Draw.Count, counters);
        counters.MeshesDrawn += static_cast<int>(s.Draw.Count);
    }
    for (const Batch& b : _backdropBatches)
    {
        UseLit(LitFor(b.Kind), view, lighting, BACKDROP_FOG);
        current = nullptr;
        DrawInstances(b.Kind, b.First, b.Count, counters);
        counters.MeshesDrawn += static_cast<int>(b.Count);
    }

    // 6. The sky where nothing else was drawn: pinned to the far plane, so the depth test leaves it only the
    // pixels still at the cleared depth; both sides (the sky sphere is seen from inside), no depth written.
    if (!_skyBatches.empty())
    {
        glUseProgram(_sky.Id());
        glUniformMatrix4fv(Uniform(_sky, "u_viewProj"), 1, GL_FALSE, &view.ViewProjection[0][0]);
        SetVec3(_sky, "u_cameraPos", view.Position);
        SetVec3(_sky, "u_skyTop", lighting.SkyTop);
        SetVec3(_sky, "u_skyHorizon", lighting.SkyHorizon);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glDepthRangef(1.0f, 1.0f);
        for (const Batch& b : _skyBatches)
        {
            DrawInstances(b.Kind, b.First, b.Count, counters);
            counters.MeshesDrawn += static_cast<int>(b.Count);
        }
        glDepthRangef(0.0f, 1.0f);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        current = nullptr;
    }

    // 7. The see-through meshes, blended back to front over the rest.
    if (!_transparentBatches.empty())
    {
        current = nullptr;
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Batch& b : _transparentBatches)
        {
            if (current != &LitFor(b.Kind))
            {
                current = &LitFor(b.Kind);
                UseLit(*current, view, lighting, 1.0f);
            }
            DrawInstances(b.Kind, b.First, b.Count, counters);
            counters.MeshesDrawn += static_cast<int>(b.Count);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

} // namespace Engine
