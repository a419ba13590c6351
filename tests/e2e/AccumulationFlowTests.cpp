// The win window's accumulation screen in the real main scene: the bar fills towards a skin after every win;
// at 100 % the prize is offered for a video or given up, and either way the progress starts again.
#include "GameFixture.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "game/meta/SkinsController.h"
#include "game/services/AutoPlayer.h"
#include "game/services/ads/MopubAdsManager.h"
#include "AdsSupport.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

constexpr const char* END_LEVEL = R"({"target": 3, "length": 30,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}]})";
// Ends in a slash so that widget names can be added to it; Ui puts the Canvas in front.
const std::string ACC = "WinWindow/Panel/AccumulationGroup/Panel/";

// Brings the game to the win window with a chosen stored progress, then lets the tests press its
// buttons by path and compare the widgets, the game's fields and the stored values.
class AccumulationFlow : public GameFixture
{
protected:
    // Forces the win by calling LevelCompleted instead of collecting the target, so the outcome
    // does not depend on play. The second level is there to show whether the game has moved on. On
    // return the win window has had 3.3 seconds to open.
    GameManager& WinALevel(int storedProgress, AdsProvider provider = AdsProvider::NoAds)
    {
        TestLevels::Put("Test90_meadow", END_LEVEL);
        TestLevels::Put("Test91_meadow", END_LEVEL);
        Open();
        // Set before the main scene starts, so that the run begins from this progress.
        H().Prefs().SetInt("accprogress", storedProgress);
        GameManager& game = StartMainScene({"Test90_meadow", "Test91_meadow"});
        game.WinAdsMechanic = WinAdsMechanicType::Accumulation;
        game.CurrentAdsProvider = provider;
        if (provider == AdsProvider::MoPub)
        {
            // Time for the ad provider ahead of the win; without ads there is nothing to wait for.
            H().StepSeconds(3.0f);
        }
        H().Tap({270, 300});
        // A known number of coins, which the tests look for in CoinsCount once the run is
        // credited.
        game.CurrentCoinsCollected = 12;
        game.LevelCompleted(false, false, 0);
        H().StepSeconds(3.3f);
        return game;
    }

    // The object has to exist, as the result of Find is dereferenced directly.
    Engine::GameObject& Ui(const std::string& path) { return *H().World().Find("Canvas/" + path); }

    std::string_view GroupState()
    {
        return Ui("WinWindow/Panel/AccumulationGroup").GetComponent<Engine::Animator>()->CurrentStateName(0);
    }

    Engine::Button& Unlock() { return *Ui(ACC + "Progress/ContinueButton").GetComponent<Engine::Button>(); }

    void TapOn(const std::string& path)
    {
        // Goes through a real tap at the widget's centre rather than calling its handler, so
        // whatever covers the button would matter too. The steps after it let the press take
        // effect.
        H().Tap(Engine::LayoutOf(Ui(path)).Screen().Center());
        H().Step(3);
    }
};

} // namespace

TEST_F(AccumulationFlow, BelowAHundredTheBarFillsAndItsButtonGoesOnToTheNextLevel)
{
    GameManager& game = WinALevel(20);
    EXPECT_EQ(GroupState(), "ShowProgress");
    const int progress = H().Prefs().GetInt("accprogress");
    // From 20, the accepted range of 27 to 37 means a gain of 7 to 17 for a win.
    EXPECT_GE(progress, 27) << "stored before the bar shows it";
    EXPECT_LE(progress, 37);
    EXPECT_EQ(game.CurrentAccumulationProgress, progress);
    const std::string icon = Ui(ACC + "SkinIcon").GetComponent<Engine::Image>()->Sprite;
    EXPECT_EQ(icon, "icons/skin_" + std::to_string(game.Gui->skinForAccumulation));
    EXPECT_GE(game.Gui->skinForAccumulation, 40);
    EXPECT_FALSE(Unlock().Interactable) << "not before the bar starts";
    H().StepSeconds(2.5f);
    EXPECT_TRUE(Unlock().Interactable);
    // The label has to end on the stored number, which was already final before the bar moved.
    EXPECT_EQ(Ui(ACC + "Progress/PrizeProgress/Bar/Percents").GetComponent<Engine::Text>()->GetText(),
              std::to_string(progress) + "%");
    TapOn(ACC + "Progress/ContinueButton");
    H().StepSeconds(0.5f);
    EXPECT_EQ(game.CoinsCount, 12) << "the run is credited";
    EXPECT_EQ(game.CurrentLevelGO->Name(), "Test91_meadow");
    EXPECT_TRUE(game.Gui->ReadyToStart);
    // Going on to the next level leaves the progress alone; it starts again only after a prize.
    EXPECT_EQ(H().Prefs().GetInt("accprogress"), progress);
}

