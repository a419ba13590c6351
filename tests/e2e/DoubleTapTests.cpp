// Every button of the result windows acts once: a second tap, however soon, lands on a window on its way out and
// is taken by nothing, nor by the start screen fading in behind it (it does not start the next level).
#include "AdsSupport.h"
#include "GameFixture.h"

#include "engine/ui/Graphic.h"

#include "game/services/ads/MopubAdsManager.h"

#include <functional>
#include <string>

using namespace Brindlemoss::Casual::SDK;
using Brindlemoss::Services::BrindlemossAdsManager;
using Brindlemoss::Services::MopubAdsManager;

namespace
{

constexpr const char* END_LEVEL = R"({"target": 3, "length": 30,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}]})";
const std::string ACC = "WinWindow/Panel/AccumulationGroup/Panel/";

class DoubleTap : public GameFixture
{
public:
    using GameFixture::H;

    Engine::GameObject* Ui(const std::string& path) { return H().World().Find("Canvas/" + path); }

    bool Shown(const std::string& path)
    {
        const Engine::GameObject* object = Ui(path);
        return object && object->ActiveInHierarchy();
    }

    void TapOn(const std::string& path)
    {
        Engine::GameObject* object = Ui(path);
        ASSERT_NE(object, nullptr) << path;
        H().Tap(object->GetComponent<Engine::Graphic>()->ScreenRect().Center());
    }

    // A level won with `coins` collected, its window up after the usual delay.
    void Win(GameManager& game, int coins)
    {
        H().Tap({270, 300});
        H().StepSeconds(0.5f);
        game.CurrentCoinsCollected = coins;
        game.LevelCompleted(false, false, 0);
        H().StepSeconds(3.5f);
    }

    void Lose(GameManager& game)
    {
        H().Tap({270, 300});
        H().StepSeconds(0.5f);
        game.LevelCompleted(true, false, 1);
        H().StepSeconds(2.5f);
    }
};

struct Case
{
    const char* Name;
    std::string Button;
    // Brings the button up; the game starts under MoPub with a video ready.
    std::function<void(DoubleTap&, GameManager&)> Arrange;
    // The tap opens a video, watched to its end before the effect is looked at.
    bool Video = false;
    int Coins = 0; // credited once
};

} // namespace

TEST_F(DoubleTap, EveryResultWindowButtonActsOnceHoweverSoonItIsTappedAgain)
{
    const Case cases[] = {
        {"continue from the win window", "WinWindow/Panel/ContinueGroup/Panel/ContinueButton",
         [](DoubleTap& t, GameManager& g) {
             t.Win(g, 0);
         }},
        {"no thanks beside the multiply offer", "WinWindow/Panel/MultiplyGroup/Panel/ContinueButton",
         [](DoubleTap& t, GameManager& g) { t.Win(g, 20); }, false, 20},
        {"the multiply offer", "WinWindow/Panel/MultiplyGroup/Panel/MultiplyButton",
         [](DoubleTap& t, GameManager& g) { t.Win(g, 20); }, true, 60},
        {"restart from the lose window", "LoseWindow/Panel/ContinueGroup/Panel/RestartButton",
         [](DoubleTap& t, GameManager& g) {
             t.Lose(g);
         }},
        {"the revive offer", "LoseWindow/Panel/ReviveGroup/Panel/ReviveButton",
         [](DoubleTap& t, GameManager& g) {
             t.H().Tap({270, 300});
             t.H().StepSeconds(0.5f);
             g.CurrentPlayerController->ActivateCheckpoint(0.2f, false);
             g.LevelCompleted(true, false, 1);
             t.H().StepSeconds(2.5f);
         },
         true},
        {"the accumulation bar's continue", ACC + "Progress/ContinueButton",
         [](DoubleTap& t, GameManager& g) {
             g.WinAdsMechanic = WinAdsMechanicType::Accumulation;
             t.Win(g, 5);
             t.H().StepSeconds(2.5f);
         },
         false, 5},
        {"giving up the accumulated skin", ACC + "Prize/Card/RefuseButton",
         [](DoubleTap& t, GameManager& g) {
             t.H().Prefs().SetInt("accprogress", 95);
             g.CurrentAccumulationProgress = 95;
             g.WinAdsMechanic = WinAdsMechanicType::Accumulation;
             t.Win(g, 5);
             t.H().StepSeconds(2.5f);
             t.TapOn("WinWindow/Panel/ContinueGroup/Panel/ContinueButton");
             t.H().StepSeconds(0.6f);
         },
         false, 0},
    };

    const struct
    {
        const char* Name;
        float Gap; // seconds between the first tap's release and the second's press
    } gaps[] = {{"at once", 0.0f}, {"0.1 s later, in the window's fade", 0.1f}};

    for (const Case& c : cases)
    {
        for (const auto& gap : gaps)
        {
            SCOPED_TRACE(std::string(c.Name) + ", " + gap.Name);
            TearDown();
            SetUp();
            WriteStore([](Engine::PreferencesStore& p) { p.DeleteAll(); });
            TestLevels::Put("Test93_meadow", END_LEVEL);
            TestLevels::Put("Test94_meadow", END_LEVEL);
            GameManager& game = StartMainScene({"Test93_meadow", "Test94_meadow"});
            // Every open transition counts towards an interstitial that never comes: the count is the transitions.
            BrindlemossAdsManager::InterstitialSetup(0, 0);
            game.InterstitialsFrequencyInLevels = 1000;
            ASSERT_TRUE(H().StepUntil([] { return MopubAdsManager::Instance()->RewardedReady; }, 3.0f));
            c.Arrange(*this, game);
            ASSERT_TRUE(Shown(c.Button)) << "the button is up";
            const int coins = game.CoinsCount;
            const int transitions = game.InterstitialCounter;
            const Engine::Handle<Engine::GameObject> before = game.CurrentLevelGO;
            // The service records go on from case to case in the same file.
            const int videos = AdsSupport::CountRecords("\"event\":\"shown\",\"kind\":\"rewarded\"");

            TapOn(c.Button);
            if (gap.Gap > 0.0f)
            {
                H().StepSeconds(gap.Gap);
            }
            TapOn(c.Button);
            if (c.Video)
            {
                ASSERT_TRUE(AdsSupport::WatchRewardedToEnd(H()));
                EXPECT_EQ(AdsSupport::CountRecords("\"event\":\"shown\",\"kind\":\"rewarded\"") - videos, 1);
            }
            H().Step(2);
            const Engine::Handle<Engine::GameObject> built = game.CurrentLevelGO;
            H().StepSeconds(1.0f);

            EXPECT_FALSE(before) << "the next level was put in place";
            EXPECT_TRUE(built) << "and only once: the level built first is still the one in play";
            EXPECT_EQ(game.CurrentLevelGO, built);
            EXPECT_LE(game.InterstitialCounter - transitions, 1) << "the transition counts once";
            EXPECT_EQ(game.CoinsCount - coins, c.Coins);
            // The second tap, landing while the start screen fades in, is not the start press either.
            EXPECT_FALSE(game.LevelStarted) << "the level waits for its own tap";
            H().Tap({270, 300});
            H().Step(2);
            EXPECT_TRUE(game.LevelStarted) << "a tap once the screen is up starts it";
        }
    }
}
