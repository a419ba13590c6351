#include "engine/render/WorldRenderer.h"

#include "engine/render/Shaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Engine
{

namespace
{

// Vertex attribute locations shared by the lit and sky programs (see Shaders.cpp).
constexpr GLuint ATTRIBUTE_POSITION = 0;
constexpr GLuint ATTRIBUTE_NORMAL = 1;
constexpr GLuint ATTRIBUTE_TINT = 2;
constexpr GLuint ATTRIBUTE_MODEL = 3; // four columns: 3..6
constexpr GLuint ATTRIBUTE_COLOR = 7;

// The shadow map: its size in texels, and the half-size in metres of the square it covers around the part of
// the track the camera looks at (the ball and what comes at it).
constexpr GLsizei SHADOW_MAP_SIZE = 2048;
constexpr float SHADOW_RADIUS = 16.0f;
constexpr float SHADOW_DEPTH = 80.0f;

// Fog tints the distant mountains but never hides them.
constexpr float BACKDROP_FOG = 0.55f;
constexpr float OPAQUE_ALPHA = 0.995f;

GLint Uniform(const Gl::Program& program, const char* name)
{
    return glGetUniformLocation(program.Id(), name);
}

void SetVec3(const Gl::Program& program, const char* name, Vec3 v)
{
    glUniform3f(Uniform(program, name), v.x, v.y, v.z);
}

} // namespace

bool WorldRenderer::Initialize(std::string& error)
{
    _lit = Gl::BuildProgram("lit", Shaders::LIT_VERTEX, Shaders::LIT_FRAGMENT, error);
    _sky = _lit ? Gl::BuildProgram("sky", Shaders::LIT_VERTEX, Shaders::SKY_FRAGMENT, error) : Gl::Program();
    _shadow = _sky ? Gl::BuildProgram("shadow", Shaders::LIT_VERTEX, Shaders::SHADOW_FRAGMENT, error) : Gl::Program();
    if (!_lit || !_sky || !_shadow)
    {
        return false;
    }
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
    _instanceBuffer = Gl::MakeBuffer();
    for (size_t k = 0; k < _meshes.size(); ++k)
    {
        const MeshData data = BuildMesh(static_cast<MeshKind>(k));
        GpuMesh& mesh = _meshes[k];
        mesh.IndexCount = static_cast<GLsizei>(data.Indices.size());
        mesh.BoundsCenter = data.BoundsCenter;
        mesh.BoundsRadius = data.BoundsRadius;
        mesh.Vao = Gl::MakeVertexArray();
        mesh.Vertices = Gl::MakeBuffer();
        mesh.Indices = Gl::MakeBuffer();
        glBindVertexArray(mesh.Vao.Id());
        glBindBuffer(GL_ARRAY_BUFFER, mesh.Vertices.Id());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Vertices.size() * sizeof(MeshVertex)),
                     data.Vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.Indices.Id());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Indices.size() * sizeof(uint32_t)),
                     data.Indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(ATTRIBUTE_POSITION);
        glVertexAttribPointer(ATTRIBUTE_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, Position)));
        glEnableVertexAttribArray(ATTRIBUTE_NORMAL);
        glVertexAttribPointer(ATTRIBUTE_NORMAL, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, Normal)));
        glEnableVertexAttribArray(ATTRIBUTE_TINT);
        glVertexAttribPointer(ATTRIBUTE_TINT, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, Tint)));
        for (GLuint i = 0; i < 5; ++i)
        {
            glEnableVertexAttribArray(ATTRIBUTE_MODEL + i);
            glVertexAttribDivisor(ATTRIBUTE_MODEL + i, 1);
        }
    }
    glBindVertexArray(0);
    return true;
}

