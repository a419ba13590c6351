// The interstitial at a chapter's end comes in the middle of a level, while the steering finger is down: it must
// close through its button all the same, and the built-in player must play every chapter level to its end in
// every cohort that paces interstitials differently.
#include "AdsSupport.h"
#include "GameFixture.h"

#include "game/core/LevelBuilder.h"
#include "game/services/AutoPlayer.h"
#include "game/services/ads/MopubAdsManager.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Brindlemoss::Casual::SDK;
using Brindlemoss::Services::AutoPlayer;
using Brindlemoss::Services::BrindlemossAdsManager;
using Brindlemoss::Services::MopubAdsManager;

namespace
{

const char* const COHORTS[] = {"control", "v183ads30", "v183ads45"};

class ChapterInterstitial : public GameFixture
{
protected:
    // The level under test alone, in `cohort`, with the interstitial's time gate open and one due at every
    // chapter end the cohort counts; waits for the interstitial to load.
    GameManager& StartIn(const std::string& cohort, const std::string& level)
    {
        WriteStore([&](Engine::PreferencesStore& p) {
            p.DeleteAll();
            p.SetString("cohort", cohort);
        });
        GameManager& game = StartMainScene({level});
        BrindlemossAdsManager::InterstitialSetup(0, 0);
        game.InterstitialsFrequencyInLevels = 1;
        game.PassedGates = 1; // the cohort that shows one every second chapter shows it at the next
        EXPECT_TRUE(H().StepUntil([] { return MopubAdsManager::Instance()->InterstitialReady; }, 3.0f));
        return game;
    }

    int InterstitialsShown() { return AdsSupport::CountRecords(R"("event":"shown","kind":"interstitial")"); }
};

// The catalogue's levels that hold a chapter end, found by that piece rather than by their numbers.
std::vector<std::string> ChapterLevels()
{
    std::vector<std::string> found;
    Engine::Runtime world;
    if (!world.LoadSceneNow("main_scene_182_easy") || !LevelsManager::Instance())
    {
        return found;
    }
    for (const std::string& name : LevelsManager::Instance()->Levels)
    {
        std::string error;
        const auto text = Engine::Resources::LoadText("levels/" + name + ".json");
        const auto level = text ? ParseLevelFile(*text, name, error) : std::nullopt;
        if (level && std::any_of(level->Pieces.begin(), level->Pieces.end(),
                                 [](const LevelPiece& piece) { return piece.Type == "chapter"; }))
        {
            found.push_back(name);
        }
    }
    return found;
}

} // namespace

TEST_F(ChapterInterstitial, ClosesThroughItsButtonWhileTheSteeringFingerIsHeld)
{
    TestLevels::Put("Test79_meadow", R"({"preset": "Default", "target": 5, "length": 70, "pieces": [
        {"type": "cubes", "z": 4, "rows": 3, "columns": 3}, {"type": "chapter", "z": 14},
        {"type": "cubes", "z": 40, "rows": 3, "columns": 3}]})");
    GameManager& game = StartIn("v183ads30", "Test79_meadow");
    // The finger that starts the level stays down, steering a little from side to side.
    const Engine::Vec2 centre{270.0f, 300.0f};
    H().TouchDown(centre, 0);
    H().Step();
    float x = 0.0f;
    ASSERT_TRUE(H().StepUntil(
        [&] {
            x = x > 0.0f ? -8.0f : 8.0f;
            H().TouchMove(centre + Engine::Vec2(x, 0.0f), 0);
            return Sdk::AdMediation::FullScreenAdOnScreen() == Sdk::AdFormat::Interstitial;
        },
        20.0f))
        << "the chapter's end brings the interstitial";
    EXPECT_TRUE(game.Gui->LevelPaused);
    Engine::GameObject* close = nullptr;
    ASSERT_TRUE(H().StepUntil(
        [&] {
            close = AdsSupport::AdWidget(H(), Sdk::AdMediation::INTERSTITIAL_NAME,
                                         Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME);
            return close && close->ActiveInHierarchy();
        },
        10.0f));
    // A second finger taps the close button; the first is still down.
    const Engine::Vec2 onClose = close->GetComponent<Engine::Graphic>()->ScreenRect().Center();
    H().TouchDown(onClose, 1);
    H().Step();
    H().TouchUp(onClose, 1);
    H().Step(3);
    EXPECT_FALSE(Sdk::AdMediation::FullScreenAdOnScreen().has_value()) << "closed with a finger held elsewhere";
    EXPECT_EQ(InterstitialsShown(), 1);
    // The held finger lifts and taps to go on.
    H().TouchUp(centre, 0);
    H().Step(2);
    H().Tap(centre);
    H().Step(3);
    EXPECT_FALSE(game.Gui->LevelPaused);
}

TEST_F(ChapterInterstitial, TheBuiltInPlayerPlaysEveryChapterLevelToItsEndInEveryCohort)
{
    const std::vector<std::string> levels = ChapterLevels();
    ASSERT_FALSE(levels.empty()) << "the catalogue has levels with a chapter end";
    for (const char* cohort : COHORTS)
    {
        for (const std::string& level : levels)
        {
            SCOPED_TRACE(std::string(cohort) + ", " + level);
            TearDown();
            SetUp();
            GameManager& game = StartIn(cohort, level);
            const int shownBefore = InterstitialsShown();
            auto* player = H().World().CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
            player->LevelsToPlay = 1;
            player->Seed = 1;
            bool finished = false;
            player->OnFinished = [&] {
                finished = true;
            };
            bool midLevel = false;
            ASSERT_TRUE(H().StepUntil(
                [&] {
                    midLevel = midLevel || (game.LevelStarted &&
                                            Sdk::AdMediation::FullScreenAdOnScreen() == Sdk::AdFormat::Interstitial);
                    return finished;
                },
                240.0f))
                << "the level's line comes";
            EXPECT_EQ(player->LevelsPlayed(), 1);
            // Only the two ads cohorts show one at a chapter's end.
            EXPECT_EQ(midLevel, std::string(cohort) != "control");
            EXPECT_GE(InterstitialsShown() - shownBefore, midLevel ? 1 : 0);
            EXPECT_FALSE(Sdk::AdMediation::FullScreenAdOnScreen().has_value());
            (void)game;
        }
    }
}
