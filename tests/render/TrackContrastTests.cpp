// In every look the track keeps what matters readable: the cubes to collect and the obstacles and walls to avoid
// stand out from the track behind them, and so does the ball in every skin, as they are drawn in that look's
// light and fog. What an object covers is found by drawing the same moment with and without it; its pixels are
// compared with the track the second picture shows there. BRINDLEMOSS_SCREENSHOT_DIR=<dir> keeps the pictures.
#include "ScreenshotChecks.h"

#include "engine/host/Harness.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/scene/DataAsset.h"

#include "game/core/GameManager.h"
#include "game/core/LevelsManager.h"
#include "game/mechanics/PlayerController.h"
#include "game/meta/Skin.h"
#include "game/meta/SkinsController.h"

#include "sdk/analytics/GameAnalytics.h"
#include "support/FreshGame.h"
#include "support/TempDir.h"

#include <map>

namespace
{

using namespace ScreenshotChecks;
using GameManager = Brindlemoss::Casual::SDK::GameManager;

const char* const PRESETS[] = {"Default",  "Preset_1", "Preset_2", "Preset_3",
                               "Preset_4", "Preset_5", "Preset_6", "Preset_7"};

// A level of one look with a group of cubes and an obstacle side by side ahead of the ball, and a wall behind them.
std::string LookLevel(const std::string& preset)
{
    return R"({"preset": ")" + preset + R"(", "target": 5, "length": 60, "pieces": [
        {"type": "cubes", "z": 5, "x": -0.5, "rows": 4, "columns": 4},
        {"type": "obstacle", "z": 5, "x": 0.5},
        {"type": "wall", "z": 9, "x": 0.0, "width": 0.8}]})";
}

std::string LevelName(const std::string& preset)
{
    return "Look" + preset + "_meadow";
}

// Relative luminance of a drawn colour (its channels decoded from sRGB).
float RelativeLuminance(Engine::Color c)
{
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float LuminanceRatio(float a, float b)
{
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

// What an object covers in a picture and what lies behind it there.
struct Coverage
{
    int Pixels = 0;
    float Luminance = 0.0f;       // mean over the object's pixels
    float BehindLuminance = 0.0f; // mean over the same pixels without it
    double StandingApart = 0.0;   // share of its pixels that stand apart from what lies behind them
};

// A pixel stands apart from the one behind it by its brightness (1.5:1) or by a clear change of colour.
bool StandsApart(Engine::Color pixel, Engine::Color behind)
{
    return LuminanceRatio(RelativeLuminance(pixel), RelativeLuminance(behind)) >= 1.5f ||
           ColorDistance(pixel, behind) >= 0.25f;
}

// The object's pixels (those that black and white tell apart) in the picture with it and in the one without.
Coverage Covered(const Picture& with, const Picture& without, const Picture& black, const Picture& white)
{
    Coverage coverage;
    double sum = 0.0;
    double behind = 0.0;
    int apart = 0;
    for (int y = 0; y < with.Height; ++y)
    {
        for (int x = 0; x < with.Width; ++x)
        {
            if (ColorDistance(black.Pixel(x, y), white.Pixel(x, y)) < 0.1f)
            {
                continue;
            }
            const Engine::Color a = with.Pixel(x, y);
            const Engine::Color b = without.Pixel(x, y);
            ++coverage.Pixels;
            sum += RelativeLuminance(a);
            behind += RelativeLuminance(b);
            apart += StandsApart(a, b) ? 1 : 0;
        }
    }
    if (coverage.Pixels > 0)
    {
        coverage.Luminance = static_cast<float>(sum / coverage.Pixels);
        coverage.BehindLuminance = static_cast<float>(behind / coverage.Pixels);
        coverage.StandingApart = static_cast<double>(apart) / coverage.Pixels;
    }
    return coverage;
}

class TrackContrast : public RenderFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        StartFreshGame(_dir.Path());
        if (const char* gallery = std::getenv("BRINDLEMOSS_SCREENSHOT_DIR"); gallery && *gallery)
        {
            std::filesystem::create_directories(std::filesystem::path(gallery) / "contrast");
        }
        static bool served = false;
        if (!served)
        {
            served = true;
            Engine::Resources::AddTextSource([](std::string_view path) -> std::optional<std::string> {
                for (const char* preset : PRESETS)
                {
                    if (path == "levels/" + LevelName(preset) + ".json")
                    {
                        return LookLevel(preset);
                    }
                }
                return std::nullopt;
            });
        }
    }

    void TearDown() override
    {
        Renderer().SetInterfaceVisible(true);
        _harness.reset();
        Sdk::GameAnalytics::Shutdown();
    }

    // The main scene at the start of the look's level, its preset applied, the ball waiting for the first tap.
    void Open(const std::string& preset)
    {
        _harness.reset();
        Engine::HarnessOptions options;
        options.ScreenWidth = Width();
        options.ScreenHeight = Height();
        options.DataDir = _dir.Path();
        _harness = std::make_unique<Engine::Harness>(options);
        _harness->Prefs().SetString(GameManager::LAST_DAILY_REWARD, GameManager::DateToString(Engine::Clock::Now()));
        ASSERT_TRUE(_harness->LoadScene("main_scene_182_easy"));
        Brindlemoss::Casual::SDK::LevelsManager::Instance()->Levels = {LevelName(preset)};
        World().SetScreenSize(Width(), Height());
        _harness->Step(2);
        ASSERT_NE(GameManager::Instance(), nullptr);
        Renderer().SetInterfaceVisible(false);
    }

    Engine::Runtime& World() { return _harness->World(); }

    Picture Draw()
    {
        Renderer().RenderFrame(World(), Width(), Height());
        return Read();
    }

    // The object as drawn, against the same moment drawn without it. Its own pixels are those that change when
    // it is painted black and then white (its shadow on the track does not change with its colour).
    Coverage Measure(Engine::GameObject& object, const std::string& shot)
    {
        std::vector<Engine::MeshRenderer*> renderers;
        std::function<void(Engine::GameObject&)> gather = [&](Engine::GameObject& o) {
            std::vector<Engine::MeshRenderer*> own;
            o.GetComponents(own);
            for (Engine::MeshRenderer* r : own)
            {
                if (r->Enabled())
                {
                    renderers.push_back(r);
                }
            }
            for (size_t i = 0; i < o.ChildCount(); ++i)
            {
                gather(o.Child(i));
            }
        };
        gather(object);
        const Picture with = Draw();
        std::vector<Engine::Color> colours;
        for (Engine::MeshRenderer* r : renderers)
        {
            colours.push_back(r->BaseColor);
        }
        auto paint = [&](Engine::Color colour) {
            for (Engine::MeshRenderer* r : renderers)
            {
                r->BaseColor = Engine::Color(colour.r, colour.g, colour.b, r->BaseColor.a);
            }
        };
        paint(Engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        const Picture black = Draw();
        paint(Engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        const Picture white = Draw();
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            renderers[i]->BaseColor = colours[i];
            renderers[i]->SetEnabled(false);
        }
        const Picture without = Draw();
        for (Engine::MeshRenderer* r : renderers)
        {
            r->SetEnabled(true);
        }
        KeepForEyes(with, "contrast/" + shot);
        return Covered(with, without, black, white);
    }

    Engine::GameObject& Piece(const std::string& name)
    {
        Engine::GameObject* level = GameManager::Instance()->CurrentLevelGO.Get();
        Engine::GameObject* piece = level ? level->Find("Track/" + name) : nullptr;
        if (!piece)
        {
            throw std::runtime_error("no piece " + name);
        }
        return *piece;
    }

    TempDir _dir;
    std::unique_ptr<Engine::Harness> _harness;
};

} // namespace

