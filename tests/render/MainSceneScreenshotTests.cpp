// The first frame of the main scene, as a player sees it: not blank, and the sky, the track, the water and the
// ball in the colours the scene gives them, where the camera puts them.
#include "ScreenshotChecks.h"

#include "engine/host/Harness.h"

#include "game/core/GameComponents.h"

namespace
{

using Engine::Color;
using namespace ScreenshotChecks;

class MainSceneScreenshot : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // Comes before LoadScene, so that the game's component types are known when the scene is
        // built.
        Brindlemoss::RegisterGameComponents();
        Engine::HarnessOptions options;
        options.ScreenWidth = Width();
        options.ScreenHeight = Height();
        _harness = std::make_unique<Engine::Harness>(options);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(_harness->LoadScene("main_scene_182_easy"));
        // The world only: the interface is another developer's layout and may cover any region.
        Renderer().SetInterfaceVisible(false);
        // Taken once, with no Step after loading; each test reads this same picture.
        _picture = RenderFrames(_harness->World());
    }

    void TearDown() override
    {
        // The switch belongs to the renderer, not to the harness, so left off it could hide the
        // interface from later tests.
        Renderer().SetInterfaceVisible(true);
        _harness.reset();
    }

    std::unique_ptr<Engine::Harness> _harness;
    Picture _picture;
};

TEST_F(MainSceneScreenshot, TheFirstFrameIsAPictureNotAFlatColour)
{
    const Variety variety = VarietyOf(_picture);
    EXPECT_GE(variety.Colours, 30u);
    // Catches a frame that has many colours in small spots but is mostly one flat fill.
    EXPECT_LT(variety.CommonestShare, 0.5);
    EXPECT_GT(Renderer().LastFrameStats().MeshesDrawn, 20);
}

TEST_F(MainSceneScreenshot, SkyTrackAndWaterShowInTheirColoursWhereTheyBelong)
{
    Engine::Runtime& world = _harness->World();
    const auto* camera = FindObject(world, [](const Engine::GameObject& o) {
                             return o.GetComponent<Engine::Camera>();
                         })->GetComponent<Engine::Camera>();
    // The expected colours are read from the loaded scene, so recolouring it does not break the
    // test.
    const Color sky = camera->BackgroundColor;
    const Color horizon = world.Render().FogColor;
    const Color track = MeshColour(FindObject(world, [](const Engine::GameObject& o) {
        return o.Name() == "Ground" && o.GetComponent<Engine::MeshRenderer>();
    }));
    const Color water = MeshColour(world.Find("Backdrops/Water"));
    // No real colour has a negative red; stop here rather than compare the picture with one.
    ASSERT_GE(track.r, 0.0f);
    ASSERT_GE(water.r, 0.0f);

    struct Region
    {
        const char* Name;
        float X, Y;
        std::vector<Color> Expected; // any of these, within the tolerance
        float Tolerance;
    };

    // Positions are fractions with y growing downwards. The sky may match either the background or
    // the fog, under a tighter tolerance than the track and water get.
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
        // Starts above any tolerance in the table. Distances of 0.3 and 0.05 leave 0.05, which
        // passes the sky's 0.12.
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
    const HueSpot spot = FindHue(_picture, ball);
    // The centre means little when only a few stray pixels share the hue, so the count is checked
    // first.
    ASSERT_GT(spot.Pixels, 500);
    EXPECT_GT(spot.Centre.x, 0.35);
    EXPECT_LT(spot.Centre.x, 0.65);
    // Below the middle, as y grows downwards, yet clear of the bottom edge.
    EXPECT_GT(spot.Centre.y, 0.5);
    EXPECT_LT(spot.Centre.y, 0.85);
}

} // namespace
