// The 3D world as the renderer draws it: batching, culling, the main camera, sun, fog, sky, transparency,
// shadows, particles and floating texts, checked on small worlds made in code.
#include "RenderFixture.h"

#include "engine/platform/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/TextMesh3D.h"

namespace
{

using Engine::Color;
using Engine::Vec3;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class WorldRendering : public RenderFixture
{};

TEST_F(WorldRendering, HundredsOfMeshesCostOneDrawPerKindAndBlock)
{
    struct Case
    {
        const char* Name;
        int Cubes;
        int Spheres;
        int MaxDraws;
    };

    // A draw takes up to 512 instances (fewer for the sphere, whose copies fill the vertex budget sooner).
    const Case cases[] = {{"a few", 3, 2, 2}, {"hundreds", 400, 100, 2}, {"two thousand cubes", 2000, 0, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        SmallWorld w;
        for (int i = 0; i < c.Cubes + c.Spheres; ++i)
        {
            // Lays the meshes out in rows of 50 so that they stay in view, since a culled one
            // would spoil the count below. Mesh 120 is column 20 of row 2, at x = 20 * 0.14 - 3.5
            // = -0.7 and y = 2 * 0.2 - 4 = -3.6.
            const float x = static_cast<float>(i % 50) * 0.14f - 3.5f;
            const float y = static_cast<float>(i / 50) * 0.2f - 4.0f;
            w.Add(i < c.Cubes ? "cube" : "sphere", {x, y, 12.0f}, Vec3{0.1f}, Hex("#ffd23f"));
        }
        RenderFrames(w.world);
        const Engine::RenderStats& stats = Renderer().LastFrameStats();
        EXPECT_EQ(stats.MeshesDrawn, c.Cubes + c.Spheres);
        EXPECT_LE(stats.DrawCalls, c.MaxDraws);
    }
}

TEST_F(WorldRendering, TheWorldsRightIsTheScreensRight)
{
    SmallWorld w;
    // A cube one metre wide at x = 1 spans 0.5 to 1.5, clear of the middle, so the left half can
    // be required to hold no red pixel at all.
    w.Add("cube", {1.0f, 0.0f, 5.0f}, Vec3{1.0f}, Hex("#ff0000"));
    const Picture picture = RenderFrames(w.world);
    // Takes in a range of reds, because lighting changes the brightness of the cube's faces.
    auto red = [](Color c) {
        return c.r > 0.3f && c.g < 0.1f && c.b < 0.1f;
    };
    EXPECT_GT(picture.Share(red, 0.5f, 0.0f, 1.0f, 1.0f), 0.01);
    EXPECT_EQ(picture.Share(red, 0.0f, 0.0f, 0.5f, 1.0f), 0.0);
}

TEST_F(WorldRendering, TheSideOfASphereFacingTheCameraIsWhatShows)
{
    // Lit from behind the camera, the near side is bright; lit from behind the sphere, it is in its own shade.
    // Drawing the far side instead (faces culled the wrong way round) turns that around.
    auto centre = [&](Vec3 sunAngles) {
        // With a black background and black ambient light, the sun alone decides how bright the
        // sphere's centre is.
        SmallWorld w(Hex("#000000"));
        w.world.Render().AmbientSkyColor = Hex("#000000");
        w.Sun->GetTransform().SetLocalEulerAngles(sunAngles);
        w.Add("sphere", {0.0f, 0.0f, 5.0f}, Vec3{2.0f}, Hex("#ffffff"));
        return RenderFrames(w.world).At(0.5f, 0.5f).g;
    };
    // A yaw of 0 sends the light along the view and a yaw of 180 sends it back towards the camera.
    // The margin of 0.3 keeps small shading differences from passing.
    EXPECT_GT(centre({10.0f, 0.0f, 0.0f}), centre({10.0f, 180.0f, 0.0f}) + 0.3f);
}

TEST_F(WorldRendering, MeshesOutsideTheViewAreCulled)
{
    SmallWorld w;
    for (int i = 0; i < 10; ++i)
    {
        // Each pass adds one cube in front of the camera, one behind it and one far to the side,
        // in three colours. Ten passes leave 10 to draw and 20 to cull.
        w.Add("cube", {static_cast<float>(i) * 0.4f - 2.0f, 0.0f, 10.0f}, Vec3{0.3f}, Hex("#ff0000"));
        w.Add("cube", {static_cast<float>(i) * 0.4f - 2.0f, 0.0f, -10.0f}, Vec3{0.3f}, Hex("#00ff00"));
        w.Add("cube", {200.0f, 0.0f, 10.0f + static_cast<float>(i)}, Vec3{0.5f}, Hex("#0000ff"));
    }
    const Picture picture = RenderFrames(w.world);
    const Engine::RenderStats& stats = Renderer().LastFrameStats();
    EXPECT_EQ(stats.MeshesDrawn, 10);
    EXPECT_EQ(stats.MeshesCulled, 20);
    // The counts alone would also match if the wrong ten were drawn, so the picture has to show
    // the red ones, which stand in front.
    EXPECT_GT(picture.Share([](Color c) { return c.r > 0.3f && c.g < 0.15f; }), 0.0);
}

TEST_F(WorldRendering, RoundMeshesKeepTheirShapeAndColourNearAndFar)
{
    // Near, far (fewer sides) and very far (a square): each shows in its colour where it stands, and about as
    // wide as it is, whichever version draws it.
    struct Case
    {
        const char* Mesh;
        float Distance;
    };

    for (const Case c : {Case{"sphere", 4.0f}, Case{"sphere", 40.0f}, Case{"cylinder", 60.0f}, Case{"coin", 60.0f},
                         Case{"coin", 400.0f}})
    {
        SCOPED_TRACE(std::string(c.Mesh) + " at " + std::to_string(c.Distance));
        SmallWorld w;
        w.Add(c.Mesh, {0.0f, 0.0f, c.Distance}, Vec3{1.0f}, Hex("#e63946"));
        const Picture picture = RenderFrames(w.world);
        const auto red = [](Color col) {
            return col.r > 0.35f && col.g < 0.3f && col.b < 0.3f;
        };
        EXPECT_TRUE(red(picture.At(0.5f, 0.5f)));
        // Pixels across the middle row, against the width a metre has at that distance.
        int across = 0;
        // One row is enough: these shapes stand at the centre, so the middle row crosses them at
        // about their full width.
        for (int x = 0; x < picture.Width; ++x)
        {
            across += red(picture.Pixel(x, picture.Height / 2)) ? 1 : 0;
        }
        Engine::Camera& camera = *w.Camera;
        // The view at a given distance is 2 * tan(half the field of view) * distance metres high,
        // and the picture's height is spread over it. With 60 degrees, 960 pixels and 40 metres
        // that is 960 / 46.2, about 21 pixels for a metre.
        const float metre = picture.Height / (2.0f * std::tan(glm::radians(camera.FieldOfView) / 2.0f) * c.Distance);
        // A quarter of the width is allowed for versions with fewer sides. Far away that would be
        // less than a pixel, so the tolerance does not go below 2 pixels.
        EXPECT_NEAR(across, metre, std::max(2.0f, metre * 0.25f));
    }
}

TEST_F(WorldRendering, UnknownMeshNamesDrawAsCubes)
{
    auto render = [&](const char* mesh) {
        SmallWorld w;
        w.Add(mesh, {0.0f, 0.0f, 5.0f}, Vec3{1.0f}, Hex("#3a86ff"));
        return RenderFrames(w.world);
    };
    const Picture teapot = render("teapot");
    const Picture cube = render("cube");
    // Two pictures that both lacked the mesh would be equal as well, so first the centre has to
    // show something.
    EXPECT_GT(ColorDistance(teapot.At(0.5f, 0.5f), Hex("#203040")), 0.2f);
    // Compares the whole buffers byte for byte, so shape, shading and colour must all be the same
    // as the cube's.
    EXPECT_EQ(teapot.Rgba, cube.Rgba);
}

TEST_F(WorldRendering, TheFirstActiveCameraDrawsAndClearsToItsBackground)
{
    struct Case
    {
        const char* Name;
        bool FirstParentActive;
        bool FirstCameraEnabled;
        const char* Expected;
    };

    const Case cases[] = {{"first camera in view", true, true, "#e63946"},
                          {"first camera under an inactive parent", false, true, "#2a9d8f"},
                          {"first camera disabled", true, false, "#2a9d8f"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Engine::Runtime world;
        // The parent lets a case switch the first camera off from above while the camera component
        // itself stays enabled.
        Engine::GameObject* rig = world.CreateObject("Rig");
        auto* first = world.CreateObject("First", rig)->AddComponent<Engine::Camera>();
        first->BackgroundColor = Hex("#e63946");
        first->SetEnabled(c.FirstCameraEnabled);
        rig->SetActive(c.FirstParentActive);
        // Neither camera is given a depth, so the choice between them falls to which is the first
        // active one.
        world.CreateObject("Second")->AddComponent<Engine::Camera>()->BackgroundColor = Hex("#2a9d8f");
        const Picture picture = RenderFrames(world);
        // There are no meshes in this world, so any point shows the clear colour of the camera
        // that drew.
        EXPECT_LT(ColorDistance(picture.At(0.1f, 0.1f), Hex(c.Expected)), 0.02f);
    }
}

TEST_F(WorldRendering, TheScreenShowsTheLowestDepthScreenCameraAndEachCameraOnlyItsLayers)
{
    // A red cube on the default layer at the left, a green one on layer 20 at the right. The main camera leaves
    // layer 20 out; a camera drawing into a texture sees only it, and neither changes the screen nor takes it,
    // whatever its depth.
    constexpr int LAYER = 20;
    auto red = [](Color c) {
        return c.r > 0.3f && c.g < 0.15f && c.b < 0.15f;
    };
    auto green = [](Color c) {
        return c.g > 0.3f && c.r < 0.15f && c.b < 0.15f;
    };
    SmallWorld w(Hex("#000000"));
    // A mask holds one bit per layer. This one has all bits set except bit 20, and the preview
    // camera below has bit 20 alone, so the two share no layer.
    w.Camera->CullingMask = ~(1 << LAYER);
    // Leaves room underneath for the front camera added at the end, which keeps its default depth.
    w.Camera->Depth = 1.0f;
    w.Add("cube", {-1.0f, 0.0f, 5.0f}, Vec3{1.0f}, Hex("#ff0000"));
    w.Add("cube", {1.0f, 0.0f, 5.0f}, Vec3{1.0f}, Hex("#00ff00"))->SetLayer(LAYER);
    Picture picture = RenderFrames(w.world);
    // The draws of the main camera alone, kept as the baseline for telling whether another camera
    // drew too.
    const int mainDraws = Renderer().LastFrameStats().DrawCalls;
    EXPECT_GT(picture.Share(red, 0.0f, 0.0f, 0.5f, 1.0f), 0.01);
    EXPECT_EQ(picture.Share(green, 0.0f, 0.0f, 1.0f, 1.0f), 0.0) << "layer 20 is not in the main camera's mask";

    Engine::GameObject* other = w.world.CreateObject("Preview Camera");
    auto* preview = other->AddComponent<Engine::Camera>();
    preview->BackgroundColor = Hex("#0000ff");
    preview->CullingMask = 1 << LAYER;
    preview->TargetTexture = "render/test_preview";
    // Lower than the main camera's depth, so it would win the screen if cameras that draw into a
    // texture took part in that choice.
    preview->Depth = -5.0f;
    picture = RenderFrames(w.world);
    EXPECT_GT(Renderer().LastFrameStats().DrawCalls, mainDraws) << "the texture camera drew its cube";
    EXPECT_LT(ColorDistance(picture.At(0.05f, 0.05f), Hex("#000000")), 0.02f) << "its blue clear stays off screen";
    EXPECT_GT(picture.Share(red, 0.0f, 0.0f, 0.5f, 1.0f), 0.01);
    // The green cube was drawn into the texture, and none of it may leak into the picture on
    // screen.
    EXPECT_EQ(picture.Share(green, 0.0f, 0.0f, 1.0f, 1.0f), 0.0);

    // A target outside the render/ folder, which no image could show, is reported once and draws nothing.
    {
        Engine::LogCapture log;
        preview->TargetTexture = "skin_preview";
        RenderFrames(w.world);
        // A second frame with the same bad target: the draw count must stay at the baseline, and
        // the error must not be logged again.
        RenderFrames(w.world);
        EXPECT_EQ(Renderer().LastFrameStats().DrawCalls, mainDraws);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "'skin_preview' is not in the render/ folder"), 1) << log.Joined();
    }

    // A second screen camera of a lower depth takes the screen, and with every layer it shows both cubes.
    auto* front = w.world.CreateObject("Front Camera")->AddComponent<Engine::Camera>();
    front->BackgroundColor = Hex("#000000");
    picture = RenderFrames(w.world);
    EXPECT_GT(picture.Share(red, 0.0f, 0.0f, 0.5f, 1.0f), 0.01);
    EXPECT_GT(picture.Share(green, 0.5f, 0.0f, 1.0f, 1.0f), 0.01);
}

TEST_F(WorldRendering, FogFadesDistantMeshesIntoTheFogColour)
{
    struct Case
    {
        const char* Name;
        bool Fog;
        float Distance;
        bool NearFogColour;
    };

    const Case cases[] = {{"fog, far", true, 60.0f, true},
                          {"fog, before it starts", true, 8.0f, false},
                          {"no fog, far", false, 60.0f, false}};
    const Color fogColour = Hex("#ff66cc");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        SmallWorld w;
        w.world.Render().Fog = c.Fog;
        w.world.Render().FogColor = fogColour;
        // Fog starts at 10 and is complete at 50, so the cases at 8 and 60 lie outside the range
        // on either side and do not depend on how it grows in between.
        w.world.Render().FogStartDistance = 10.0f;
        w.world.Render().FogEndDistance = 50.0f;
        // The size grows with the distance, so the cube covers the centre equally well near and
        // far. At 60 it is 18 metres deep and its front face stands at 51, still beyond the end of
        // the fog; at 8 the face stands at 6.8, before its start.
        w.Add("cube", {0.0f, 0.0f, c.Distance}, Vec3{c.Distance * 0.3f}, Hex("#2b9348"));
        const Picture picture = RenderFrames(w.world);
        const float distance = ColorDistance(picture.At(0.5f, 0.5f), fogColour);
        if (c.NearFogColour)
        {
            EXPECT_LT(distance, 0.05f);
        }
        else
        {
            // A wide gap from the fog's pink, so that a partly fogged cube does not count as
            // clear.
            EXPECT_GT(distance, 0.5f);
        }
    }
}