void WorldRenderer::UseLit(const ViewSetup& view, const Lighting& lighting, float fogStrength)
{
    glUseProgram(_lit.Id());
    glUniformMatrix4fv(Uniform(_lit, "u_viewProj"), 1, GL_FALSE, &view.ViewProjection[0][0]);
    SetVec3(_lit, "u_cameraPos", view.Position);
    SetVec3(_lit, "u_toLight", lighting.ToLight);
    SetVec3(_lit, "u_lightColor", lighting.LightColor);
    SetVec3(_lit, "u_ambient", lighting.Ambient);
    SetVec3(_lit, "u_fogColor", lighting.FogColor);
    glUniform3f(Uniform(_lit, "u_fogParams"), lighting.FogStart, lighting.FogEnd, lighting.Fog ? fogStrength : 0.0f);
    glUniformMatrix4fv(Uniform(_lit, "u_lightViewProj"), 1, GL_FALSE, &_lightViewProjection[0][0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadowDepth.Id());
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(Uniform(_lit, "u_shadowMap"), 1);
    glUniform3f(Uniform(_lit, "u_shadowParams"), _shadowsThisFrame ? lighting.ShadowStrength : 0.0f, 0.0015f,
                1.0f / static_cast<float>(SHADOW_MAP_SIZE));
}

Mat4 WorldRenderer::DrawShadowMap(const ViewSetup& view, const Lighting& lighting, FrameCounters& counters)
{
    // Centre the map where the view meets the ground (y = 0), a little ahead of the ball.
    float ahead = 10.0f;
    if (view.Forward.y < -0.05f)
    {
        ahead = std::clamp(view.Position.y / -view.Forward.y, 4.0f, 20.0f);
    }
    Vec3 centre = view.Position + view.Forward * ahead;
    const Vec3 up = std::abs(lighting.ToLight.y) > 0.99f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{0.0f, 1.0f, 0.0f};
    Mat4 lightView = glm::lookAt(centre + lighting.ToLight * (SHADOW_DEPTH * 0.5f), centre, up);
    // Move the centre by whole texels so the shadow's edges do not crawl as the camera moves.
    const float texel = 2.0f * SHADOW_RADIUS / static_cast<float>(SHADOW_MAP_SIZE);
    Vec4 origin = lightView * Vec4(centre, 1.0f);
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
        // The water lies under everything and catches shadows without casting any.
        if (b.Kind != MeshKind::Plane)
        {
            DrawBatch(b, counters, false);
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(0, 0, view.Width, view.Height);
    return viewProjection;
}

void WorldRenderer::DrawBatch(const Batch& batch, FrameCounters& counters, bool countInstances)
{
    const GpuMesh& mesh = _meshes[static_cast<size_t>(batch.Kind)];
    glBindVertexArray(mesh.Vao.Id());
    // ES 3.0 has no base instance: the instance attributes point at the batch's first instance instead.
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const size_t base = static_cast<size_t>(batch.First) * sizeof(Instance);
    for (GLuint i = 0; i < 4; ++i)
    {
        glVertexAttribPointer(ATTRIBUTE_MODEL + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + i * 4 * sizeof(float)));
    }
    glVertexAttribPointer(ATTRIBUTE_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(Instance, Color)));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.IndexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch.Count));
    ++counters.DrawCalls;
    if (countInstances)
    {
        counters.MeshesDrawn += static_cast<int>(batch.Count);
    }
}

