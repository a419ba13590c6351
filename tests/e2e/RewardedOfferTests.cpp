/*
 * Plays the game headless through its main scene and checks that a rewarded video pays when it has
 * been watched to its end, and not otherwise. An offer is a row saying how to bring up its video
 * and how to read what it has paid; the first test runs each row against several watching times
 * and compares readings taken before and after. The other tests cover the edges: no video ready, a
 * revived level resuming at its checkpoint, and a multiply with nothing to multiply. A test that
 * needs a loaded video starts through StartWithVideo, which waits for it.
 */
#include "AdsSupport.h"
#include "GameFixture.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include "game/services/ads/MopubAdsManager.h"

#include <functional>

using namespace Brindlemoss::Casual::SDK;
using Brindlemoss::Services::MopubAdsManager;

namespace
{

// Ten cubes in the ball's way, a checkpoint, then a wall across the track that ends the run.
constexpr const char* CHECKPOINT_LEVEL = R"({"target": 40, "length": 40, "speed": 7,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5},
               {"type": "checkpoint", "z": 14},
               {"type": "wall", "z": 24, "x": 0, "width": 2.5}]})";
// There is no wall here, so a test that starts a run on this level ends it by calling
// LevelCompleted itself.
constexpr const char* PLAIN_LEVEL = R"({"target": 3, "length": 30,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}]})";
constexpr const char* BONUS_LEVEL =
    R"({"target": 1, "bonus": true, "preset": "Preset_7", "pieces": [{"type": "cubes", "z": 5}]})";

class RewardedOffers : public GameFixture
{
public:
    // The offers' steps below drive the fixture from outside its members.
    using GameFixture::H;

    // Shown and TapButton dereference the result at once, so a path given to them must name an
    // object that exists, hidden or not.
    Engine::GameObject* Ui(const std::string& path) { return H().World().Find("Canvas/" + path); }

    bool Shown(const std::string& window) { return Ui(window + "/Panel")->ActiveInHierarchy(); }

    void TapButton(const std::string& path)
    {
        auto* graphic = Ui(path)->GetComponent<Engine::Graphic>();
        ASSERT_NE(graphic, nullptr);
        H().Tap(graphic->ScreenRect().Center());
    }

    // Counts over the whole analytics record, which goes on across restarts of the fixture, so
    // callers subtract the count taken before the offer was opened.
    int Reports(const std::string& placement)
    {
        int count = 0;
        for (const auto& line : AnalyticsLines())
        {
            // The key and both quotes are part of the search, so "coins" matches
            // "item_type":"coins" but not "item_type":"add_coins".
            const std::string resource = R"("currency":"Rewarded","amount":1.0,"item_type":")" + placement + "\"";
            count += line.find(resource) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // The main scene with advertisements, once the first video has loaded.
    GameManager& StartWithVideo(const std::vector<std::string>& levels)
    {
        GameManager& game = StartMainScene(levels);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(game.CurrentAdsProvider, AdsProvider::MoPub) << "the main scene runs advertisements";
        EXPECT_TRUE(H().StepUntil([] { return MopubAdsManager::Instance()->RewardedReady; }, 3.0f));
        return game;
    }

    // Plays the checkpoint level into its wall and waits for the lose window's offer.
    void LoseAfterTheCheckpoint(GameManager& game)
    {
        // The tap starts the run and nothing steers after it, so the ball takes the cubes and the
        // checkpoint on its way to the wall. A failed assertion leaves this helper alone; the
        // caller carries on with its next step.
        H().Tap({270, 300});
        ASSERT_TRUE(H().StepUntil([&] { return game.GameOver && game.LastCompletionFailed; }, 10.0f));
        ASSERT_TRUE(H().StepUntil([&] { return Shown("LoseWindow/Panel/ReviveGroup"); }, 3.0f));
    }
};

// One rewarded offer: how to bring up its video, and how much of its reward has been paid.
struct Offer
{
    const char* Name;
    const char* Placement;
    std::vector<std::string> Levels;
    std::function<void(RewardedOffers&, GameManager&)> Open;
    // A running reading rather than the payment itself: the test subtracts the value read before
    // Open was called.
    std::function<int(GameManager&)> Paid;
    bool DailyDue = false; // the store leaves today's daily reward unclaimed
};

} // namespace