TEST_F(WorldRendering, TheSunsColourAndIntensityLightTheFacesItReaches)
{
    auto litColour = [&](const char* sun, float intensity) {
        // Black background and black ambient light leave the sun as the one source, so a channel
        // it lacks must come out near zero on the white cube.
        SmallWorld w(Hex("#000000"));
        w.world.Render().AmbientSkyColor = Hex("#000000");
        w.Sun->LightColor = Hex(sun);
        w.Sun->Intensity = intensity;
        // From behind the camera, onto the face that looks at it.
        w.Sun->GetTransform().SetLocalEulerAngles({20.0f, 10.0f, 0.0f});
        w.Add("cube", {0.0f, 0.0f, 6.0f}, Vec3{2.0f}, Hex("#ffffff"));
        return RenderFrames(w.world).At(0.5f, 0.5f);
    };
    const Color red = litColour("#ff0000", 1.0f);
    const Color blue = litColour("#0000ff", 1.0f);
    const Color dim = litColour("#ffffff", 0.3f);
    const Color bright = litColour("#ffffff", 1.0f);
    EXPECT_GT(red.r, 0.4f);
    EXPECT_LT(red.b, 0.05f);
    EXPECT_GT(blue.b, 0.4f);
    EXPECT_LT(blue.r, 0.05f);
    // The intensities differ by more than three times; asking for just over twice shows that
    // intensity counts without fixing the exact lighting formula.
    EXPECT_GT(bright.g, dim.g * 2.0f);
}

