#include "MechanicsFixture.h"

#include "game/mechanics/CatapultController.h"
#include "game/mechanics/CollectibleMagneticsComponent.h"
#include "game/mechanics/CopterController.h"
#include "game/services/AutoPlayer.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/ads/MopubAdsManager.h"

#include "sdk/ads/AdMediation.h"

using Brindlemoss::Casual::Ball::CatapultController;
using Brindlemoss::Casual::Ball::CollectibleMagneticsComponent;
using Brindlemoss::Casual::Ball::CopterController;
using Brindlemoss::Services::AutoPlayer;
using Brindlemoss::Services::BrindlemossAdsManager;
using Brindlemoss::Services::MopubAdsManager;

// The built-in player, through touches only, on a level with every mechanic of the track in turn.
TEST_F(MechanicsFixture, BuiltInPlayerMeetsEachMechanicAndWins)
{
    // The pieces stand in order of z, with cubes between the mechanics. The magnet is off to one
    // side at x -0.4, so the player has to steer for it.
    StartLevels({{"Test75_meadow", R"({"preset": "Default", "target": 30, "length": 110, "pieces": [
        {"type": "cubes", "z": 5, "rows": 3, "columns": 5},
        {"type": "chapter", "z": 12},
        {"type": "magnet", "z": 24, "x": -0.4},
        {"type": "cubes", "z": 28, "x": -0.6, "rows": 3, "columns": 3},
        {"type": "copter", "z": 36},
        {"type": "cubes", "z": 60, "rows": 4, "columns": 5},
        {"type": "catapult", "z": 70},
        {"type": "cubes", "z": 90, "x": 0.3, "rows": 4, "columns": 5}]})"}});
    auto* player = H().World().CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    player->LevelsToPlay = 1;
    std::vector<AutoPlayer::LevelResult> results;
    player->OnLevel = [&](const AutoPlayer::LevelResult& r) {
        results.push_back(r);
    };

    // Handles rather than plain pointers, because the level is destroyed during the run: a handle
    // then tests false and can be checked before each use.
    Engine::Handle<CollectibleMagneticsComponent> magnet(
        Game().CurrentLevelGO->GetComponentInChildren<CollectibleMagneticsComponent>());
    Engine::Handle<CopterController> copter(Game().CurrentLevelGO->GetComponentInChildren<CopterController>());
    Engine::Handle<CatapultController> catapult(Game().CurrentLevelGO->GetComponentInChildren<CatapultController>());
    // A component missing from the start would look just like one destroyed later, so this is
    // settled before the run.
    ASSERT_TRUE(magnet && copter && catapult);
    bool chapterEnded = false;
    bool magnetPulled = false;
    bool copterDropped = false;
    bool flew = false;
    bool inTheSky = false; // as last seen: the level (and its catapult) is gone once the result line comes
    ASSERT_TRUE(H().StepUntil(
        [&] {
            // The or-assignment keeps a state that was true for a single step, which a look after
            // the run would miss.
            chapterEnded |= Player().RemovingCubesActive;
            magnetPulled |= Player()._boosterMagneticsIsActive;
            copterDropped |= copter && copter->SpawnStarted;
            flew |= catapult && catapult->levelMovementActive;
            // Unlike the flags above, this follows the current state, since landing means it turns
            // false again. Once the catapult is gone, the last value seen stays.
            inTheSky = catapult ? static_cast<bool>(catapult->catapultLevel) : inTheSky;
            return !results.empty();
        },
        60.0f));
    EXPECT_TRUE(chapterEnded) << "the chapter end took the first cubes";
    EXPECT_TRUE(magnetPulled) << "the player went for the magnet";
    EXPECT_TRUE(copterDropped);
    EXPECT_TRUE(flew) << "thrown onto the sky track";
    EXPECT_FALSE(inTheSky) << "and landed";
    // Reading the first result is fine here: the assertion above ends the test if none came in
    // time.
    EXPECT_TRUE(results[0].Won) << results[0].Cubes << " of " << results[0].Target;
}

// Hopping cubes in the middle of the track behind their pads: the built-in player keeps off the pads and cuts in
// behind the last one, where a player who rolls straight on catches nothing.
TEST_F(MechanicsFixture, BuiltInPlayerGoesRoundHopPadsAndCatchesTheCubes)
{
    StartLevels({{"Test76_meadow", R"({"preset": "Default", "target": 5, "length": 40, "pieces": [
        {"type": "zone", "z": 6},
        {"type": "hopping", "z": 20, "rows": 3, "columns": 3, "pads": 2, "every": 6, "lead": 3, "width": 0.5}]})"}});
    auto* player = H().World().CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    // One level is enough, and the wait below ends with its result.
    player->LevelsToPlay = 1;
    std::vector<AutoPlayer::LevelResult> results;
    player->OnLevel = [&](const AutoPlayer::LevelResult& r) {
        results.push_back(r);
    };
    ASSERT_TRUE(H().StepUntil([&] { return !results.empty(); }, 30.0f));
    // Stricter than the win itself: three rows of three make nine cubes, the target is 5, and six
    // are asked for.
    EXPECT_GE(results[0].Cubes, 6) << "most of the nine";
    EXPECT_TRUE(results[0].Won);
}

// In a cohort that shows an interstitial at a chapter's end, the ad comes up over the level in play while the
// steering finger is down: the player lifts it, closes the ad through its button, and the level goes on.
TEST_F(MechanicsFixture, BuiltInPlayerClosesAChaptersInterstitialAndPlaysOn)
{
    StartLevels({{"Test77_meadow", R"({"preset": "Default", "target": 5, "length": 160, "pieces": [
        {"type": "cubes", "z": 5, "rows": 3, "columns": 3},
        {"type": "chapter", "z": 15},
        {"type": "cubes", "z": 60, "rows": 3, "columns": 3}]})"}});
    H().Prefs().SetString("cohort", "v183ads30");
    Game().CurrentAdsProvider = Brindlemoss::Casual::SDK::AdsProvider::MoPub;
    BrindlemossAdsManager::InterstitialSetup(0, 0);
    ASSERT_TRUE(H().StepUntil([] { return MopubAdsManager::Instance()->InterstitialReady; }, 5.0f));
    // Every request shows one, the chapter's end included.
    Game().InterstitialsFrequencyInLevels = 1;
    auto* player = H().World().CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    player->LevelsToPlay = 1;
    std::vector<AutoPlayer::LevelResult> results;
    player->OnLevel = [&](const AutoPlayer::LevelResult& r) {
        results.push_back(r);
    };
    bool adOverLevel = false;
    ASSERT_TRUE(H().StepUntil(
        [&] {
            // Before the level's result only the chapter's end asks for one.
            adOverLevel |= results.empty() && Game().Gui->LevelPaused &&
                           Sdk::AdMediation::FullScreenAdOnScreen() == Sdk::AdFormat::Interstitial;
            return !results.empty();
        },
        90.0f))
        << "the level never ended; an interstitial over it: " << adOverLevel;
    EXPECT_TRUE(adOverLevel) << "the chapter's end showed its interstitial over the level";
    EXPECT_TRUE(results[0].Won);
}
