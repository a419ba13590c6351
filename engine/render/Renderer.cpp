#include "engine/render/Renderer.h"

#include "engine/platform/Haptics.h"
#include "engine/platform/Log.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/DevOverlay.h"
#include "engine/render/GlObjects.h"
#include "engine/render/MultisampleTarget.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/SceneCollector.h"
#include "engine/render/TextureCache.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/render/WorldTextRenderer.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/Runtime.h"

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

namespace Engine
{

namespace
{

// Seen when there is no camera (a scene still loading): a quiet dark blue rather than black.
const Color NO_CAMERA_COLOR{0.12f, 0.14f, 0.2f, 1.0f};

ViewSetup MakeView(const Camera& camera, int width, int height)
{
    const Transform& transform = camera.GetTransform();
    ViewSetup view;
    view.Width = width;
    view.Height = height;
    view.Position = transform.Position();
    const Quat rotation = transform.Rotation();
    view.Right = rotation * VEC3_RIGHT;
    view.Up = rotation * VEC3_UP;
    view.Forward = rotation * VEC3_FORWARD;
    // The game's axes put +x on the right when looking along +z; GL's view looks along -z, so the rows are
    // right, up and minus forward (a mirror of glm::lookAt, which would put +x on the left).
    Mat4 v(1.0f);
    for (int i = 0; i < 3; ++i)
    {
        v[i][0] = view.Right[i];
        v[i][1] = view.Up[i];
        v[i][2] = -view.Forward[i];
    }
    v[3][0] = -glm::dot(view.Right, view.Position);
    v[3][1] = -glm::dot(view.Up, view.Position);
    v[3][2] = glm::dot(view.Forward, view.Position);
    view.View = v;
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const float nearClip = std::max(camera.NearClip, 0.01f);
    const float farClip = std::max(camera.FarClip, nearClip + 0.1f);
    view.Projection =
        glm::perspective(glm::radians(std::clamp(camera.FieldOfView, 1.0f, 179.0f)), aspect, nearClip, farClip);
    view.ViewProjection = view.Projection * view.View;
    return view;
}

Lighting MakeLighting(Runtime& world, const Camera& camera, const Light* sun)
{
    const RenderSettings& settings = world.Render();
    Lighting lighting;
    if (sun)
    {
        lighting.ToLight = -glm::normalize(sun->GetTransform().Forward());
        lighting.LightColor = Vec3(sun->LightColor) * std::max(sun->Intensity, 0.0f);
        // Soft shadows are filtered by the shader either way; hard ones are a little darker.
        lighting.ShadowStrength = sun->Shadows == LightShadows::None   ? 0.0f
                                  : sun->Shadows == LightShadows::Hard ? 0.65f
                                                                       : 0.5f;
    }
    else
    {
        lighting.ToLight = glm::normalize(Vec3{0.3f, 0.8f, -0.5f});
        lighting.LightColor = Vec3{0.7f};
    }
    lighting.Ambient = Vec3(settings.AmbientSkyColor);
    lighting.Fog = settings.Fog;
    lighting.FogColor = Vec3(settings.FogColor);
    lighting.FogStart = settings.FogStartDistance;
    lighting.FogEnd = settings.FogEndDistance;
    lighting.SkyTop = Vec3(camera.BackgroundColor);
    // The sky fades into the fog at the horizon, so the fogged track meets the sky without a seam.
    lighting.SkyHorizon = settings.Fog ? lighting.FogColor : glm::mix(lighting.SkyTop, Vec3{1.0f}, 0.4f);
    return lighting;
}

// A camera's target texture: colour and depth, and the framebuffer drawing into them.
struct RenderTarget
{
    Gl::Texture ColorTexture;
    Gl::Texture DepthTexture;
    Gl::Framebuffer Target;
    int Width = 0;
    int Height = 0;
};

// Makes (or remakes, after a size change) the target at width × height; false when the context refuses it.
bool EnsureTarget(RenderTarget& target, int width, int height)
{
    if (target.Target && target.Width == width && target.Height == height)
    {
        return true;
    }
    target = RenderTarget{};
    target.Width = width;
    target.Height = height;
    target.ColorTexture = Gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, target.ColorTexture.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    target.DepthTexture = Gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, target.DepthTexture.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    target.Target = Gl::MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, target.Target.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.ColorTexture.Id(), 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.DepthTexture.Id(), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
    {
        target.Target.Reset();
    }
    return complete;
}

// The biggest target texture a camera gets, whatever its fields ask.
constexpr int MAX_TARGET_SIZE = 2048;

} // namespace

struct Renderer::Impl
{
    explicit Impl(const RendererOptions& options)
        : Rasterizer(options.Fonts)
        , Texts(Rasterizer)
        , Fitter(Rasterizer)
        , DevOverlayOn(options.DevOverlay)
        , Multisamples(options.Multisamples)
    {
        if (!options.ImageDirectory.empty())
        {
            Images.SetDirectory(options.ImageDirectory);
        }
    }

