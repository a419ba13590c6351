// The game as a player sees it in the window: the main screen with its interface, a level in play with the
// built-in player steering, and the win window at the end of the first level. Each frame is drawn twice, with
// and without the interface, so the interface's text can be told from the world behind it.
// BRINDLEMOSS_SCREENSHOT_DIR=<dir> keeps the pictures for a look by eye.
#include "MainSceneFixture.h"

#include "engine/host/Harness.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/mechanics/PlayerController.h"
#include "game/services/AutoPlayer.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/ads/MopubAdsManager.h"

#include "sdk/ads/AdMediation.h"
#include "sdk/analytics/GameAnalytics.h"
#include "support/TempDir.h"

#include <stdexcept>

namespace
{

using Engine::Color;
using namespace ScreenshotChecks;
using GameManager = Brindlemoss::Casual::SDK::GameManager;

float Luminance(Color c)
{
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

class GameScreenshot : public MainSceneFixture
{
protected:
    void SetUp() override
    {
        MainSceneFixture::SetUp();
        Start(DailyRewardClaimed);
    }

    Brindlemoss::Services::AutoPlayer& StartAutoPlayer()
    {
        auto* player = World().CreateObject("AutoPlayer")->AddComponent<Brindlemoss::Services::AutoPlayer>();
        player->LevelsToPlay = 1;
        return *player;
    }

    // The frame as it is now, with and without the interface; both are kept for a look by eye.
    void Shoot(const std::string& name)
    {
        MainSceneFixture::Shoot(name);
        KeepForEyes(_world, name + "_world");
    }

    std::string TextOf(const std::string& path)
    {
        const auto* text = Ui(path).GetComponent<Engine::Text>();
        return text ? text->GetText() : std::string();
    }

    // A label is there to read: the interface changes a fair part of its box, and in the label's own colour.
    void ExpectLabel(const std::string& path, double minimumShare = 0.04)
    {
        SCOPED_TRACE(path);
        const Engine::GameObject& object = Ui(path);
        const auto* text = object.GetComponent<Engine::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->GetText().empty());
        const Box box = ScreenBox(object, _picture);
        EXPECT_GT(box.X1 - box.X0, 0.02f);
        EXPECT_GT(DifferingShare(_picture, _world, box), minimumShare);
        // Glyphs are thin: the cores of their strokes in the label's colour make a smaller share.
        EXPECT_GT(Share(_picture, box, Near(text->GetColor(), 0.15f)), minimumShare / 2)
            << "'" << text->GetText() << "' in its colour";
    }

    // The ball (its skin's hue) in the lower part of the screen, below ballTop.
    void ExpectBall(const Picture& picture, float ballTop, int minimumPixels)
    {
        const Color ball = MeshColour(FindObject(World(), [](const Engine::GameObject& o) {
            return o.CompareTag("Player") && o.GetComponent<Engine::MeshRenderer>();
        }));
        ASSERT_GE(ball.r, 0.0f);
        const HueSpot spot = FindHue(picture, ball);
        EXPECT_GT(spot.Pixels, minimumPixels);
        EXPECT_GT(spot.Centre.x, 0.2f);
        EXPECT_LT(spot.Centre.x, 0.8f);
        EXPECT_GT(spot.Centre.y, ballTop);
    }

    // The ground of the track fills the bottom of the screen, under the ball.
    void ExpectTrackUnderTheBall(const Picture& picture)
    {
        const Color track = MeshColour(FindObject(World(), [](const Engine::GameObject& o) {
            return o.Name() == "Ground" && o.GetComponent<Engine::MeshRenderer>();
        }));
        ASSERT_GE(track.r, 0.0f);
        EXPECT_GT(Share(picture, {0.0f, 0.85f, 1.0f, 1.0f}, Near(track, 0.2f)), 0.3) << "the track under the ball";
    }

    // In the middle of the bottom band there is a track, not the water on either side of it (whatever the
    // colour of the track's stretch: the gambling run paints its zones).
    void ExpectTrackBetweenWater(const Picture& picture)
    {
        const auto isWater = Near(MeshColour(World().Find("Backdrops/Water")), 0.2f);
        EXPECT_LT(Share(picture, {0.4f, 0.85f, 0.6f, 1.0f}, isWater), 0.2) << "the track in the middle";
        EXPECT_GT(Share(picture, {0.0f, 0.85f, 0.1f, 1.0f}, isWater), 0.3) << "water at the side";
    }
};

TEST_F(GameScreenshot, TheMainScreenShowsTheLevelAndTapToStartOverTheTrack)
{
    Shoot("main_screen");
    const Variety variety = VarietyOf(_picture);
    EXPECT_GE(variety.Colours, 30u);
    EXPECT_LT(variety.CommonestShare, 0.5);

    ExpectBall(_picture, 0.5f, 500);
    ExpectTrackUnderTheBall(_picture);
    EXPECT_EQ(TextOf("MainScreen/Panel/BaseHeader/LevelText"), "level 1");
    EXPECT_EQ(TextOf("MainScreen/Panel/TapToStart"), "Tap to start");
    ExpectLabel("MainScreen/Panel/BaseHeader/LevelText");
    ExpectLabel("MainScreen/Panel/TapToStart");
    ExpectLabel("Score/Panel/Progress/CurLevel/Number");
    // Where they belong: the level's name in the upper half, the call to start in the lower.
    EXPECT_LT(ScreenBox(Ui("MainScreen/Panel/BaseHeader/LevelText"), _picture).Y1, 0.5f);
    EXPECT_GT(ScreenBox(Ui("MainScreen/Panel/TapToStart"), _picture).Y0, 0.5f);
}

TEST_F(GameScreenshot, ALevelInPlayShowsTheBallWithItsCubesAndTheScore)
{
    StartAutoPlayer();
    ASSERT_TRUE(_harness->StepUntil([&] { return _game->LevelStarted; }, 5.0f));
    _harness->StepSeconds(3.0f);
    ASSERT_TRUE(_game->LevelStarted) << "still in play";
    const int cubes = _game->CurrentPlayerController->GetCollectiblesCount();
    ASSERT_GT(cubes, 0) << "the built-in player has picked up cubes";

    Shoot("level_in_play");
    const Variety variety = VarietyOf(_picture);
    EXPECT_GE(variety.Colours, 30u);
    EXPECT_LT(variety.CommonestShare, 0.5);

    // Cubes stick to the ball and hide part of it.
    ExpectBall(_world, 0.5f, 200);
    ExpectTrackUnderTheBall(_world);
    EXPECT_EQ(TextOf("Score/Panel/ScoreText"), std::to_string(cubes));
    ExpectLabel("Score/Panel/ScoreText");
    ExpectLabel("Score/Panel/Progress/Cubes");
    EXPECT_LT(ScreenBox(Ui("Score/Panel/ScoreText"), _picture).Y1, 0.2f) << "the score at the top";
    // The main screen has gone: nothing of it is left on the picture.
    const Box tapToStart = ScreenBox(Ui("MainScreen/Panel/TapToStart"), _picture);
    EXPECT_LT(DifferingShare(_picture, _world, tapToStart), 0.01);
}

TEST_F(GameScreenshot, TheWinWindowShowsTheRewardAndContinueOverTheDimmedTrack)
{
    // Without advertisements the window offers the plain continue.
    _game->CurrentAdsProvider = Brindlemoss::Casual::SDK::AdsProvider::NoAds;
    auto& player = StartAutoPlayer();
    ASSERT_TRUE(_harness->StepUntil([&] { return player.LevelsPlayed() == 1; }, 40.0f));
    ASSERT_FALSE(_game->LastCompletionFailed) << "the first level is won";
    // From here the test is the player looking at the window.
    player.SetEnabled(false);
    const std::string continueButton = "WinWindow/Panel/ContinueGroup/Panel/ContinueButton";
    ASSERT_TRUE(_harness->StepUntil([&] { return Pressable(continueButton); }, 8.0f));
    _harness->StepSeconds(0.5f); // the window's animation settles

    Shoot("win_window");
    const Variety variety = VarietyOf(_picture);
    EXPECT_GE(variety.Colours, 20u);
    EXPECT_LT(variety.CommonestShare, 0.6);

    // The white card in the middle, its title and the reward line on it.
    const Box card = ScreenBox(Ui("WinWindow/Panel/Card"), _picture);
    EXPECT_LT(card.Y0, 0.5f);
    EXPECT_GT(card.Y1, 0.5f);
    EXPECT_GT(Share(_picture, card, Near(Hex("#ffffff"), 0.1f)), 0.6) << "the card is white";
    EXPECT_EQ(TextOf("WinWindow/Panel/Card/Title"), "Level complete");
    ExpectLabel("WinWindow/Panel/Card/Title");
    EXPECT_EQ(TextOf("WinWindow/Panel/Card/RewardText"),
              "+" + std::to_string(_game->CurrentCoinsCollected + _game->GetGamblingReward()));
    ExpectLabel("WinWindow/Panel/Card/RewardText");
    // The button below the card, with its label.
    const Box button = ScreenBox(Ui(continueButton), _picture);
    EXPECT_GT(button.Y0, card.Y1 - 0.01f);
    EXPECT_GT(Share(_picture, button, Near(Hex("#2ec27e"), 0.12f)), 0.5) << "the button's green";
    ExpectLabel(continueButton + "/Label");

    // Behind the window the world is dimmed, and the ball is still on the track below the button.
    const Box corner{0.0f, 0.4f, 0.05f, 0.6f};
    double dimmed = 0.0;
    double bright = 0.0;
    for (float y = corner.Y0; y < corner.Y1; y += 0.01f)
    {
        dimmed += Luminance(_picture.At(0.02f, y));
        bright += Luminance(_world.At(0.02f, y));
    }
    EXPECT_LT(dimmed, bright * 0.8) << "the dim layer darkens the world";
    ExpectBall(_world, button.Y1, 200);
    ExpectTrackBetweenWater(_world);
}

} // namespace

