// The track mechanics as a player sees them: the catapult's flight over the sky track, a copter dropping cubes in
// front of the ball, and the ball's trail. BRINDLEMOSS_SCREENSHOT_DIR=<dir> keeps the pictures.
#include "ScreenshotChecks.h"

#include "engine/host/Harness.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"

#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsManager.h"
#include "game/mechanics/CatapultController.h"
#include "game/mechanics/CopterController.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/ads/BrindlemossAdsManager.h"

#include "sdk/analytics/GameAnalytics.h"
#include "support/FreshGame.h"
#include "support/TempDir.h"

#include <map>

namespace
{

using Engine::Color;
using namespace ScreenshotChecks;
using Brindlemoss::Casual::Ball::CatapultController;
using Brindlemoss::Casual::Ball::CopterController;
using Brindlemoss::Casual::SDK::AdditionalGameMechanicsManager;
using GameManager = Brindlemoss::Casual::SDK::GameManager;

const std::map<std::string, std::string>& ShotLevels()
{
    static const std::map<std::string, std::string> levels{
        {"levels/Shot01_meadow.json", R"({"target": 5, "length": 90, "pieces": [
            {"type": "cubes", "z": 4, "rows": 3, "columns": 4}, {"type": "catapult", "z": 10}]})"},
        {"levels/Shot02_meadow.json", R"({"target": 5, "length": 90, "pieces": [
            {"type": "copter", "z": 5, "path": 1}]})"},
    };
    return levels;
}

class MechanicsScreenshot : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        StartFreshGame(_dir.Path());
        static bool served = false;
        if (!served)
        {
            served = true;
            Engine::Resources::AddTextSource([](std::string_view path) -> std::optional<std::string> {
                auto it = ShotLevels().find(std::string(path));
                return it == ShotLevels().end() ? std::nullopt : std::optional<std::string>(it->second);
            });
        }
    }

    void Play(const std::string& level)
    {
        Engine::HarnessOptions options;
        options.ScreenWidth = Width();
        options.ScreenHeight = Height();
        options.DataDir = _dir.Path();
        _harness = std::make_unique<Engine::Harness>(options);
        // Today's daily reward is claimed: the level starts at the first tap.
        _harness->Prefs().SetString(GameManager::LAST_DAILY_REWARD, GameManager::DateToString(Engine::Clock::Now()));
        ASSERT_TRUE(_harness->LoadScene("main_scene_182_easy"));
        Brindlemoss::Casual::SDK::LevelsManager::Instance()->Levels = {level};
        _harness->World().SetScreenSize(Width(), Height());
        _harness->Step();
        _game = GameManager::Instance();
        ASSERT_NE(_game, nullptr);
        _harness->Tap({Width() * 0.5f, Height() * 0.5f});
        ASSERT_TRUE(_game->LevelStarted);
    }

    void TearDown() override
    {
        _harness.reset();
        Sdk::GameAnalytics::Shutdown();
    }

    Engine::Runtime& World() { return _harness->World(); }

    AdditionalGameMechanicsManager& Mechanics() { return *AdditionalGameMechanicsManager::Instance(); }

    // The world without the interface after some frames drawn (effects such as the trail live in drawn frames),
    // or as it stands (the same moment drawn again).
    Picture Shoot(const std::string& name, bool sameMoment = false, int frames = 1)
    {
        Renderer().SetInterfaceVisible(false);
        Picture picture;
        if (sameMoment)
        {
            Renderer().RenderFrame(World(), Width(), Height());
            picture = Read();
        }
        else
        {
            picture = RenderFrames(World(), frames);
        }
        Renderer().SetInterfaceVisible(true);
        KeepForEyes(picture, name);
        return picture;
    }

    Color ColourOf(const std::string& name)
    {
        return MeshColour(FindObject(World(), [&](const Engine::GameObject& o) {
            return o.Name() == name && o.GetComponent<Engine::MeshRenderer>();
        }));
    }

    TempDir _dir;
    std::unique_ptr<Engine::Harness> _harness;
    GameManager* _game = nullptr;
};

} // namespace