TEST_F(AccumulationFlow, AtAHundredContinueOpensThePrizeAndGivingItUpResetsAndStores)
{
    GameManager& game = WinALevel(95);
    // A win adds at least 7, and 95 + 7 would be 102, so this also checks that the progress stops
    // at 100.
    EXPECT_EQ(H().Prefs().GetInt("accprogress"), 100);
    H().StepSeconds(2.5f);
    EXPECT_TRUE(game.Gui->AccumulationGoalReady);
    EXPECT_FALSE(Ui(ACC + "Progress/ContinueButton").ActiveSelf()) << "the bar's button gives way to continue";
    TapOn("WinWindow/Panel/ContinueGroup/Panel/ContinueButton");
    H().StepSeconds(0.5f);
    EXPECT_EQ(GroupState(), "ShowPrize");
    EXPECT_EQ(game.CoinsCount, 12) << "credited before the prize";
    // The order matters here: continue credits the coins and opens the prize, and only the answer
    // to the prize brings the next level.
    EXPECT_EQ(game.CurrentLevelGO->Name(), "Test90_meadow") << "the level waits for the prize";
    EXPECT_TRUE(Ui(ACC + "Prize/Card/ClaimButton").ActiveInHierarchy());

    TapOn(ACC + "Prize/Card/RefuseButton");
    H().StepSeconds(0.5f);
    EXPECT_EQ(game.CurrentAccumulationProgress, 0);
    EXPECT_EQ(H().Prefs().GetInt("accprogress"), 0);
    EXPECT_FALSE(game.Gui->AccumulationGoalReady);
    // Skin 10 is the one the game starts with, so a list of just that skin means the refusal
    // granted nothing.
    EXPECT_EQ(game.UnlockedSkins, std::vector<int>{10}) << "nothing unlocked";
    EXPECT_EQ(game.CurrentLevelGO->Name(), "Test91_meadow");
    EXPECT_TRUE(game.Gui->ReadyToStart);
}

TEST_F(AccumulationFlow, ClaimingThePrizeAfterItsVideoUnlocksAndWearsTheSkin)
{
    // The prize is claimed by watching a video, so this test needs a provider, unlike the two
    // above.
    GameManager& game = WinALevel(95, AdsProvider::MoPub);
    H().StepSeconds(2.5f);
    TapOn("WinWindow/Panel/ContinueGroup/Panel/ContinueButton");
    H().StepSeconds(0.5f);
    // Kept from before the claim, so that the later checks are about the skin that was on offer.
    const int skin = game.Gui->skinForAccumulation;
    ASSERT_GE(skin, 40);
    EXPECT_EQ(Ui(ACC + "SkinIcon").GetComponent<Engine::Image>()->Sprite, "icons/skin_" + std::to_string(skin));
    TapOn(ACC + "Prize/Card/ClaimButton");
    // TapOn has already stepped the world, so a skin granted by the press itself would show up
    // here.
    EXPECT_FALSE(game.IsSkinUnlocked(skin)) << "nothing is granted while the video plays";
    ASSERT_TRUE(AdsSupport::WatchRewardedToEnd(H())) << "the video plays to its end and is closed";
    H().StepSeconds(0.5f);
    EXPECT_TRUE(game.IsSkinUnlocked(skin));
    EXPECT_EQ(game.CurrentSkin, skin);
    EXPECT_EQ(H().Prefs().GetInt("cskin"), skin);
    EXPECT_EQ(H().Prefs().GetInt("accprogress"), 0);
    EXPECT_EQ(game.CurrentLevelGO->Name(), "Test91_meadow");
    bool reported = false;
    for (const auto& line : AnalyticsLines())
    {
        // One matching line anywhere in the record is enough; the or keeps an earlier match.
        reported = reported || line.find(R"("currency":"Rewarded","amount":1.0,"item_type":"skin","item_id":"skin")") !=
                                   std::string::npos;
    }
    EXPECT_TRUE(reported);
}

TEST_F(AccumulationFlow, TheBuiltInPlayerPlaysOnThroughTheBarAndItsPrize)
{
    TestLevels::Put("Test92_meadow", END_LEVEL);
    Open();
    H().Prefs().SetInt("accprogress", 95);
    // One level for three runs, so the player has to get through the win window and back into play
    // each time.
    GameManager& game = StartMainScene({"Test92_meadow"});
    game.WinAdsMechanic = WinAdsMechanicType::Accumulation;
    auto* player = H().World().CreateObject("AutoPlayer")->AddComponent<Brindlemoss::Services::AutoPlayer>();
    player->LevelsToPlay = 3;
    int won = 0;
    bool finished = false;
    player->OnLevel = [&](const Brindlemoss::Services::AutoPlayer::LevelResult& result) {
        won += result.Won ? 1 : 0;
    };
    player->OnFinished = [&] {
        finished = true;
    };
    ASSERT_TRUE(H().StepUntil([&] { return finished; }, 200.0f));
    // The limit below needs a win to count from. Starting at 95, the first win fills the bar and
    // the refusal empties it; after three wins, two gains of at most 17 can leave no more than 34,
    // and after a single win the progress must be 0.
    ASSERT_GE(won, 1);
    // The first win filled the bar to 100 and the prize was given up: what is stored now is the later wins' gain.
    EXPECT_LE(H().Prefs().GetInt("accprogress"), 17 * (won - 1));
    // The built-in player refuses the prize, so only the starting skin is unlocked.
    EXPECT_EQ(game.UnlockedSkins, std::vector<int>{10});
}