TEST_F(WorldRendering, SeeThroughMeshesBlendOverWhatIsBehindThem)
{
    SmallWorld w;
    // A wall wide enough to lie behind the whole of the smaller cube, so blue at the centre can
    // come only through it.
    w.Add("cube", {0.0f, 0.0f, 20.0f}, Vec3{30.0f, 30.0f, 1.0f}, Hex("#0000ff"));
    Color halfRed = Hex("#ff0000");
    halfRed.a = 0.5f;
    w.Add("cube", {0.0f, 0.0f, 6.0f}, Vec3{1.5f}, halfRed);
    const Color mixed = RenderFrames(w.world).At(0.5f, 0.5f);
    // Both channels are needed: a cube drawn as opaque would leave no blue, and one not drawn at
    // all would leave no red.
    EXPECT_GT(mixed.r, 0.2f);
    EXPECT_GT(mixed.b, 0.1f);
}

TEST_F(WorldRendering, TheSkyShadesFromTheFogAtTheHorizonToTheBackgroundAbove)
{
    SmallWorld w(Hex("#1d3557"));
    w.world.Render().Fog = true;
    w.world.Render().FogColor = Hex("#f1faee");
    w.Add("sky", {0.0f, 0.0f, 100.0f}, Vec3{500.0f, 300.0f, 1.0f}, Hex("#ffffff"));
    const Picture picture = RenderFrames(w.world);
    // At takes y from the top of the picture. The camera looks level, so 0.5 is the horizon, where
    // the fog's colour is expected, and 0.02 is close to the top edge, where the background's is.
    EXPECT_LT(ColorDistance(picture.At(0.5f, 0.5f), Hex("#f1faee")), 0.05f);
    EXPECT_LT(ColorDistance(picture.At(0.5f, 0.02f), Hex("#1d3557")), 0.05f);
    // The sky is a very large mesh whose edges reach far outside the view, and it must still not
    // be culled.
    EXPECT_EQ(Renderer().LastFrameStats().MeshesCulled, 0);
}