TEST_F(MechanicsScreenshot, CatapultFlightShowsTheSkyTrackWithItsRingsAndTheTrailWhileTheLevelIsGoneBelow)
{
    Play("Shot01_meadow");
    CatapultController* catapult = World().FindObjectOfType<CatapultController>();
    ASSERT_NE(catapult, nullptr);
    ASSERT_TRUE(_harness->StepUntil([&] { return catapult->levelMovementActive; }, 4.0f));
    _harness->StepSeconds(0.8f); // the climb is nearly over; the sky track streams in
    ASSERT_TRUE(catapult->levelMovementActive);
    const Color sky = ColourOf("Ground");
    const Color road = MeshColour(catapult->catapultLevel->Find("Ground"));
    const Color ring = MeshColour(catapult->catapultLevel->Find("Ring1/Frame/Top"));
    const Picture flight = Shoot("catapult_flight", false, 30);

    // The sky road under the ball, the rings along it, the ball on it; the level's own track is out of sight.
    EXPECT_GT(Share(flight, {0.3f, 0.8f, 0.7f, 1.0f}, Near(road, 0.12f)), 0.3) << "the sky road under the ball";
    EXPECT_LT(Share(flight, {0.3f, 0.8f, 0.7f, 1.0f}, Near(sky, 0.05f)), 0.05) << "not the level's track";
    const HueSpot rings = FindHue(flight, ring);
    EXPECT_GT(rings.Pixels, 150) << "rings on the sky road";
    EXPECT_LT(rings.Centre.y, 0.8f) << "ahead of the ball";
    const Color ball = MeshColour(FindObject(World(), [](const Engine::GameObject& o) {
        return o.CompareTag("Player") && o.GetComponent<Engine::MeshRenderer>();
    }));
    EXPECT_GT(FindHue(flight, ball).Pixels, 200) << "the ball rides it";

    // The trail: the same moment without it differs behind the ball.
    ASSERT_TRUE(Mechanics().trailFx);
    Engine::GameObject* trail = Mechanics().trailFx.Get();
    const Picture withTrail = flight;
    trail->SetActive(false);
    const Picture withoutTrail = Shoot("catapult_flight_no_trail", true);
    trail->SetActive(true);
    const Box behind{0.35f, 0.68f, 0.65f, 1.0f};
    EXPECT_GT(DifferingShare(withTrail, withoutTrail, behind, 0.05f), 0.05) << "the trail shows behind the ball";
    EXPECT_LT(DifferingShare(withTrail, withoutTrail, {0.0f, 0.0f, 1.0f, 0.45f}, 0.05f), 0.001)
        << "and nowhere far from it";

    // The landing puts the level back under the ball.
    ASSERT_TRUE(_harness->StepUntil([&] { return !catapult->catapultLevel; }, 8.0f));
    _harness->StepSeconds(0.3f);
    const Picture landed = Shoot("catapult_landed");
    EXPECT_GT(Share(landed, {0.0f, 0.85f, 1.0f, 1.0f}, Near(sky, 0.2f)), 0.3) << "the level's track again";
}

TEST_F(MechanicsScreenshot, CopterFliesAheadOfTheBallDroppingCubesOntoTheTrack)
{
    Play("Shot02_meadow");
    CopterController* copter = World().FindObjectOfType<CopterController>();
    ASSERT_NE(copter, nullptr);
    const Color hull = MeshColour(copter->GetGameObject().Find("Hull"));
    ASSERT_TRUE(_harness->StepUntil([&] { return copter->SpawnStarted; }, 4.0f));
    _harness->StepSeconds(0.9f);
    ASSERT_TRUE(copter->SpawnStarted);
    const Picture drop = Shoot("copter_drop");

    const HueSpot body = FindHue(drop, hull, 0.015f);
    EXPECT_GT(body.Pixels, 150) << "the copter is in sight";
    EXPECT_LT(body.Centre.y, 0.65f) << "above the track ahead";
    EXPECT_GT(body.Centre.x, 0.3f);
    EXPECT_LT(body.Centre.x, 0.7f);
    // A line of cubes on the track between the copter and the ball.
    const Color cube = ColourOf("Model");
    EXPECT_GT(Share(drop, {0.4f, body.Centre.y, 0.6f, 0.85f}, Near(cube, 0.12f)), 0.01) << "cubes on the track below";
}