namespace
{

Engine::GameObject& AdUi(Engine::Runtime& world, const std::string& path)
{
    Engine::GameObject* object = world.Find(std::string(Sdk::AdMediation::CANVAS_NAME) + "/" + path);
    if (!object)
    {
        throw std::runtime_error("no advertisement widget " + path);
    }
    return *object;
}

} // namespace

TEST_F(GameScreenshot, AnInterstitialCoversTheGameWithItsHouseAdAndItsCloseButtonComesLate)
{
    auto* ads = Brindlemoss::Services::MopubAdsManager::Instance();
    ASSERT_TRUE(_harness->StepUntil([&] { return ads->InterstitialReady; }, 3.0f));
    ads->ShowInterstitial([] {});
    _harness->StepSeconds(1.0f);
    Shoot("interstitial_early");
    const std::string ad = Sdk::AdMediation::INTERSTITIAL_NAME;
    const Box whole = ScreenBox(AdUi(World(), ad), _picture);
    EXPECT_LT(whole.X0, 0.01f);
    EXPECT_GT(whole.Y1, 0.99f);
    const Box card = ScreenBox(AdUi(World(), ad + "/HouseAd"), _picture);
    EXPECT_GT(Share(_picture, card, Near(Hex("#d8f3dc"), 0.1f)), 0.5) << "the house ad's pale card";
    EXPECT_GT(Share(_picture, {0.0f, 0.0f, 1.0f, 0.1f}, Near(Hex("#081c15"), 0.12f)), 0.5)
        << "the game is dark under the ad";
    const Box closeSpot = ScreenBox(AdUi(World(), ad + "/" + Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME), _picture);
    EXPECT_LT(Share(_picture, closeSpot, Near(Hex("#343a40"), 0.06f)), 0.2) << "no close button yet";

    _harness->StepSeconds(2.5f);
    Shoot("interstitial");
    EXPECT_GT(Share(_picture, closeSpot, Near(Hex("#343a40"), 0.06f)), 0.4) << "the close button, top right";
    EXPECT_GT(closeSpot.X0, 0.8f);
    EXPECT_LT(closeSpot.Y1, 0.15f);
    const Box title = ScreenBox(AdUi(World(), ad + "/HouseAd/Title"), _picture);
    EXPECT_GT(Share(_picture, title, Near(Hex("#1b4332"), 0.15f)), 0.02) << "the advertised game's name";
}