TEST_F(RewardedOffers, EachOfferPaysOnceForAFinishedVideoHoweverLateItIsClosedAndNothingForOneClosedEarly)
{
    const std::vector<Offer> offers = {
        {"free coins",
         "coins",
         {"Test80_meadow"},
         [](RewardedOffers& t, GameManager&) { t.TapButton("MainScreen/Panel/FreeCoinsButton"); },
         [](GameManager& g) {
             return g.CoinsCount;
         }},
        {"multiplied coins",
         "add_coins",
         {"Test81_b", "Test80_meadow"},
         [](RewardedOffers& t, GameManager& g) {
             t.H().Tap({270, 300});
             // A multiply needs something to multiply, since with nothing collected the win window
             // makes no such offer. The amount goes in after the tap that starts the run and
             // before the level is completed.
             g.CurrentCoinsCollected = 40;
             g.LevelCompleted(false, false, 0);
             ASSERT_TRUE(t.H().StepUntil([&] { return t.Shown("WinWindow/Panel/MultiplyGroup"); }, 5.0f));
             t.TapButton("WinWindow/Panel/MultiplyGroup/Panel/MultiplyButton");
         },
         [](GameManager& g) {
             return g.CoinsCount;
         }},
        {"revive",
         "skip_or_revive",
         {"Test82_meadow"},
         [](RewardedOffers& t, GameManager& g) {
             t.LoseAfterTheCheckpoint(g);
             t.TapButton("LoseWindow/Panel/ReviveGroup/Panel/ReviveButton");
         },
         [](GameManager& g) {
             // A revive adds no coins, so its reward is read as a state: a level paused and
             // waiting counts as 1. The reading has to be 0 beforehand for the difference to come
             // out positive.
             return g.Gui->LevelPaused ? 1 : 0;
         }},
        {"skip",
         "skip_or_revive",
         {"Test82_meadow", "Test80_meadow"},
         [](RewardedOffers& t, GameManager& g) {
             // Has to be set before the run is lost. The same button and placement as the revive
             // then pay by moving on a level, which is why this row lists a second one.
             g.LoseAdsMechanic = LoseAdsMechanicType::Skip;
             t.LoseAfterTheCheckpoint(g);
             t.TapButton("LoseWindow/Panel/ReviveGroup/Panel/ReviveButton");
         },
         [](GameManager& g) {
             // The level number is the payment: moving from level 1 to level 2 takes the reading
             // from 0 to 1, a difference of 1.
             return g.CurrentLevel - 1;
         }},
        {"keys",
         "keys",
         {"Test80_meadow"},
         [](RewardedOffers&, GameManager& g) { g.ShowKeysRewarded(); },
         [](GameManager& g) {
             return g.AdsKeysCount;
         }},
        {"daily x3",
         "add_coins",
         {"Test80_meadow"},
         [](RewardedOffers& t, GameManager&) { t.TapButton("Dailies/Panel/Card/ButtonsGroup/ClaimX3Button"); },
         [](GameManager& g) { return g.CoinsCount; },
         true},
    };

    const struct
    {
        const char* Name;
        // The video lasts fifteen seconds, as 27 less the 12 in the case's name shows, or 75 less
        // 60. So 14 stops short of the end and 15.2 just passes it.
        float WatchSeconds;
        bool Paid;
    } watches[] = {{"closed early", 14.0f, false},
                   {"closed at its end", 15.2f, true},
                   {"closed 12 s after its end", 27.0f, true},
                   {"closed 60 s after its end", 75.0f, true}};

    for (const Offer& offer : offers)
    {
        for (const auto& watch : watches)
        {
            SCOPED_TRACE(std::string(offer.Name) + ", " + watch.Name);
            // The test framework sets the fixture up once for the whole test, so each pairing of
            // offer and watching time restarts it by hand. TearDown comes first because a fixture
            // is already up, even on the first pass.
            TearDown();
            SetUp();
            // Each case on a fresh store; the service records go on in the same files.
            WriteStore([](Engine::PreferencesStore& p) { p.DeleteAll(); });
            TestLevels::Put("Test80_meadow", PLAIN_LEVEL);
            TestLevels::Put("Test81_b", BONUS_LEVEL);
            TestLevels::Put("Test82_meadow", CHECKPOINT_LEVEL);
            DailyRewardDue = offer.DailyDue;
            GameManager& game = StartWithVideo(offer.Levels);
            // Read before Open, so coins credited on the way to the video, for instance by the win
            // itself, would show up as paid too early in the check made while it plays.
            const int before = offer.Paid(game);
            const int reportsBefore = Reports(offer.Placement);
            const int rewardedBefore = AdsSupport::CountRecords("\"event\":\"rewarded\"");
            offer.Open(*this, game);
            H().Step(2);
            // An assertion that fails inside Open returns from the lambda alone, so this one stops
            // the test when the video did not come up.
            ASSERT_EQ(Sdk::AdMediation::FullScreenAdOnScreen(), Sdk::AdFormat::Rewarded) << "the video plays";
            EXPECT_EQ(offer.Paid(game), before) << "nothing is paid while it plays";
            ASSERT_TRUE(AdsSupport::CloseRewardedAfter(H(), watch.WatchSeconds));
            H().StepSeconds(3.0f);
            const int paid = offer.Paid(game) - before;
            // The analytics report and the mediation record must both appear once or not at all,
            // so a reward reported twice fails even if the sum looks right.
            EXPECT_EQ(Reports(offer.Placement) - reportsBefore, watch.Paid ? 1 : 0);
            EXPECT_EQ(AdsSupport::CountRecords("\"event\":\"rewarded\"") - rewardedBefore, watch.Paid ? 1 : 0);
            if (watch.Paid)
            {
                // Rewards range from a sum of coins to a single revive, so the size is left open
                // and any gain will do.
                EXPECT_GT(paid, 0);
            }
            else
            {
                EXPECT_EQ(paid, 0);
            }
            // A second look changes nothing: each video pays at most once.
            H().StepSeconds(20.0f);
            EXPECT_EQ(offer.Paid(game) - before, paid);
        }
    }
}

