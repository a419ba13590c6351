// What the renderer leaves until after the first frame: the world's shaders and meshes (made by WarmUp or by
// the first frame that shows the world), multisampling (from the second frame on, resolved into the window)
// and the rows of the text atlas (grown as the interface needs them). None of it may change the picture.
#include "RenderFixture.h"

#include "engine/platform/Log.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Engine::Color;
using Engine::Vec2;
using Engine::Vec3;

class FirstFrames : public RenderFixture
{
protected:
    // A renderer of its own on the shared window, so what it has made so far is known.
    static std::unique_ptr<Engine::Renderer> NewRenderer(int multisamples = 0)
    {
        Engine::RendererOptions options;
        options.Multisamples = multisamples;
        std::string error;
        auto renderer = Engine::Renderer::Create(options, error);
        EXPECT_TRUE(renderer) << error;
        return renderer;
    }

    Picture Frame(Engine::Renderer& renderer, Engine::Runtime& world)
    {
        world.SetScreenSize(Width(), Height());
        world.SetRenderHook([&] { renderer.RenderFrame(world, Width(), Height()); });
        world.Frame(1.0f / 60.0f);
        world.SetRenderHook(nullptr);
        return Read();
    }
};

// Share of the pixels whose colours differ by more than tolerance.
double Differing(const Picture& a, const Picture& b, float tolerance)
{
    int differing = 0;
    for (int y = 0; y < a.Height; ++y)
    {
        for (int x = 0; x < a.Width; ++x)
        {
            differing += ColorDistance(a.Pixel(x, y), b.Pixel(x, y)) > tolerance ? 1 : 0;
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(a.Width) * a.Height);
}

// A red cube and a blue sphere: edges for multisampling to smooth, a sun for the lit shaders.
void AddShapes(SmallWorld& w)
{
    w.Add("cube", {-1.0f, 0.0f, 6.0f}, Vec3{1.5f}, Hex("#e03020"));
    w.Add("sphere", {1.2f, 0.5f, 7.0f}, Vec3{1.5f}, Hex("#2050e0"));
}

TEST_F(FirstFrames, TheWorldIsMadeByWarmUpOrByTheFirstFrameThatShowsItAndLooksTheSameEitherWay)
{
    SmallWorld w;
    AddShapes(w);
    auto warmed = NewRenderer();
    auto lazy = NewRenderer();
    ASSERT_TRUE(warmed && lazy);
    std::string error;
    ASSERT_TRUE(warmed->WarmUp(error)) << error;
    EXPECT_TRUE(error.empty());
    const Picture ahead = Frame(*warmed, w.world);
    const Picture onFirstUse = Frame(*lazy, w.world);
    EXPECT_EQ(Differing(ahead, onFirstUse, 0.02f), 0.0);
    EXPECT_GT(lazy->LastFrameStats().MeshesDrawn, 0);
    // Once made, warming up again is nothing.
    EXPECT_TRUE(lazy->WarmUp(error)) << error;
    EXPECT_EQ(Differing(onFirstUse, Frame(*lazy, w.world), 0.02f), 0.0);
}

// A page makes the world's shaders and meshes a part a frame (WarmUpNext), drawing the interface in between; a
// frame that shows the world before the last part makes the rest. Either way the world looks as WarmUp makes it.
TEST_F(FirstFrames, TheWorldMadeAPartAFrameLooksAsWarmUpMakesIt)
{
    SmallWorld w;
    AddShapes(w);
    w.Sun->Shadows = Engine::LightShadows::Soft; // the shadow program and target too
    auto reference = NewRenderer();
    ASSERT_TRUE(reference);
    std::string error;
    ASSERT_TRUE(reference->WarmUp(error)) << error;
    const Picture expected = Frame(*reference, w.world);

    struct Case
    {
        const char* Name;
        int PartsBeforeTheWorld; // -1: all of them
    };

    const Case cases[] = {
        {"every part, then the world", -1},
        {"the world right after the first call", 1},
        {"the world with a program waiting to be taken", 4},
        {"the world half way through the meshes", 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto renderer = NewRenderer();
        ASSERT_TRUE(renderer);
        using Progress = Engine::Renderer::WarmUpProgress;
        Progress progress = Progress::More;
        int calls = 0;
        // Between two parts the page draws frames without the world (the consent screen): the driver has drawn
        // each before the next call here, as a browser's has when its fence says so.
        renderer->SetWorldVisible(false);
        while (progress == Progress::More && calls != c.PartsBeforeTheWorld && calls < 1000)
        {
            Frame(*renderer, w.world);
            renderer->WaitForGpu();
            progress = renderer->WarmUpNext(error);
            ++calls;
        }
        ASSERT_NE(progress, Progress::Failed) << error;
        if (c.PartsBeforeTheWorld < 0)
        {
            EXPECT_EQ(progress, Progress::Done);
            // One call would be no parts at all: the programs, the meshes and the shadow target each take one.
            EXPECT_GT(calls, 20);
        }
        renderer->SetWorldVisible(true);
        const Picture picture = Frame(*renderer, w.world);
        EXPECT_EQ(Differing(expected, picture, 0.02f), 0.0);
        EXPECT_GT(renderer->LastFrameStats().MeshesDrawn, 0);
        // Whatever was left is made now, and a later call has nothing to do.
        EXPECT_EQ(renderer->WarmUpNext(error), Progress::Done) << error;
    }
}

// A program handed to the driver to be taken later fails as one built at once does, with the same message.
TEST_F(FirstFrames, AProgramTakenLaterIsCheckedAsOneBuiltAtOnce)
{
    const char* vertex = "layout(location = 0) in vec3 a_position;\n"
                         "out vec3 v_seen;\n"
                         "void main() { v_seen = a_position; gl_Position = vec4(a_position, 1.0); }\n";
    const char* fragment = "in vec3 v_seen;\nout vec4 o_color;\nvoid main() { o_color = vec4(v_seen, 1.0); }\n";

    struct Case
    {
        const char* Name;
        const char* Vertex;
        const char* Fragment;
        const char* Expected; // the start of the message; empty: it builds
    };

    const Case cases[] = {
        {"both compile and link", vertex, fragment, ""},
        {"the vertex shader does not compile", "void main() { gl_Position = undefined_thing; }\n", fragment,
         "broken: vertex shader: "},
        {"the fragment shader does not compile", vertex, "out vec4 o_color;\nvoid main() { o_color = 1; }\n",
         "broken: fragment shader: "},
        {"their varyings do not match", vertex,
         "in vec4 v_seen;\nout vec4 o_color;\nvoid main() { o_color = v_seen; }\n", "broken: link: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::string atOnceError;
        const Engine::Gl::Program atOnce = Engine::Gl::BuildProgram("broken", c.Vertex, c.Fragment, atOnceError);
        Engine::Gl::PendingProgram pending = Engine::Gl::PendingProgram::Start("broken", c.Vertex, c.Fragment);
        EXPECT_TRUE(pending.Started());
        Window().SwapBuffers(); // a frame goes by
        glFinish();
        EXPECT_TRUE(pending.Ready());
        std::string laterError;
        const Engine::Gl::Program later = pending.Finish(laterError);
        EXPECT_FALSE(pending.Started());
        EXPECT_EQ(static_cast<bool>(later), static_cast<bool>(atOnce));
        EXPECT_EQ(static_cast<bool>(later), std::string(c.Expected).empty());
        EXPECT_EQ(laterError, atOnceError);
        EXPECT_EQ(laterError.rfind(c.Expected, 0), 0u) << laterError;
    }
}

TEST_F(FirstFrames, AMultisampledRendererDrawsItsFirstFrameStraightAndTheSamePictureResolvedAfterIt)
{
    SmallWorld w;
    AddShapes(w);
    auto renderer = NewRenderer(4);
    ASSERT_TRUE(renderer);
    // The target is made and resolved without a word: a context that refused either would say so.
    Engine::LogCapture log;
    const Picture first = Frame(*renderer, w.world);
    const Picture second = Frame(*renderer, w.world);
    const Picture third = Frame(*renderer, w.world);
    auto red = [](Color c) {
        return c.r > 0.3f && c.g < 0.2f && c.b < 0.2f;
    };
    auto blue = [](Color c) {
        return c.b > 0.3f && c.r < 0.2f;
    };
    ASSERT_GT(first.Share(red), 0.01);
    ASSERT_GT(first.Share(blue), 0.01);
    for (const Picture* resolved : {&second, &third})
    {
        // Only the edges may change (smoothed); the shapes, the background and the lighting stay.
        EXPECT_NEAR(resolved->Share(red), first.Share(red), 0.005);
        EXPECT_NEAR(resolved->Share(blue), first.Share(blue), 0.005);
        EXPECT_LT(Differing(first, *resolved, 0.1f), 0.01);
        EXPECT_LT(ColorDistance(resolved->At(0.05f, 0.05f), first.At(0.05f, 0.05f)), 0.01f);
    }
    EXPECT_EQ(Differing(second, third, 0.01f), 0.0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
    if (!Window().Multisampled())
    {
        // Over a single-sampled window, the smoothed edges are what differs.
        EXPECT_GT(Differing(first, second, 0.05f), 0.0);
    }
}

TEST_F(FirstFrames, AFullTextAtlasGrowsAtTheFrameEndAndTakesTheNextFramesTexts)
{
    Engine::TextRasterizer fonts(Engine::FontFiles::Default());
    Engine::TextTextureCache cache(fonts);
    // Twenty big labels a frame: about five to a shelf of the atlas's 2048 columns, two shelves to its first
    // rows, five to twice as many.
    auto frame = [&](int first) {
        std::vector<Engine::TextureView> views;
        for (int i = first; i < first + 20; ++i)
        {
            views.push_back(cache.Get("Label " + std::to_string(i), 80, Color{1.0f}, Engine::TextAlign::Left));
        }
        cache.EndFrame();
        return views;
    };
    const std::vector<Engine::TextureView> full = frame(100);
    const std::vector<Engine::TextureView> grown = frame(200);
    const std::vector<Engine::TextureView> again = frame(200);

    // The first frame fills the atlas; the labels after that get textures of their own.
    const GLuint firstAtlas = full.front().Id;
    const auto inFirstAtlas =
        std::count_if(full.begin(), full.end(), [&](const auto& v) { return v.Id == firstAtlas; });
    EXPECT_GE(inFirstAtlas, 5);
    EXPECT_LT(inFirstAtlas, 20);
    // The next frame's labels all go into the grown atlas, each in a place of its own and as tall there, in
    // texture coordinates, as half a label of the first frame.
    const float fullShare = full.front().UvMax.y - full.front().UvMin.y;
    for (size_t i = 0; i < grown.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Engine::TextureView& v = grown[i];
        EXPECT_EQ(v.Id, grown.front().Id);
        EXPECT_EQ(v.Height, full.front().Height);
        EXPECT_GE(v.UvMin.y, 0.0f);
        EXPECT_LE(v.UvMax.y, 1.0f);
        EXPECT_NEAR((v.UvMax.x - v.UvMin.x) * 2048.0f, static_cast<float>(v.Width), 0.01f);
        EXPECT_NEAR((v.UvMax.y - v.UvMin.y) * 2.0f, fullShare, 1e-5f);
        for (size_t k = 0; k < i; ++k)
        {
            const Engine::TextureView& o = grown[k];
            const bool apart =
                v.UvMin.x >= o.UvMax.x || o.UvMin.x >= v.UvMax.x || v.UvMin.y >= o.UvMax.y || o.UvMin.y >= v.UvMax.y;
            EXPECT_TRUE(apart) << "overlaps label " << k;
        }
        // A label asked for again is where it was.
        EXPECT_EQ(again[i].Id, v.Id);
        EXPECT_EQ(again[i].UvMin, v.UvMin);
    }
}

} // namespace