    TextRasterizer Rasterizer;
    TextTextureCache Texts;
    TextFitter Fitter;
    ImageTextureCache Images;
    WorldRenderer World;
    ParticleRenderer Particles;
    WorldTextRenderer WorldTexts;
    Canvas2D Canvas;
    UiRenderer Interface;
    DevOverlay Overlay;
    CollectedScene Scene;
    std::map<std::string, RenderTarget, std::less<>> Targets;
    std::set<std::string> MisnamedTargets; // reported once each
    MultisampleTarget Multisampled;
    RenderStats Stats;
    std::string Version;
    std::string WorldError; // why the world cannot be drawn, once that is known
    bool WorldReady = false;
    bool ParticlesReady = false; // a part of the warm-up done
    // While the warm-up goes a part at a time: a fence after each frame, which says when the driver has drawn it.
    GLsync FrameDrawn = nullptr;
    bool WarmingUpInParts = false;

    ~Impl() { DropFrameFence(); }

    void DropFrameFence()
    {
        if (FrameDrawn)
        {
            glDeleteSync(FrameDrawn);
            FrameDrawn = nullptr;
        }
    }

    bool DevOverlayOn = false;
    int Multisamples = 0;
    int64_t FramesDrawn = 0;
    bool InterfaceVisible = true;
    bool WorldVisible = true;
};

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options, std::string& error)
{
    auto impl = std::make_unique<Impl>(options);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    impl->Version = version ? version : "";
    if (!impl->Canvas.Initialize(error))
    {
        error = "the renderer cannot start on this GL context (" + impl->Version + "): " + error;
        return nullptr;
    }
    impl->Canvas.SetWhiteTexture(impl->Images.White());
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl)
    : _impl(std::move(impl))
{}

Renderer::~Renderer() = default;

bool Renderer::WarmUp(std::string& error)
{
    Impl& r = *_impl;
    if (!r.WorldReady && r.WorldError.empty())
    {
        // Each part leaves the framebuffer binding as it found it, so this may run in the middle of a frame.
        GLint frame = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
        WarmUpProgress progress = WarmUpProgress::More;
        while (progress == WarmUpProgress::More)
        {
            progress = WarmUpPart(true);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frame));
    }
    error = r.WorldError;
    return r.WorldReady;
}

Renderer::WarmUpProgress Renderer::WarmUpNext(std::string& error)
{
    Impl& r = *_impl;
    WarmUpProgress progress = r.WorldReady ? WarmUpProgress::Done : WarmUpProgress::Failed;
    if (!r.WarmingUpInParts && !r.WorldReady && r.WorldError.empty())
    {
        // The first call only starts the fences: the driver may still be drawing the frames before it.
        r.WarmingUpInParts = true;
        error.clear();
        return WarmUpProgress::More;
    }
    if (r.FrameDrawn && !r.WorldReady && r.WorldError.empty())
    {
        // Anything that asks the driver a question waits for all the frames it has not drawn yet (a browser's
        // GPU process draws them one after another, slowly on a software renderer): nothing is done until it has
        // caught up with the last one.
        GLint status = GL_SIGNALED;
        glGetSynciv(r.FrameDrawn, GL_SYNC_STATUS, 1, nullptr, &status);
        if (status != GL_SIGNALED)
        {
            error.clear();
            return WarmUpProgress::More;
        }
    }
    r.DropFrameFence();
    if (!r.WorldReady && r.WorldError.empty())
    {
        GLint frame = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
        progress = WarmUpPart(false);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frame));
    }
    error = r.WorldError;
    return progress;
}