TEST_F(RewardedOffers, WithoutAReadyVideoNoOfferIsMadeAndNothingIsPaid)
{
    // Makes the video loads fail, and is written before the scene starts. StartMainScene is called
    // directly because StartWithVideo would wait for a video that cannot arrive.
    std::ofstream(DataDir() / "sdk.json") << R"({"ads": {"failure_rate": 1.0}})";
    TestLevels::Put("Test81_b", BONUS_LEVEL);
    TestLevels::Put("Test82_meadow", CHECKPOINT_LEVEL);
    GameManager& game = StartMainScene({"Test82_meadow", "Test81_b"});
    H().StepSeconds(3.0f);
    TapButton("MainScreen/Panel/FreeCoinsButton");
    H().Step(3);
    EXPECT_EQ(Ui("NoVideoFreeCoins")->GetComponent<Engine::Animator>()->CurrentStateName(0), "NotEnoughShow");
    EXPECT_FALSE(Sdk::AdMediation::FullScreenAdOnScreen().has_value());

    H().Tap({270, 300});
    // LoseAfterTheCheckpoint does not fit here: it waits for the revive offer, which must stay
    // away in this test.
    ASSERT_TRUE(H().StepUntil([&] { return game.GameOver && game.LastCompletionFailed; }, 10.0f));
    // Rules out the other reason for a missing offer: the revive was earned, so what is lacking is
    // the video.
    ASSERT_TRUE(game.CurrentPlayerController->ReviveActive) << "the checkpoint was passed";
    ASSERT_TRUE(H().StepUntil([&] { return Shown("LoseWindow"); }, 3.0f));
    H().Step(5);
    EXPECT_FALSE(Shown("LoseWindow/Panel/ReviveGroup")) << "a revive that cannot be paid for is not offered";
    EXPECT_TRUE(Shown("LoseWindow/Panel/ContinueGroup"));
    EXPECT_EQ(game.CoinsCount, 0);
    EXPECT_EQ(AdsSupport::CountRecords("\"event\":\"shown\",\"kind\":\"rewarded\""), 0);
}

