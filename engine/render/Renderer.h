#pragma once

#include "engine/render/RenderTypes.h"
#include "engine/render/TextRasterizer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

class Runtime;
struct FrameCounters;

// Counts of the last frame drawn: for benchmarks and the developer overlay.
struct RenderStats
{
    int DrawCalls = 0;
    int MeshesDrawn = 0;  // instances, summed over the draws
    int MeshesCulled = 0; // outside the view, or fully transparent
    int Particles = 0;
    int TextTextures = 0; // cached text textures alive
    // Wall time to build and submit the frame (scene walk, culling, uploads, draw calls); the GPU's work and
    // the swap are not in it, but waits the driver makes inside GL calls are.
    double CpuMilliseconds = 0.0;
    // The part of it before the first GL call for the world's meshes: the scene walk, culling and batching.
    double BuildMilliseconds = 0.0;
};

struct RendererOptions
{
    FontFiles Fonts = FontFiles::Default();
    // Where interface images are looked for by name (<name>.png); empty: the assets folder's textures/.
    std::filesystem::path ImageDirectory;
    // Draws the developer overlay: frame counters and the haptic pulses as they happen.
    bool DevOverlay = false;
    // Above 1: every frame after the first is drawn multisampled (this many samples where the context has them)
    // and resolved into the caller's framebuffer, for a window opened without multisampling. The first frame
    // goes straight to the window, so nothing multisampled is made or compiled before the player sees it.
    int Multisamples = 0;
};

// Draws a world with OpenGL: the main camera's view of every active mesh (on its culling mask's layers), lit by the sun
// with ambient sky light and fog, the particles, the floating texts, the pictures of the cameras that draw into
// textures (for the interface images that name them), the interface and the developer overlay. Needs a current GL 3.3
// core (or ES 3.0) context while it lives; keeps no GL types in this header.
class Renderer
{
public:
    // Compiles the interface's shaders; nullptr with the reason when the context cannot run them. The world's
    // shaders and meshes are made by WarmUp, or by the first frame that shows the world.
    static std::unique_ptr<Renderer> Create(const RendererOptions& options, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the world's shaders and uploads its meshes, if not done yet: the program calls it once its first
    // frame is on the screen. False with the reason when the context cannot run them: frames then show the
    // interface over the camera's background.
    bool WarmUp(std::string& error);
    // WarmUp's work a part at a time, for a program that must not stop for long (a page between its frames):
    // each call makes the next shader program or mesh and says whether more remain (Failed with the reason as
    // WarmUp gives it). It waits for the driver as little as it can: a call made while the driver is still
    // drawing the last frame, or compiling the next program, does nothing. A frame that shows the world before the
    // last part makes the rest at once.
    using WarmUpProgress = BuildProgress;
    WarmUpProgress WarmUpNext(std::string& error);
    // Draws one frame of the world into the current framebuffer of width × height pixels.
    void RenderFrame(Runtime& world, int width, int height);
    const RenderStats& LastFrameStats() const;
    // The frame just drawn, RGBA rows bottom first; read it before the window swaps buffers.
    std::vector<uint8_t> ReadPixels(int width, int height) const;
    // Waits until the GPU has drawn everything submitted; benchmarks call it outside the part they time, so a
    // software rasterizer's work on earlier frames is not counted against the next frame's submission.
    void WaitForGpu() const;
    // The GL version string of the context ("4.5 (Core Profile) Mesa ...").
    std::string_view GlVersion() const;
    void SetDevOverlay(bool on);
    // Whether the interface (the canvases) is drawn over the world; on by default.
    void SetInterfaceVisible(bool visible);
    // Off: the frame is the camera's background and the interface only (for interface checks, which need no world).
    void SetWorldVisible(bool visible);

private:
    struct Impl;
    // Whether the world's shaders and meshes are ready, making them if not tried yet (a failure is logged once).
    bool WorldDrawable();
    // The next part of the warm-up (wait: for the driver to finish a program, else More while it has not).
    WarmUpProgress WarmUpPart(bool wait);
    // Draws the cameras that have a target texture, each into its own, for the interface to show.
    void DrawTextureCameras(Runtime& world, FrameCounters& counters);
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

// Writes RGBA pixels (rows bottom first, as ReadPixels gives them) to a PNG file; false with a reason.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgbaBottomUp,
              std::string& error);

} // namespace Engine