Renderer::WarmUpProgress Renderer::WarmUpPart(bool wait)
{
    Impl& r = *_impl;
    std::string reason;
    // The world's meshes and programs a part at a time, then the particles' and the floating texts' in one each.
    WarmUpProgress progress = WarmUpProgress::More;
    if (!r.World.Initialized())
    {
        if (r.World.InitializeNext(reason, wait) == WarmUpProgress::Failed)
        {
            progress = WarmUpProgress::Failed;
        }
    }
    else if (!r.ParticlesReady)
    {
        r.ParticlesReady = r.Particles.Initialize(reason);
        progress = r.ParticlesReady ? WarmUpProgress::More : WarmUpProgress::Failed;
    }
    else
    {
        r.WorldReady = r.WorldTexts.Initialize(reason);
        progress = r.WorldReady ? WarmUpProgress::Done : WarmUpProgress::Failed;
    }
    if (progress == WarmUpProgress::Failed)
    {
        r.WorldError = "the world cannot be drawn on this GL context (" + r.Version + "): " + reason;
    }
    return progress;
}

bool Renderer::WorldDrawable()
{
    Impl& r = *_impl;
    if (r.WorldReady)
    {
        return true;
    }
    const bool known = !r.WorldError.empty();
    std::string error;
    if (!WarmUp(error) && !known)
    {
        Log::Error(error);
    }
    return r.WorldReady;
}