TEST_F(RewardedOffers, ARevivedLevelResumesPausedAtItsCheckpointWithTheSavedCubes)
{
    TestLevels::Put("Test82_meadow", CHECKPOINT_LEVEL);
    GameManager& game = StartWithVideo({"Test82_meadow"});
    // A handle turns false once its object is destroyed, which is how the check after the revive
    // can tell a rebuilt level from the old one put back.
    Engine::Handle<Engine::GameObject> firstCopy = game.CurrentLevelGO;
    LoseAfterTheCheckpoint(game);
    // This raw pointer is used again after the level is rebuilt, so the test relies on the player
    // outliving the level's copy.
    auto* player = game.CurrentPlayerController.Get();
    ASSERT_TRUE(player->ReviveActive);
    // Copied now, because the resumed run records its checkpoint again and may write to these
    // fields.
    const int saved = player->CubesSaved;
    const float point = player->RevivePointTime;
    EXPECT_GT(saved, 0) << "the ball carried cubes past the checkpoint";
    EXPECT_GT(point, 0.0f);

    TapButton("LoseWindow/Panel/ReviveGroup/Panel/ReviveButton");
    // Eight seconds outlast the five-second countdown, so an offer still on show proves that the
    // countdown was held.
    H().StepSeconds(8.0f);
    EXPECT_TRUE(Shown("LoseWindow/Panel/ReviveGroup")) << "the five-second countdown waits while the video plays";
    EXPECT_EQ(Ui("LoseWindow/Panel/Countdown")->GetComponent<Engine::Animator>()->CurrentStateName(0),
              "ReviveCountdown");
    // With the 8 seconds already stepped this makes 15.5, just past the video's fifteen, so the
    // reward is due.
    ASSERT_TRUE(AdsSupport::CloseRewardedAfter(H(), 7.5f));
    H().Step(3);
    EXPECT_FALSE(firstCopy) << "the level was built again";
    EXPECT_TRUE(game.Gui->LevelPaused) << "it waits for the tap to continue";
    EXPECT_FALSE(game.Gui->ReadyToStart) << "the main screen stays hidden";
    EXPECT_NEAR(game.CurrentLevelController->GetAnimatorNormalizedTime(), point, 1e-4f);
    EXPECT_EQ(player->GetCollectiblesCount(), saved);
    EXPECT_EQ(player->GetRealCollectiblesCount(), 0) << "the saved cubes come back as a preset count";
    EXPECT_TRUE(H().StepUntil([&] { return player->ReviveActive; }, 0.2f))
        << "resumed inside the checkpoint, which records the point again";
    EXPECT_NEAR(player->RevivePointTime, point, 1e-4f) << "unshifted: another revive comes back to the same place";

    H().StepSeconds(1.0f); // the lose window fades out
    H().Tap({270, 300});
    H().Step(5);
    EXPECT_TRUE(game.LevelStarted) << "the tap to continue starts the revived run";
}

TEST_F(RewardedOffers, AMultiplyThatWouldAddNothingIsNotOffered)
{
    TestLevels::Put("Test80_meadow", PLAIN_LEVEL);
    TestLevels::Put("Test83_meadow", PLAIN_LEVEL);
    GameManager& game = StartWithVideo({"Test80_meadow", "Test83_meadow"});
    H().Tap({270, 300});
    game.CurrentCoinsCollected = 0; // no coins and no gambling reward: three times nothing is nothing
    game.LevelCompleted(false, false, 0);
    ASSERT_TRUE(H().StepUntil([&] { return Shown("WinWindow"); }, 5.0f));
    H().Step(5);
    EXPECT_FALSE(Shown("WinWindow/Panel/MultiplyGroup"));
    EXPECT_TRUE(Shown("WinWindow/Panel/ContinueGroup"));
    // Also shows that a video was at hand, so the multiply was held back for having nothing to add
    // and not for want of one.
    EXPECT_TRUE(MopubAdsManager::Instance()->RewardedReady) << "the video stays for an offer that pays";
}