void WorldRenderer::Draw(const CollectedScene& scene, const ViewSetup& view, const Lighting& lighting,
                         FrameCounters& counters)
{
    // 1. Cull and sort into kinds: each visible item goes to its kind's list, or to the see-through list.
    const Frustum frustum(view.ViewProjection);
    for (auto& list : _opaqueByKind)
    {
        list.clear();
    }
    _transparent.clear();
    for (uint32_t i = 0; i < scene.Meshes.size(); ++i)
    {
        const MeshItem& item = scene.Meshes[i];
        const GpuMesh& mesh = _meshes[static_cast<size_t>(item.Kind)];
        const Mat4& m = *item.World;
        const float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        const Vec3 centre = Vec3(m * Vec4(mesh.BoundsCenter, 1.0f));
        const bool sky = MaterialOf(item.Kind) == MeshMaterial::Sky;
        if (item.BaseColor.a <= 0.0f || (!sky && !frustum.IntersectsSphere(centre, mesh.BoundsRadius * scale)))
        {
            ++counters.MeshesCulled;
            continue;
        }
        if (item.BaseColor.a < OPAQUE_ALPHA && !sky)
        {
            _transparent.push_back({glm::dot(centre - view.Position, view.Forward), i});
        }
        else
        {
            _opaqueByKind[static_cast<size_t>(item.Kind)].push_back(i);
        }
    }
    std::sort(_transparent.begin(), _transparent.end(),
              [](const Sorted& a, const Sorted& b) { return a.Depth > b.Depth; });

    // 2. Lay the instances out in draw order: one batch a kind, the see-through ones in runs of one kind.
    _instances.clear();
    _skyBatches.clear();
    _opaqueBatches.clear();
    _backdropBatches.clear();
    _transparentBatches.clear();
    auto append = [&](uint32_t itemIndex) {
        const MeshItem& item = scene.Meshes[itemIndex];
        Instance instance;
        std::memcpy(instance.Model, &(*item.World)[0][0], sizeof(instance.Model));
        std::memcpy(instance.Color, &item.BaseColor[0], sizeof(instance.Color));
        _instances.push_back(instance);
    };
    for (size_t k = 0; k < _opaqueByKind.size(); ++k)
    {
        const auto& list = _opaqueByKind[k];
        if (list.empty())
        {
            continue;
        }
        const auto kind = static_cast<MeshKind>(k);
        const Batch batch{kind, static_cast<uint32_t>(_instances.size()), static_cast<uint32_t>(list.size())};
        for (uint32_t item : list)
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
    for (const Sorted& s : _transparent)
    {
        const MeshKind kind = scene.Meshes[s.Item].Kind;
        if (_transparentBatches.empty() || _transparentBatches.back().Kind != kind)
        {
            _transparentBatches.push_back({kind, static_cast<uint32_t>(_instances.size()), 0});
        }
        ++_transparentBatches.back().Count;
        append(s.Item);
    }
    if (_instances.empty())
    {
        return;
    }

    // 3. One upload for the frame; the buffer is orphaned first so the driver need not wait for the last frame.
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer.Id());
    const size_t bytes = _instances.size() * sizeof(Instance);
    if (bytes > _instanceCapacity)
    {
        _instanceCapacity = std::max(bytes, _instanceCapacity * 2);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _instances.data());

    // 4. The sun's shadow map, from the opaque meshes in view.
    _shadowsThisFrame = _shadowTarget && lighting.ShadowStrength > 0.0f && !_opaqueBatches.empty();
    if (_shadowsThisFrame)
    {
        _lightViewProjection = DrawShadowMap(view, lighting, counters);
    }

    // 5. The sky behind everything: no depth written, both sides (the sky sphere is seen from inside).
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (!_skyBatches.empty())
    {
        glUseProgram(_sky.Id());
        glUniformMatrix4fv(Uniform(_sky, "u_viewProj"), 1, GL_FALSE, &view.ViewProjection[0][0]);
        SetVec3(_sky, "u_cameraPos", view.Position);
        SetVec3(_sky, "u_skyTop", lighting.SkyTop);
        SetVec3(_sky, "u_skyHorizon", lighting.SkyHorizon);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        for (const Batch& b : _skyBatches)
        {
            DrawBatch(b, counters);
        }
    }

    // 6. Opaque meshes, then the backdrop, then the see-through meshes blended over them. The view keeps the
    // game's +x on the right of the screen, a mirror of GL's right-handed view: front faces turn clockwise.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    UseLit(view, lighting, 1.0f);
    for (const Batch& b : _opaqueBatches)
    {
        DrawBatch(b, counters);
    }
    if (!_backdropBatches.empty())
    {
        glUniform3f(Uniform(_lit, "u_fogParams"), lighting.FogStart, lighting.FogEnd, lighting.Fog ? BACKDROP_FOG : 0.0f);
        for (const Batch& b : _backdropBatches)
        {
            DrawBatch(b, counters);
        }
        glUniform3f(Uniform(_lit, "u_fogParams"), lighting.FogStart, lighting.FogEnd, lighting.Fog ? 1.0f : 0.0f);
    }
    if (!_transparentBatches.empty())
    {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Batch& b : _transparentBatches)
        {
            DrawBatch(b, counters);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

} // namespace Engine