TEST_F(WorldRendering, ACasterShadowsTheGroundUnderItOnlyWhenTheSunCastsShadows)
{
    struct Case
    {
        Engine::LightShadows Shadows;
        bool Darker;
    };

    for (const Case c : {Case{Engine::LightShadows::Soft, true}, Case{Engine::LightShadows::None, false}})
    {
        SCOPED_TRACE(static_cast<int>(c.Shadows));
        SmallWorld w;
        // Six metres up, six back and pitched down by 45 degrees, the camera looks exactly at the
        // origin, so the centre of the picture shows the ground there.
        w.CameraObject->GetTransform().SetLocalPosition({0.0f, 6.0f, -6.0f});
        w.CameraObject->GetTransform().SetLocalEulerAngles({45.0f, 0.0f, 0.0f});
        // A pitch of 90 degrees points the sun straight down, so the cube's shadow lies directly
        // beneath it, within half a metre of the origin.
        w.Sun->GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        w.Sun->Shadows = c.Shadows;
        w.Add("plane", {0.0f, 0.0f, 0.0f}, Vec3{20.0f}, Hex("#dddddd"));
        // The cube reaches from 1 to 2 metres up. The line of sight to the origin is 1 to 2 metres
        // in front of it at that height, so the cube does not hide its own shadow.
        w.Add("cube", {0.0f, 1.5f, 0.0f}, Vec3{1.0f}, Hex("#e76f51"));
        const Picture picture = RenderFrames(w.world);
        // Straight under the cube the ground shows just below it (the camera looks down at 45 degrees there);
        // two metres aside it is in the sun.
        const Color under = picture.At(0.5f, 0.5f);
        // Taken from the same row as the shadowed point, so the two differ in shadow and hardly in
        // distance or viewing angle.
        const Color aside = picture.At(0.85f, 0.5f);
        if (c.Darker)
        {
            EXPECT_LT(under.g, aside.g - 0.1f);
        }
        else
        {
            // Without shadows both points get the same sun, so they must match closely; this shows
            // that the darkness in the other case is the shadow.
            EXPECT_NEAR(under.g, aside.g, 0.05f);
        }
    }
}