TEST_F(GameScreenshot, ARewardedVideoShowsItsCountdownPlayheadAndCloseButton)
{
    auto* ads = Brindlemoss::Services::MopubAdsManager::Instance();
    ASSERT_TRUE(_harness->StepUntil([&] { return ads->RewardedReady; }, 3.0f));
    // The free-coins offer on the main screen, pressed as a finger would.
    _harness->Tap(Ui("MainScreen/Panel/FreeCoinsButton").GetComponent<Engine::Graphic>()->ScreenRect().Center());
    _harness->StepSeconds(5.0f);
    ASSERT_EQ(Sdk::AdMediation::FullScreenAdOnScreen(), Sdk::AdFormat::Rewarded);
    Shoot("rewarded_video");
    const std::string ad = Sdk::AdMediation::REWARDED_NAME;
    const Engine::GameObject& countdown = AdUi(World(), ad + "/" + Sdk::AdMediation::REWARDED_COUNTDOWN_NAME);
    EXPECT_EQ(countdown.GetComponent<Engine::Text>()->GetText(), "Reward in 10 s");
    const Box label = ScreenBox(countdown, _picture);
    EXPECT_GT(Share(_picture, label, Near(Hex("#ffffff"), 0.15f)), 0.02) << "the countdown is drawn";
    EXPECT_LT(label.Y1, 0.15f) << "at the top";
    const Box bar = ScreenBox(AdUi(World(), ad + "/Playhead"), _picture);
    const Box played = {bar.X0, bar.Y0, bar.X0 + (bar.X1 - bar.X0) * 0.3f, bar.Y1};
    const Box ahead = {bar.X0 + (bar.X1 - bar.X0) * 0.4f, bar.Y0, bar.X1, bar.Y1};
    EXPECT_GT(Share(_picture, played, Near(Hex("#ffd166"), 0.15f)), 0.5) << "a third has played";
    EXPECT_LT(Share(_picture, ahead, Near(Hex("#ffd166"), 0.15f)), 0.1);
    const Box close = ScreenBox(AdUi(World(), ad + "/" + Sdk::AdMediation::REWARDED_CLOSE_NAME), _picture);
    EXPECT_GT(Share(_picture, close, Near(Hex("#343a40"), 0.06f)), 0.4) << "the close button, top right";
    EXPECT_GT(Share(_picture, {0.0f, 0.0f, 1.0f, 0.1f}, Near(Hex("#000000"), 0.05f)), 0.5) << "black around the video";
}