TEST_P(TrackContrast, CubesObstaclesAndWallsStandOutFromTheTrack)
{
    struct Case
    {
        const char* Piece;
        const char* What;
    };

    const Case cases[] = {{"Cubes0", "cubes"}, {"Obstacle1", "obstacle"}, {"Wall2", "wall"}};
    const std::string preset = GetParam();
    Open(preset);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        const Coverage covered = Measure(Piece(c.Piece), preset + "-" + c.What);
        ASSERT_GT(covered.Pixels, 100) << "the " << c.What << " are in view";
        EXPECT_GE(LuminanceRatio(covered.Luminance, covered.BehindLuminance), 1.5f)
            << "the " << c.What << " (luminance " << covered.Luminance << ") against the track ("
            << covered.BehindLuminance << ")";
    }
}

TEST_P(TrackContrast, TheBallInEverySkinStandsOutFromTheTrack)
{
    const auto catalogue =
        Engine::DataAsset<Brindlemoss::Casual::SDK::SkinsConfigurationPreset>::Load("skins_catalogue");
    ASSERT_TRUE(catalogue);
    const std::string preset = GetParam();
    Open(preset);
    auto* skins = Brindlemoss::Casual::SDK::SkinsController::Instance();
    ASSERT_NE(skins, nullptr);
    for (const auto& skin : catalogue->Skins)
    {
        SCOPED_TRACE(testing::Message() << "skin " << skin.Index);
        skins->ChangeSkin(skin.Index, false);
        _harness->Step();
        auto* player = GameManager::Instance()->CurrentPlayerController.Get();
        ASSERT_NE(player, nullptr);
        const Coverage covered = Measure(player->GetGameObject(), preset + "-skin" + std::to_string(skin.Index));
        ASSERT_GT(covered.Pixels, 100) << "the ball is in view";
        EXPECT_GT(covered.StandingApart, 0.5) << "most of the ball's pixels stand out from the track behind them";
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, TrackContrast, ::testing::ValuesIn(PRESETS));