TEST_F(WorldRendering, WaterRipplesScrollWithItsTextureOffsetAndPlainSurfacesStayFlat)
{
    SmallWorld w;
    w.CameraObject->GetTransform().SetLocalPosition({0.0f, 6.0f, -6.0f});
    w.CameraObject->GetTransform().SetLocalEulerAngles({45.0f, 0.0f, 0.0f});
    w.Sun->GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto* surface =
        w.Add("plane", {0.0f, 0.0f, 0.0f}, Vec3{60.0f}, Hex("#4cc9f0"))->GetComponent<Engine::MeshRenderer>();
    // Changes the one surface in place and draws the same world again, so two pictures differ by
    // material and offset, while camera and sun stay put.
    auto shoot = [&](std::vector<std::string> materials, float offset) {
        surface->Materials = std::move(materials);
        surface->TextureOffsets = {{0.0f, offset}};
        return RenderFrames(w.world);
    };
    // Share of the pixels for which test(a, b) holds.
    auto share = [](const Picture& a, const Picture& b, const std::function<bool(Color, Color)>& test) {
        // Looks at every second pixel in both directions, a quarter of the picture, to save time.
        // At 540 by 960 that is 270 * 480 = 129600 samples, the number the hits are divided by.
        int hits = 0;
        for (int y = 0; y < a.Height; y += 2)
        {
            for (int x = 0; x < a.Width; x += 2)
            {
                hits += test(a.Pixel(x, y), b.Pixel(x, y)) ? 1 : 0;
            }
        }
        return static_cast<double>(hits) / ((a.Height / 2) * (a.Width / 2));
    };
    const auto differ = [](Color a, Color b) {
        return ColorDistance(a, b) > 0.1f;
    };

    // A plain surface's offset moves nothing.
    const Picture plain = shoot({}, 0.0f);
    EXPECT_EQ(share(plain, shoot({}, -0.5f), differ), 0.0);

    // Water is the same lit colour with lighter crests over it, and they move with the offset.
    const Picture still = shoot({"water"}, 0.0f);
    // A crest is a pixel whose channels add up to at least 0.15 more than the same pixel of the
    // plain surface; smaller differences are not counted.
    const double crests = share(still, plain, [](Color water, Color flat) {
        return water.r + water.g + water.b > flat.r + flat.g + flat.b + 0.15f;
    });
    EXPECT_GT(crests, 0.02) << "light crests on the water";
    EXPECT_LT(crests, 0.5) << "and the water's own colour between them";
    // Compares water with water, so a difference can come from the offset and not from the change
    // of material.
    EXPECT_GT(share(still, shoot({"water"}, -0.5f), differ), 0.02) << "the ripples moved with the offset";
}

