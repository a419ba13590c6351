#pragma once

#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/Runtime.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A frame read back from the window: rows top first, so At(x, y) reads like the picture looks.
struct Picture
{
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgba;

    // The colour at a point given as fractions of the width and height from the top left.
    Engine::Color At(float fx, float fy) const
    {
        const int x = std::clamp(static_cast<int>(fx * static_cast<float>(Width)), 0, Width - 1);
        const int y = std::clamp(static_cast<int>(fy * static_cast<float>(Height)), 0, Height - 1);
        return Pixel(x, y);
    }

    Engine::Color Pixel(int x, int y) const
    {
        const uint8_t* p = &Rgba[(static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    }

    // Fraction of the pixels in the box (fractions from the top left) for which the test holds.
    double Share(const std::function<bool(Engine::Color)>& test, float x0 = 0, float y0 = 0, float x1 = 1,
                 float y1 = 1) const
    {
        int hits = 0;
        int total = 0;
        for (int y = static_cast<int>(y0 * Height); y < static_cast<int>(y1 * Height); ++y)
        {
            for (int x = static_cast<int>(x0 * Width); x < static_cast<int>(x1 * Width); ++x)
            {
                hits += test(Pixel(x, y)) ? 1 : 0;
                ++total;
            }
        }
        return total ? static_cast<double>(hits) / total : 0.0;
    }
};

inline float ColorDistance(Engine::Color a, Engine::Color b)
{
    return glm::length(Engine::Vec3(a) - Engine::Vec3(b));
}

inline Engine::Color Hex(const char* text)
{
    const unsigned long v = std::strtoul(text + 1, nullptr, 16);
    return {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, 1.0f};
}

// One offscreen window and renderer for the whole test program (SDL_VIDEODRIVER=offscreen: no X server; Mesa's
// llvmpipe where there is no GPU), shared by the fixtures below.
class RenderFixture : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        if (Shared().Renderer)
        {
            return;
        }
        // The test's environment names the driver; a run by hand gets the same.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Mesa's software driver keeps some memory until the process ends and is unloaded before the leak check
        // runs; kept loaded, its frames carry its name and lsan.supp can leave them out.
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        std::string error;
        Shared().Window = Engine::Window::Open({}, error);
        ASSERT_TRUE(Shared().Window) << error;
        Shared().Renderer = Engine::Renderer::Create({}, error);
        ASSERT_TRUE(Shared().Renderer) << error;
    }

protected:
    Engine::Renderer& Renderer() { return *Shared().Renderer; }

    Engine::Window& Window() { return *Shared().Window; }

    int Width() { return Window().DrawableWidth(); }

    int Height() { return Window().DrawableHeight(); }

    void SetUp() override
    {
        ASSERT_TRUE(Shared().Renderer) << "no offscreen GL window";
        Renderer().SetInterfaceVisible(true);
        Renderer().SetDevOverlay(false);
    }

    // Runs frames of the world with the renderer as its render hook and returns the last one's picture.
    Picture RenderFrames(Engine::Runtime& world, int frames = 1, float seconds = 1.0f / 60.0f)
    {
        world.SetScreenSize(Width(), Height());
        world.SetRenderHook([&] { Renderer().RenderFrame(world, Width(), Height()); });
        for (int i = 0; i < frames; ++i)
        {
            world.Frame(seconds);
        }
        world.SetRenderHook(nullptr);
        return Read();
    }

    Picture Read()
    {
        Picture picture;
        picture.Width = Width();
        picture.Height = Height();
        const std::vector<uint8_t> bottomUp = Renderer().ReadPixels(picture.Width, picture.Height);
        picture.Rgba.resize(bottomUp.size());
        const size_t row = static_cast<size_t>(picture.Width) * 4;
        for (int y = 0; y < picture.Height; ++y)
        {
            std::copy_n(&bottomUp[static_cast<size_t>(picture.Height - 1 - y) * row], row, &picture.Rgba[y * row]);
        }
        return picture;
    }

private:
    struct Devices
    {
        std::unique_ptr<Engine::Window> Window;
        std::unique_ptr<Engine::Renderer> Renderer;
    };

    static Devices& Shared()
    {
        static Devices devices;
        return devices;
    }
};

// A small world made in code: a camera at the origin looking along +z (level, or pitched down), a white sun
// from above and behind, no fog unless a test sets it.
class SmallWorld
{
public:
    explicit SmallWorld(Engine::Color background = Hex("#203040"))
    {
        CameraObject = world.CreateObject("Main Camera");
        Camera = CameraObject->AddComponent<Engine::Camera>();
        Camera->BackgroundColor = background;
        Engine::GameObject* sun = world.CreateObject("Sun");
        sun->GetTransform().SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
        Sun = sun->AddComponent<Engine::Light>();
        Sun->Shadows = Engine::LightShadows::None;
        world.Render().AmbientSkyColor = Hex("#c0c8d0");
    }

    Engine::GameObject* Add(const std::string& mesh, Engine::Vec3 position, Engine::Vec3 scale, Engine::Color color,
                            Engine::GameObject* parent = nullptr)
    {
        Engine::GameObject* object = world.CreateObject(mesh, parent);
        object->GetTransform().SetLocalPosition(position);
        object->GetTransform().SetLocalScale(scale);
        auto* renderer = object->AddComponent<Engine::MeshRenderer>();
        renderer->Mesh = mesh;
        renderer->BaseColor = color;
        return object;
    }

    Engine::Runtime world;
    Engine::GameObject* CameraObject = nullptr;
    Engine::Camera* Camera = nullptr;
    Engine::Light* Sun = nullptr;
};