void Renderer::RenderFrame(Runtime& world, int width, int height)
{
    const auto start = std::chrono::steady_clock::now();
    Impl& r = *_impl;
    FrameCounters counters;
    counters.LaidOut = start;

    // 1. What to draw: one walk over the active objects.
    CollectScene(world, r.Scene);

    // 2. The world's meshes laid out and the shadow map drawn, before anything touches the frame's pixels.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Cameras drawing into textures feed interface images, so they draw even when the world is hidden.
    const bool mainView = r.Scene.MainCamera && r.WorldVisible;
    const bool worldDrawn = (mainView || !r.Scene.TextureCameras.empty()) && WorldDrawable();
    ViewSetup view;
    Lighting lighting;
    if (mainView && worldDrawn)
    {
        view = MakeView(*r.Scene.MainCamera, width, height);
        lighting = MakeLighting(world, *r.Scene.MainCamera, r.Scene.Sun);
        r.World.Prepare(r.Scene, view, lighting, counters, static_cast<uint32_t>(r.Scene.MainCamera->CullingMask));
    }

    // 3. Clear to the main camera's background, then the world through it: meshes, particles, floating texts.
    const bool multisampled =
        r.Multisamples > 1 && r.FramesDrawn > 0 && r.Multisampled.Begin(r.Multisamples, width, height);
    glViewport(0, 0, width, height);
    const Color clear = r.Scene.MainCamera ? r.Scene.MainCamera->BackgroundColor : NO_CAMERA_COLOR;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (mainView && worldDrawn)
    {
        r.World.Draw(view, lighting, counters);
        r.Particles.Simulate(r.Scene.Particles, world.TimeData().DeltaTime);
        r.Particles.Draw(view, lighting, counters);
        r.WorldTexts.Draw(r.Scene.Texts, r.Texts, view, counters);
    }

    // 4. The cameras drawing into textures, for the interface images that show them.
    r.Images.ForgetRendered();
    if (!r.Scene.TextureCameras.empty() && worldDrawn)
    {
        // The frame may be drawn into a framebuffer of the caller's; the build time stays the main view's.
        GLint frame = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
        const auto laidOut = counters.LaidOut;
        DrawTextureCameras(world, counters);
        counters.LaidOut = laidOut;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frame));
        glViewport(0, 0, width, height);
    }

    // 5. Screen space on top: the interface, then the developer overlay.
    r.Canvas.Begin(width, height);
    if (r.InterfaceVisible)
    {
        r.Interface.Draw(world, r.Canvas, r.Texts, r.Images, r.Fitter);
    }
    if (r.DevOverlayOn)
    {
        r.Overlay.Draw(r.Canvas, r.Texts, r.Stats, world.TimeData().RealtimeSinceStartup, width, height);
    }
    r.Canvas.End(counters);
    r.Texts.EndFrame();
    if (multisampled)
    {
        r.Multisampled.Resolve();
    }
    ++r.FramesDrawn;
    if (r.WarmingUpInParts && !r.WorldReady && r.WorldError.empty())
    {
        r.DropFrameFence();
        r.FrameDrawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }

    r.Stats.DrawCalls = counters.DrawCalls;
    r.Stats.MeshesDrawn = counters.MeshesDrawn;
    r.Stats.MeshesCulled = counters.MeshesCulled;
    r.Stats.Particles = counters.Particles;
    r.Stats.TextTextures = static_cast<int>(r.Texts.Size());
    r.Stats.BuildMilliseconds = std::chrono::duration<double, std::milli>(counters.LaidOut - start).count();
    r.Stats.CpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Renderer::DrawTextureCameras(Runtime& world, FrameCounters& counters)
{
    Impl& r = *_impl;
    for (const Camera* camera : r.Scene.TextureCameras)
    {
        if (!ImageTextureCache::IsRenderTarget(camera->TargetTexture))
        {
            // No image could name it: interface images look every other name up as a file.
            if (r.MisnamedTargets.insert(camera->TargetTexture).second)
            {
                Log::Error("camera '" + camera->GetGameObject().Path() + "': targetTexture '" + camera->TargetTexture +
                           "' is not in the render/ folder (expected \"render/<name>\"); the camera draws nothing");
            }
            continue;
        }
        const int width = std::clamp(camera->TargetWidth, 1, MAX_TARGET_SIZE);
        const int height = std::clamp(camera->TargetHeight, 1, MAX_TARGET_SIZE);
        RenderTarget& target = r.Targets[camera->TargetTexture];
        if (!EnsureTarget(target, width, height))
        {
            continue;
        }
        const ViewSetup view = MakeView(*camera, width, height);
        Lighting lighting = MakeLighting(world, *camera, r.Scene.Sun);
        // The sun's shadow map covers the main camera's stretch of track, not what this camera looks at.
        lighting.ShadowStrength = 0.0f;
        r.World.Prepare(r.Scene, view, lighting, counters, static_cast<uint32_t>(camera->CullingMask));
        glBindFramebuffer(GL_FRAMEBUFFER, target.Target.Id());
        glViewport(0, 0, width, height);
        const Color clear = camera->BackgroundColor;
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        r.World.Draw(view, lighting, counters);
        // GL's rows run bottom first; the interface's texture coordinates run top first.
        r.Images.SetRendered(camera->TargetTexture,
                             {target.ColorTexture.Id(), width, height, Vec2{0.0f, 1.0f}, Vec2{1.0f, 0.0f}});
    }
}

const RenderStats& Renderer::LastFrameStats() const
{
    return _impl->Stats;
}

std::vector<uint8_t> Renderer::ReadPixels(int width, int height) const
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void Renderer::WaitForGpu() const
{
    glFinish();
}

std::string_view Renderer::GlVersion() const
{
    return _impl->Version;
}

void Renderer::SetDevOverlay(bool on)
{
    _impl->DevOverlayOn = on;
}

void Renderer::SetWorldVisible(bool visible)
{
    _impl->WorldVisible = visible;
}

void Renderer::SetInterfaceVisible(bool visible)
{
    _impl->InterfaceVisible = visible;
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgbaBottomUp,
              std::string& error)
{
    if (width <= 0 || height <= 0 || rgbaBottomUp.size() < static_cast<size_t>(width) * height * 4)
    {
        error = "no pixels to write";
        return false;
    }
    // The back buffer's alpha is whatever blending left; a screenshot is opaque.
    std::vector<uint8_t> opaque = rgbaBottomUp;
    for (size_t i = 3; i < opaque.size(); i += 4)
    {
        opaque[i] = 255;
    }
    stbi_flip_vertically_on_write(1);
    const int ok = stbi_write_png(file.c_str(), width, height, 4, opaque.data(), width * 4);
    stbi_flip_vertically_on_write(0);
    if (!ok)
    {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace Engine