TEST_F(WorldRendering, AParticleBurstDrawsAndDiesOutAfterItsLifetime)
{
    SmallWorld w;
    Engine::GameObject* effect = w.world.CreateObject("Burst");
    effect->GetTransform().SetLocalPosition({0.0f, 0.0f, 5.0f});
    auto* particles = effect->AddComponent<Engine::ParticleSystem>();
    particles->Duration = 0.1f;
    particles->BurstCount = 40;
    // With no steady emission the burst is the single source of particles, so the count below is
    // exactly 40.
    particles->RateOverTime = 0.0f;
    particles->StartLifetime = 0.5f;
    particles->StartSpeed = 1.0f;
    particles->StartSize = 0.5f;
    particles->StartColor = Hex("#00ff00");
    // Start and end colours are the same, so the test for green works at whatever age a particle
    // has when the picture is taken.
    particles->EndColor = Hex("#00ff00");
    particles->Play();
    // These five frames have to end within the lifetime of 0.5 seconds, while all 40 particles are
    // alive. The 60 frames that follow must run past it.
    const Picture during = RenderFrames(w.world, 5);
    EXPECT_EQ(Renderer().LastFrameStats().Particles, 40);
    EXPECT_GT(during.Share([](Color c) { return c.g > 0.5f && c.r < 0.3f; }), 0.001);
    EXPECT_TRUE(particles->IsPlaying());
    const Picture after = RenderFrames(w.world, 60);
    EXPECT_EQ(Renderer().LastFrameStats().Particles, 0);
    EXPECT_EQ(after.Share([](Color c) { return c.g > 0.5f && c.r < 0.3f; }), 0.0);
    // The effect stops by itself once its duration is over and its last particle has died; nothing
    // here calls a stop.
    EXPECT_FALSE(particles->IsPlaying());
}

