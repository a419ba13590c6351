// The finish of a level as a player sees it: from the start until the gambling run has stopped or the chest has
// burst, the camera is never inside the scenery (an open gate's door, a wall: a see-through band over the
// screen) and never so close behind the chest that it fills the bottom of the screen.
// BRINDLEMOSS_SCREENSHOT_DIR=<dir> keeps the frames as <dir>/finish/<level>-<n>.png.
#include "MainSceneFixture.h"
#include "ScreenshotChecks.h"

#include "engine/host/Harness.h"
#include "engine/platform/Prefs.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/services/AutoPlayer.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/ads/BrindlemossAdsManager.h"

#include "sdk/analytics/GameAnalytics.h"
#include "support/TempDir.h"

namespace
{

using namespace ScreenshotChecks;
using GameManager = Brindlemoss::Casual::SDK::GameManager;

class FinishCamera : public MainSceneFixture, public ::testing::WithParamInterface<int>
{};

// Closer than this to the camera, a piece of scenery spreads over much of the screen.
constexpr float CLOSE = 0.8f;

// A box of the level (the unit cube mesh, scaled; rotations are small enough here to leave out) that comes
// within CLOSE of the camera, or nullptr: a door or a wall sweeping past the lens draws a band over the screen.
const Engine::GameObject* BoxAroundCamera(Engine::Runtime& world, const Engine::GameObject& level, Engine::Vec3 eye)
{
    const Engine::GameObject* found = nullptr;
    std::function<void(const Engine::GameObject&)> walk = [&](const Engine::GameObject& o) {
        if (found || !o.ActiveInHierarchy())
        {
            return;
        }
        const auto* mesh = o.GetComponent<Engine::MeshRenderer>();
        if (mesh && mesh->Mesh == "cube")
        {
            const Engine::Vec3 centre = o.GetTransform().Position();
            const Engine::Vec3 half = glm::abs(o.GetTransform().LossyScale()) * 0.5f + Engine::Vec3(CLOSE);
            if (glm::all(glm::lessThan(glm::abs(eye - centre), half)))
            {
                found = &o;
            }
        }
        for (size_t i = 0; i < o.ChildCount(); ++i)
        {
            walk(o.Child(i));
        }
    };
    walk(level);
    (void)world;
    return found;
}

// The share of the bottom third of the picture that is within tolerance of one colour.
double BottomShare(const Picture& picture, Engine::Color colour)
{
    return picture.Share([&](Engine::Color c) { return ColorDistance(c, colour) < 0.12f; }, 0.0f, 0.67f, 1.0f, 1.0f);
}

TEST_P(FinishCamera, TheCameraNeverEndsInsideTheChestOrTheScenery)
{
    const int level = GetParam();
    Engine::HarnessOptions options;
    options.ScreenWidth = 270;
    options.ScreenHeight = 480;
    options.DataDir = _dir.Path();
    _harness = std::make_unique<Engine::Harness>(options);
    _harness->Prefs().SetInt("clevel", level);
    ASSERT_TRUE(_harness->LoadScene("main_scene_182_easy"));
    _harness->World().SetScreenSize(options.ScreenWidth, options.ScreenHeight);
    _harness->Step();
    GameManager* game = GameManager::Instance();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->CurrentLevelController);
    auto* player = _harness->World().CreateObject("AutoPlayer")->AddComponent<Brindlemoss::Services::AutoPlayer>();
    player->LevelsToPlay = 1;

    const char* gallery = std::getenv("BRINDLEMOSS_SCREENSHOT_DIR");
    if (gallery && *gallery)
    {
        std::filesystem::create_directories(std::filesystem::path(gallery) / "finish");
    }
    const Engine::GameObject* camera = FindObject(_harness->World(), [](const Engine::GameObject& o) {
        return o.GetComponent<Engine::Camera>() && o.Name() == "Main Camera";
    });
    ASSERT_NE(camera, nullptr);
    Renderer().SetInterfaceVisible(false);
    int shot = 0;
    double worst = 0.0;
    // Frames every quarter second from the start until the level is over and the camera has settled.
    const float step = 0.25f;
    float afterEnd = 0.0f;
    for (float t = 0.0f; t < 90.0f && afterEnd < 3.0f; t += step)
    {
        // The camera is checked against the boxes every frame (a door is passed in a tenth of a second), the
        // picture every quarter second.
        for (float f = 0.0f; f < step; f += _harness->FrameSeconds())
        {
            _harness->Step();
            if (camera && game->CurrentLevelGO)
            {
                const Engine::GameObject* around =
                    BoxAroundCamera(_harness->World(), *game->CurrentLevelGO, camera->GetTransform().Position());
                EXPECT_EQ(around, nullptr) << "at " << t << " s the camera brushes " << around->Path();
                if (around)
                {
                    Renderer().SetInterfaceVisible(true);
                    return;
                }
            }
        }
        if (player->LevelsPlayed() >= 1 || game->GameOver)
        {
            afterEnd += step;
        }
        if (!game->LevelStarted && afterEnd == 0.0f)
        {
            continue;
        }
        Renderer().RenderFrame(_harness->World(), options.ScreenWidth, options.ScreenHeight);
        Picture picture = Read();
        picture.Width = options.ScreenWidth;
        picture.Height = options.ScreenHeight;
        // Read() read the whole window: keep the rows drawn.
        const std::vector<uint8_t> bottomUp = Renderer().ReadPixels(picture.Width, picture.Height);
        picture.Rgba.resize(bottomUp.size());
        const size_t row = static_cast<size_t>(picture.Width) * 4;
        for (int y = 0; y < picture.Height; ++y)
        {
            std::copy_n(&bottomUp[static_cast<size_t>(picture.Height - 1 - y) * row], row, &picture.Rgba[y * row]);
        }
        if (gallery && *gallery)
        {
            KeepForEyes(picture, "finish/level" + std::to_string(level) + "-" + std::to_string(shot));
        }
        ++shot;
        for (const char* part : {"Chest", "Lid"})
        {
            const Engine::GameObject* object = FindObject(_harness->World(), [&](const Engine::GameObject& o) {
                return o.Name() == part && o.GetComponent<Engine::MeshRenderer>();
            });
            if (object)
            {
                worst = std::max(worst, BottomShare(picture, MeshColour(object)));
            }
        }
    }
    Renderer().SetInterfaceVisible(true);
    EXPECT_GT(shot, 20);
    EXPECT_LT(worst, 0.35) << "the chest fills the bottom of the screen in some frame";
}

// Two ordinary levels (gate and gambling run) and three bonus levels (gate and chest).
INSTANTIATE_TEST_SUITE_P(Finishes, FinishCamera, ::testing::Values(1, 2, 8, 16, 24));

} // namespace
