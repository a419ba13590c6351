// Advertisements run only under the provider that drives the ad network; under NoAds nothing of any kind is asked
// for or shown, wherever the game would otherwise offer or show one.
#include "AdsSupport.h"
#include "GameFixture.h"

#include "engine/ui/Graphic.h"

#include "game/services/ads/MopubAdsManager.h"

#include <filesystem>
#include <string>

using namespace Brindlemoss::Casual::SDK;
using Brindlemoss::Services::BrindlemossAdsManager;
using Brindlemoss::Services::MopubAdsManager;

namespace
{

// Two rows of five give ten cubes against a target of 40, so the target is out of reach and the
// run can end in the loss that the NoAds test waits for.
constexpr const char* CHECKPOINT_LEVEL = R"({"target": 40, "length": 40, "speed": 7,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5},
               {"type": "checkpoint", "z": 14},
               {"type": "wall", "z": 24, "x": 0, "width": 2.5}]})";
constexpr const char* PLAIN_LEVEL = R"({"target": 3, "length": 30,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}]})";

// Starts the main scene under a chosen provider and works its windows through taps on the canvas.
// Both tests put their levels into TestLevels before they call StartUnder with the names.
class AdsProviders : public GameFixture
{
protected:
    // The main scene under `provider`, set before anything in it starts, as the scene file would.
    GameManager& StartUnder(AdsProvider provider, const std::vector<std::string>& levels)
    {
        Open();
        EXPECT_TRUE(H().LoadScene("main_scene_182_easy"));
        LevelsManager::Instance()->Levels = levels;
        GameManager* game = GameManager::Instance();
        game->CurrentAdsProvider = provider;
        H().Step();
        return *game;
    }

    void Tap(const std::string& path)
    {
        // The path is relative to Canvas. A missing object ends only this helper, as a fatal
        // assertion does in a void function: the test is marked failed but runs on.
        Engine::GameObject* object = H().World().Find("Canvas/" + path);
        ASSERT_NE(object, nullptr) << path;
        H().Tap(object->GetComponent<Engine::Graphic>()->ScreenRect().Center());
    }

    // The window's Panel must exist in the scene even while hidden, because the result of Find is
    // used directly.
    bool Shown(const std::string& window)
    {
        return H().World().Find("Canvas/" + window + "/Panel")->ActiveInHierarchy();
    }
};

} // namespace

TEST_F(AdsProviders, NoAdsAsksForAndShowsNothingOfAnyKind)
{
    TestLevels::Put("Test84_meadow", CHECKPOINT_LEVEL);
    TestLevels::Put("Test85_meadow", PLAIN_LEVEL);
    GameManager& game = StartUnder(AdsProvider::NoAds, {"Test84_meadow", "Test85_meadow"});
    // With these zeros and a frequency of 1, every request shows an interstitial under MoPub, so
    // none appearing here is down to the provider.
    BrindlemossAdsManager::InterstitialSetup(0, 0);
    game.InterstitialsFrequencyInLevels = 1;
    // Longer than the three seconds in which the MoPub test below sees all its requests, so a
    // request made at start would be on record by now.
    H().StepSeconds(5.0f);

    // Every place that would show one: the free coins, a lost level's offer and restart, a won level's continue
    // and the transitions that would bring an interstitial.
    Tap("MainScreen/Panel/FreeCoinsButton");
    H().Step(3);
    H().Tap({270, 300});
    ASSERT_TRUE(H().StepUntil([&] { return game.GameOver && game.LastCompletionFailed; }, 10.0f));
    // Waiting for the continue group first proves the window is up; otherwise the missing revive
    // group could just mean that nothing had opened yet.
    ASSERT_TRUE(H().StepUntil([&] { return Shown("LoseWindow/Panel/ContinueGroup"); }, 5.0f));
    EXPECT_FALSE(Shown("LoseWindow/Panel/ReviveGroup")) << "no revive can be paid for";
    H().StepSeconds(1.0f);
    Tap("LoseWindow/Panel/ContinueGroup/Panel/RestartButton");
    H().StepSeconds(2.0f);
    H().Tap({270, 300});
    H().StepSeconds(0.5f);
    // Ends the restarted level by a direct call, so the win window does not depend on how many
    // cubes were caught.
    game.LevelCompleted(false, false, 0);
    ASSERT_TRUE(H().StepUntil([&] { return Shown("WinWindow/Panel/ContinueGroup"); }, 5.0f));
    EXPECT_FALSE(Shown("WinWindow/Panel/MultiplyGroup"));
    H().StepSeconds(1.0f);
    Tap("WinWindow/Panel/ContinueGroup/Panel/ContinueButton");
    H().StepSeconds(2.0f);
    // Three more level changes, each followed by two seconds in which an interstitial would have
    // time to come up.
    for (int t = 0; t < 3; ++t)
    {
        game.NextLevel(false, false, false);
        H().StepSeconds(2.0f);
    }

    EXPECT_FALSE(Sdk::AdMediation::FullScreenAdOnScreen().has_value());
    EXPECT_FALSE(Sdk::AdMediation::BannerOnScreen());
    const MopubAdsManager* ads = MopubAdsManager::Instance();
    EXPECT_FALSE(ads->InterstitialReady);
    EXPECT_FALSE(ads->RewardedReady);
    EXPECT_EQ(AdsSupport::CountRecords("\"event\":\"request\""), 0);
    EXPECT_EQ(AdsSupport::CountRecords("\"event\":\"shown\""), 0);
    // Stronger than the zero counts above, which a missing record also gives, since AdsRecord
    // returns no lines for a file it cannot open.
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "analytics" / "ads.jsonl")) << "the network was never started";
}

// The counterpart to the test above: it shows that the same start does leave requests in the
// record when the provider is MoPub, so the zero counts there mean something.
TEST_F(AdsProviders, UnderMoPubTheThreeKindsAreAskedForAtStart)
{
    TestLevels::Put("Test85_meadow", PLAIN_LEVEL);
    StartUnder(AdsProvider::MoPub, {"Test85_meadow"});
    H().StepSeconds(3.0f);
    for (const char* kind : {"interstitial", "rewarded", "banner"})
    {
        SCOPED_TRACE(kind);
        // The search text runs across two neighbouring fields, for example
        // "event":"request","kind":"banner", so it relies on their order and on there being no
        // spaces. Exactly one is expected: a repeated request within the three seconds fails as
        // well.
        EXPECT_EQ(AdsSupport::CountRecords(std::string("\"event\":\"request\",\"kind\":\"") + kind + "\""), 1);
    }
    EXPECT_TRUE(Sdk::AdMediation::BannerOnScreen());
}