// A light floating text over a light background still reads: it has a dark rim.
TEST_F(WorldRendering, FloatingTextFacesTheCameraInItsColourWithADarkRim)
{
    SmallWorld w;
    w.CameraObject->GetTransform().SetLocalEulerAngles({0.0f, 40.0f, 0.0f});
    Engine::GameObject* label = w.world.CreateObject("Label");
    // Placed four metres along the turned camera's view, so the label stands in the middle of the
    // picture. A text that did not turn along with the camera would be seen at an angle and look
    // narrower.
    label->GetTransform().SetLocalPosition(w.CameraObject->GetTransform().Forward() * 4.0f);
    auto* text = label->AddComponent<Engine::TextMesh3D>();
    text->Text = "+10";
    text->Size = 0.4f;
    text->TextColor = Hex("#ff0000");
    const Picture picture = RenderFrames(w.world);
    auto red = [](Color c) {
        return c.r > 0.8f && c.g < 0.2f;
    };
    EXPECT_GT(picture.Share(red, 0.35f, 0.4f, 0.65f, 0.6f), 0.05);
    // The left part must hold no red at all, so the text is where it belongs and not stretched
    // across the screen.
    EXPECT_EQ(picture.Share(red, 0.0f, 0.0f, 0.3f, 1.0f), 0.0);

    SmallWorld light(Hex("#e8f4ff"));
    Engine::GameObject* pale = light.world.CreateObject("Label");
    pale->GetTransform().SetLocalPosition({0.0f, 0.0f, 4.0f});
    auto* paleText = pale->AddComponent<Engine::TextMesh3D>();
    paleText->Text = "+ SIZE";
    paleText->Size = 0.4f;
    paleText->TextColor = Hex("#ffffff");
    const Picture onLight = RenderFrames(light.world);
    // The background's channels add up to about 2.87 and a white text's to 3, so a sum below 1 can
    // come from neither and has to be the rim.
    auto dark = [](Color c) {
        return c.r + c.g + c.b < 1.0f;
    };
    EXPECT_GT(onLight.Share(dark, 0.3f, 0.4f, 0.7f, 0.6f), 0.02) << "a white text on a pale sky shows its rim";
}

} // namespace
