// The first frame of the main scene, as a player sees it: not blank, and the sky, the track, the water and the
// ball in the colours the scene gives them, where the camera puts them.
#include "RenderFixture.h"

#include "engine/platform/Harness.h"

#include "game/core/GameComponents.h"

#include <map>
#include <tuple>

namespace
{

using Engine::Color;

Engine::GameObject* FindObject(Engine::Runtime& world, const std::function<bool(const Engine::GameObject&)>& test)
{
    std::function<Engine::GameObject*(Engine::GameObject&)> walk = [&](Engine::GameObject& o) -> Engine::GameObject* {
        if (o.ActiveInHierarchy() && test(o))
        {
            return &o;
        }
        for (size_t i = 0; i < o.ChildCount(); ++i)
        {
            if (Engine::GameObject* found = walk(o.Child(i)))
            {
                return found;
            }
        }
        return nullptr;
    };
    for (const auto& scene : world.Scenes())
    {
        for (size_t i = 0; i < scene->RootCount(); ++i)
        {
            if (Engine::GameObject* found = walk(scene->Root(i)))
            {
                return found;
            }
        }
    }
    return nullptr;
}

Color MeshColour(Engine::GameObject* object)
{
    const auto* renderer = object ? object->GetComponent<Engine::MeshRenderer>() : nullptr;
    return renderer ? renderer->BaseColor : Color{-1.0f};
}

// Hue in [0, 1) and saturation of a colour.
std::pair<float, float> HueSaturation(Color c)
{
    const float hi = std::max({c.r, c.g, c.b});
    const float lo = std::min({c.r, c.g, c.b});
    if (hi - lo < 1e-4f)
    {
        return {0.0f, 0.0f};
    }
    float hue = hi == c.r   ? (c.g - c.b) / (hi - lo)
                : hi == c.g ? 2.0f + (c.b - c.r) / (hi - lo)
                            : 4.0f + (c.r - c.g) / (hi - lo);
    hue = std::fmod(hue / 6.0f + 1.0f, 1.0f);
    return {hue, (hi - lo) / hi};
}

class MainSceneScreenshot : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        Brindlemoss::RegisterGameComponents();
        Engine::HarnessOptions options;
        options.ScreenWidth = Width();
        options.ScreenHeight = Height();
        _harness = std::make_unique<Engine::Harness>(options);
        ASSERT_TRUE(_harness->LoadScene("main_scene_182_easy"));
        // The world only: the interface is another developer's layout and may cover any region.
        Renderer().SetInterfaceVisible(false);
        _picture = RenderFrames(_harness->World());
    }

    void TearDown() override
    {
        Renderer().SetInterfaceVisible(true);
        _harness.reset();
    }

    std::unique_ptr<Engine::Harness> _harness;
    Picture _picture;
};

TEST_F(MainSceneScreenshot, TheFirstFrameIsAPictureNotAFlatColour)
{
    std::map<std::tuple<int, int, int>, int> colours;
    for (int y = 0; y < _picture.Height; y += 2)
    {
        for (int x = 0; x < _picture.Width; x += 2)
        {
            const Color c = _picture.Pixel(x, y);
            ++colours[{static_cast<int>(c.r * 15.0f), static_cast<int>(c.g * 15.0f), static_cast<int>(c.b * 15.0f)}];
        }
    }
    int commonest = 0;
    for (const auto& [colour, count] : colours)
    {
        commonest = std::max(commonest, count);
    }
    const int samples = (_picture.Width / 2) * (_picture.Height / 2);
    EXPECT_GE(colours.size(), 30u);
    EXPECT_LT(commonest, samples / 2);
    EXPECT_GT(Renderer().LastFrameStats().MeshesDrawn, 20);
}

TEST_F(MainSceneScreenshot, SkyTrackAndWaterShowInTheirColoursWhereTheyBelong)
{
    Engine::Runtime& world = _harness->World();
    const auto* camera = FindObject(world, [](const Engine::GameObject& o) {
                             return o.GetComponent<Engine::Camera>();
                         })->GetComponent<Engine::Camera>();
    const Color sky = camera->BackgroundColor;
    const Color horizon = world.Render().FogColor;
    const Color track = MeshColour(FindObject(world, [](const Engine::GameObject& o) {
        return o.Name() == "Ground" && o.GetComponent<Engine::MeshRenderer>();
    }));
    const Color water = MeshColour(world.Find("Backdrops/Water"));
    ASSERT_GE(track.r, 0.0f);
    ASSERT_GE(water.r, 0.0f);

    struct Region
    {
        const char* Name;
        float X, Y;
        std::vector<Color> Expected; // any of these, within the tolerance
        float Tolerance;
    };

    const Region regions[] = {
        {"the sky at the top", 0.5f, 0.02f, {sky, horizon}, 0.12f},
        {"the track under the ball", 0.5f, 0.93f, {track}, 0.2f},
        {"the track ahead of the ball", 0.5f, 0.45f, {track}, 0.2f},
        {"the water beside the track", 0.04f, 0.55f, {water}, 0.2f},
        {"the water on the other side", 0.96f, 0.55f, {water}, 0.2f},
    };
    for (const Region& r : regions)
    {
        SCOPED_TRACE(r.Name);
        const Color seen = _picture.At(r.X, r.Y);
        float nearest = 10.0f;
        for (const Color& expected : r.Expected)
        {
            nearest = std::min(nearest, ColorDistance(seen, expected));
        }
        EXPECT_LT(nearest, r.Tolerance) << "saw " << seen.r << " " << seen.g << " " << seen.b;
    }
}

TEST_F(MainSceneScreenshot, TheBallSitsInTheLowerMiddleOfTheScreen)
{
    const Color ball =
        MeshColour(FindObject(_harness->World(), [](const Engine::GameObject& o) { return o.CompareTag("Player"); }));
    ASSERT_GE(ball.r, 0.0f);
    const auto [ballHue, ballSaturation] = HueSaturation(ball);
    // Pixels of the ball's hue: light and shade change brightness, not hue.
    double sumX = 0.0;
    double sumY = 0.0;
    int count = 0;
    for (int y = 0; y < _picture.Height; ++y)
    {
        for (int x = 0; x < _picture.Width; ++x)
        {
            const auto [hue, saturation] = HueSaturation(_picture.Pixel(x, y));
            const float hueGap = std::min(std::abs(hue - ballHue), 1.0f - std::abs(hue - ballHue));
            if (hueGap < 0.03f && saturation > ballSaturation * 0.6f)
            {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    ASSERT_GT(count, 500);
    const double cx = sumX / count / _picture.Width;
    const double cy = sumY / count / _picture.Height;
    EXPECT_GT(cx, 0.35);
    EXPECT_LT(cx, 0.65);
    EXPECT_GT(cy, 0.5);
    EXPECT_LT(cy, 0.85);
}

} // namespace
