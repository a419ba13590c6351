/*
 * Exercises two kinds of copter: one launched from the track, which stays with the player and
 * drops cubes, and one that comes at the end of a chapter to carry the ball's cubes away. The
 * tests start a level, tap to begin and step the game until a flag or an object's parent shows the
 * next stage. Chapter ends are mostly set off by calling ResetPlayerBetweenChapters directly, and
 * once by an event of the track itself. Their waits are added up from the game's own
 * CubesDestroyDelay fields, so they follow those settings when they change.
 */
#include "MechanicsFixture.h"

#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

#include "game/interface/GuiController.h"
#include "game/mechanics/CopterController.h"
#include "game/services/ads/BrindlemossAdsManager.h"

#include <map>
#include <set>

using Brindlemoss::Casual::Ball::CopterController;
using Brindlemoss::Services::BrindlemossAdsManager;

namespace
{

constexpr const char* COPTER_LEVEL = R"({"preset": "Default", "target": 5, "length": 70, "pieces": [
    {"type": "copter", "z": 6, "path": 1}]})";

class Copters : public MechanicsFixture
{
protected:
    // Looks through the roots of all loaded scenes and not just the current level, because a
    // launched copter's assembly has no parent and is no longer found under the level. Gives null
    // when there is no copter.
    CopterController* Copter()
    {
        std::vector<CopterController*> copters;
        for (const auto& scene : H().World().Scenes())
        {
            for (size_t i = 0; i < scene->RootCount(); ++i)
            {
                scene->Root(i).GetComponentsInChildren(copters);
            }
        }
        return copters.empty() ? nullptr : copters.front();
    }

    // The cubes lying free on the level's track that a copter dropped.
    int DroppedCubes()
    {
        // Counts direct children of the track only. A cube that the ball has collected is not
        // included, which is why the drop test adds the holder's count to this one.
        int count = 0;
        Engine::GameObject& track = *Game().CurrentLevelGO->Find("Track");
        for (size_t i = 0; i < track.ChildCount(); ++i)
        {
            count += track.Child(i).Name() == "DroppedCube" ? 1 : 0;
        }
        return count;
    }

    // Puts n cubes on the ball, as collecting them would.
    void CubesOnBall(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            Player().AttachCollectible(NewCube());
        }
    }
};

} // namespace

TEST_F(Copters, LaunchedCopterFollowsThePlayerAndDropsCubesAtTheLevelsPace)
{
    StartLevels({{"Test70_meadow", COPTER_LEVEL}});
    CopterController* copter = Copter();
    ASSERT_NE(copter, nullptr);
    // The parent is what leaves the level at launch and is destroyed at the end of the path, so it
    // is held by a handle that can be tested afterwards.
    Engine::Handle<Engine::GameObject> assembly(copter->GetGameObject().Parent());
    EXPECT_EQ(copter->parentForCubes.Get(), Game().CurrentLevelGO->Find("Track"));
    EXPECT_EQ(copter->PrebuiltCubesLeft(), CopterController::PREBUILT_CUBES) << "built with the level";
    TapToStart();
    ASSERT_TRUE(H().StepUntil([&] { return assembly->Parent() == nullptr; }, 3.0f)) << "launched by its trigger";
    EXPECT_EQ(copter->CopterAnimator->CurrentStateName(0), "CopterPathCenter") << "its fixed path";
    // The delay shrinks as the level speeds up, so the distance between dropped cubes along the
    // track stays about the same.
    EXPECT_FLOAT_EQ(copter->delayBetweenCubeSpawnsCorrected,
                    copter->DelayBetweenCubeSpawns / Game().GetSpeedMultiplier());
    const Engine::Vec3 launchedAt = assembly->GetTransform().Position();

    ASSERT_TRUE(H().StepUntil([&] { return copter->SpawnStarted; }, 2.0f));
    // A cube dropped earlier may be on the track or already on the ball, so both places are added
    // up. Picking one up moves it from one count to the other and leaves the sum as it was.
    const int before = DroppedCubes() + Holder().CurrentCollectible;
    const size_t prebuilt = copter->PrebuiltCubesLeft();
    H().StepSeconds(1.0f);
    const int dropped = DroppedCubes() + Holder().CurrentCollectible - before;
    EXPECT_EQ(prebuilt - copter->PrebuiltCubesLeft(), static_cast<size_t>(dropped)) << "each drop takes a ready cube";
    // About 1 / 0.083 a second at speed multiplier 1.2.
    EXPECT_NEAR(dropped, 1.0f / copter->delayBetweenCubeSpawnsCorrected, 2.0f);
    EXPECT_EQ(assembly->GetTransform().Position(), launchedAt) << "it stays with the player, not the track";
    // A dropped cube lands on the track ahead of the ball and rides it in.
    Engine::GameObject& track = *Game().CurrentLevelGO->Find("Track");
    Engine::GameObject* cube = nullptr;
    // The loop ends at the first dropped cube, because the condition stops it as soon as cube is
    // set.
    for (size_t i = 0; i < track.ChildCount() && !cube; ++i)
    {
        cube = track.Child(i).Name() == "DroppedCube" ? &track.Child(i) : nullptr;
    }
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->ActiveInHierarchy());
    EXPECT_EQ(cube->GetTransform().LossyScale(), Engine::Vec3(1.0f)) << "placed like a fresh copy";
    EXPECT_NEAR(cube->GetTransform().Position().y, 0.06f, 0.01f);
    EXPECT_GT(cube->GetTransform().Position().z, 0.0f);

    // The path's end stops dropping and takes the copter away; the ball has collected what it dropped.
    ASSERT_TRUE(H().StepUntil([&] { return !assembly; }, 4.0f));
    // The last cubes are still on the track when the copter goes, and the extra time lets them
    // reach the ball. The count below is a lower bound, since dropped covers one second of the
    // flight only.
    H().StepSeconds(1.5f);
    EXPECT_GE(Holder().CurrentCollectible, dropped) << "the centre path drops them in the ball's lane";
}

TEST_F(Copters, LevelEndWhileDroppingParksTheCopterWithTheLevel)
{
    StartLevels({{"Test70_meadow", COPTER_LEVEL}});
    CopterController* copter = Copter();
    Engine::Handle<Engine::GameObject> assembly(copter->GetGameObject().Parent());
    TapToStart();
    ASSERT_TRUE(H().StepUntil([&] { return copter->SpawnStarted; }, 4.0f));
    Game().LevelCompleted(true, false, 0);
    H().Step(2);
    EXPECT_FALSE(copter->SpawnStarted);
    // Back under the level, the copter shares the level's lifetime again instead of staying behind
    // in the scene.
    EXPECT_EQ(assembly->Parent(), Game().CurrentLevelGO.Get());
    const int dropped = DroppedCubes();
    // Half a second is about six drops at a delay of 0.083 seconds, so a copter that went on
    // dropping would show here.
    H().StepSeconds(0.5f);
    EXPECT_EQ(DroppedCubes(), dropped) << "no more drops";
}

TEST_F(Copters, RandomPathsSkipTheExcludedAndCountEachNameOnce)
{
    StartLevels({{"Test70_meadow", COPTER_LEVEL}});
    CopterController& copter = *Copter();
    copter.RandomPath = true;
    // Left is listed three times, Right once, and Zigzag is excluded below. That leaves two
    // candidates, in the order of the list.
    copter.PathesStateNames = {"CopterPathLeft", "CopterPathLeft", "CopterPathLeft", "CopterPathRight",
                               "CopterPathZigzag"};
    copter.PathesExcludedFromRandom = {"CopterPathZigzag"};
    EXPECT_EQ(copter.RandomCandidates(), (std::vector<std::string>{"CopterPathLeft", "CopterPathRight"}));
    // The fixed seed makes the 400 picks the same on each run.
    Engine::Random::InitState(7);
    std::map<std::string, int> picks;
    for (int i = 0; i < 400; ++i)
    {
        ++picks[copter.ChoosePath()];
    }
    EXPECT_EQ(picks.count("CopterPathZigzag"), 0u);
    EXPECT_EQ(picks.size(), 2u);
    // Two equal candidates get about 200 picks each. If the repeated name counted three times,
    // Right would get one pick in four, about 100, so 150 tells the two apart.
    EXPECT_GT(picks["CopterPathRight"], 150) << "a name listed three times is no likelier";

    // No candidate at all: nothing to pick, and a launch leaves the copter parked.
    copter.PathesExcludedFromRandom = {"CopterPathLeft", "CopterPathRight", "CopterPathZigzag"};
    EXPECT_EQ(copter.ChoosePath(), "");
    copter.LaunchCopter();
    EXPECT_NE(copter.GetGameObject().Parent()->Parent(), nullptr);
}

TEST_F(Copters, CopterWithoutAPathIsReportedAtLoadAndLeftOut)
{
    // The capture has to exist before the level is started, because the message is written while
    // the level loads.
    Engine::LogCapture log;
    StartLevels({{"Test70_meadow", R"({"preset": "Default", "target": 5, "length": 70, "pieces": [
        {"type": "cubes", "z": 4, "rows": 3, "columns": 3},
        {"type": "copter", "z": 6, "paths": ["CopterPathLeft"], "exclude": ["CopterPathLeft"]}]})"}});
    EXPECT_TRUE(log.Contains("levels/Test70_meadow.json: the copter at z 6")) << log.Joined();
    EXPECT_EQ(Copter(), nullptr);
    TapToStart();
    H().StepSeconds(2.0f);
    EXPECT_GT(Holder().CurrentCollectible, 0) << "the level plays on";
}

TEST_F(Copters, ChapterEndSendsTheCubesToTheRemovalCopterInGroups)
{
    StartLevels({{"Test70_meadow", R"({"preset": "Default", "target": 5, "length": 70, "pieces": []})"}});
    TapToStart();
    H().Step(2);
    CubesOnBall(25);
    ASSERT_EQ(Holder().GetGameObject().ChildCount(), 25u);
    Player().ResetPlayerBetweenChapters();
    // The 0.05 seconds take the check just past the delay: the copter is there, but no cube has
    // left yet.
    H().StepSeconds(Game().CubesDestroyDelayBeforeCopterSpawn + 0.05f);
    ASSERT_TRUE(Player().CurrentDestroyCopter) << "the removal copter came";
    EXPECT_EQ(Player().CurrentDestroyCopter->Parent(), &Root());
    EXPECT_FALSE(Player().RemovingCubesActive);

    // Groups of 10 every step past the interval: 10, 10, then the last 5, which stop the buzz.
    Game().CubesDestroyDelayBetweenGroupActivation = 0.03f;
    std::vector<size_t> left;
    bool buzzedWhileSending = false;
    // Samples the holder once a step while the removal is active. The limit of 80 steps ends the
    // loop even if the cubes never leave.
    for (int step = 0; step < 80 && (left.empty() || left.back() > 0); ++step)
    {
        H().Step();
        if (Player().RemovingCubesActive)
        {
            left.push_back(Holder().GetGameObject().ChildCount());
            // The buzz counts only while cubes remain, so one that is seen after the last group
            // cannot satisfy the check.
            buzzedWhileSending |=
                left.back() > 0 && Brindlemoss::Casual::SDK::VibrationController::Instance()->CopterVibroActive;
        }
    }
    // Steps without a departure repeat the last count. Removing neighbouring repeats leaves one
    // entry for each size: 25, then 15, 5 and 0.
    left.erase(std::unique(left.begin(), left.end()), left.end());
    EXPECT_EQ(left, (std::vector<size_t>{25, 15, 5, 0}));
    EXPECT_TRUE(buzzedWhileSending);
    H().StepSeconds(0.25f); // the buzz winds down
    EXPECT_FALSE(Brindlemoss::Casual::SDK::VibrationController::Instance()->CopterVibroActive)
        << "the last group stops the buzz";
    EXPECT_EQ(Holder().CurrentCollectible, 0);
    // The root is either still shrinking or already back at scale 1, depending on how far the
    // decrease has come.
    EXPECT_TRUE(Player().ForceDecreaseSize || Root().GetTransform().LocalScale().x == 1.0f);

    // The cubes fly up to the copter and are gone soon after.
    ASSERT_FALSE(Player().CubesMovingToCopter.empty());
    H().StepSeconds(Game().CubesDestroyDelayForDestroy + 0.1f);
    for (const auto& cube : Player().CubesMovingToCopter)
    {
        EXPECT_FALSE(cube);
    }
    // The tail runs on after the ball is empty, then the removal ends.
    EXPECT_TRUE(Player().RemovingCubesActive);
    H().StepSeconds(Game().CubesDestroyDelayAfterLast);
    EXPECT_FALSE(Player().RemovingCubesActive);
}

TEST_F(Copters, ChapterEndAsksForTheInterstitialAsTheCohortSays)
{
    struct Case
    {
        const char* Cohort;
        bool Available;
        int PassedGatesBefore;
        bool Asks;
        int PassedGatesAfter;
    };

    // An available interstitial is asked for at once under v183ads30. Under v183ads45 the first
    // chapter end only raises PassedGates from 0 to 1, and the second raises it to 2 and asks. A
    // shut time gate leaves the count alone, and v182ads30 neither counts nor asks.
    const Case cases[] = {
        {"v183ads30", true, 0, true, 0}, {"v183ads30", false, 0, false, 0}, {"v183ads45", true, 0, false, 1},
        {"v183ads45", true, 1, true, 2}, {"v183ads45", false, 1, false, 1}, {"v182ads30", true, 0, false, 0},
    };
    // Long enough for every case to end its chapter before the gate.
    StartLevels({{"Test74_meadow", R"({"preset": "Default", "target": 5, "length": 400, "pieces": []})"}});
    TapToStart();
    H().Step(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Cohort << (c.Available ? " available" : " not available") << ", "
                                        << c.PassedGatesBefore << " gates");
        H().Prefs().SetString("cohort", c.Cohort);
        // The time gate: open, or shut for the rest of the test.
        BrindlemossAdsManager::InterstitialSetup(0, c.Available ? 0 : 100000);
        // A case that asked leaves the level paused, so it has to be resumed before the next one
        // can run.
        if (Game().Gui->LevelPaused)
        {
            Game().PauseLevel(false);
        }
        Game().PassedGates = c.PassedGatesBefore;
        ASSERT_FALSE(Game().GameOver);
        // The counter goes on rising from case to case, so each case compares with its own
        // starting value.
        const int counter = Game().InterstitialCounter;
        Player().ResetPlayerBetweenChapters();
        // The three waits follow one another: until the copter comes, until the cubes start to
        // move, and from there to the praise.
        const float untilPraise = Game().CubesDestroyDelayBeforeCopterSpawn +
                                  Game().CubesDestroyDelayBeforeStartMovingCubes +
                                  Game().CubesDestroyDelayBetweenStartMovingAndGuiImage;
        H().StepSeconds(untilPraise + 0.05f);
        EXPECT_EQ(Game().Gui->ChapterPraiseAnimator->CurrentStateName(0), "Show") << "the praise";
        EXPECT_FALSE(Game().Gui->LevelPaused);
        // The pause comes after the praise and not with it: the level still runs when the praise
        // shows, and is checked again 1.2 seconds later.
        H().StepSeconds(1.2f);
        EXPECT_EQ(Game().Gui->LevelPaused, c.Asks);
        EXPECT_EQ(Game().InterstitialCounter, counter + (c.Asks ? 1 : 0));
        EXPECT_EQ(Game().PassedGates, c.PassedGatesAfter);
    }
}

TEST_F(Copters, LevelsChapterEndIsAnEventOfTheTrack)
{
    // A level name of its own: the track animation of a name is built once per run.
    StartLevels({{"Test71_meadow", R"({"preset": "Default", "target": 5, "length": 70, "pieces": [
        {"type": "cubes", "z": 4, "rows": 3, "columns": 3}, {"type": "chapter", "z": 14}]})"}});
    // At multiplier 1 the track moves 7 units a second, which the times below are worked out from.
    Game().HighLevelSpeedMultiplier = 1.0f;
    TapToStart();
    ASSERT_TRUE(H().StepUntil([&] { return Holder().CurrentCollectible >= 5; }, 3.0f));
    // The end of the chapter reaches the ball after 14 units at 7 units a second.
    ASSERT_TRUE(H().StepUntil([&] { return Player().CurrentDestroyCopter.Get() != nullptr; }, 4.0f));
    // The whole track takes (70 + 64) / 7, about 19.1 seconds, and the normalized time is turned
    // into seconds with it. The chapter end at z 14 comes after 2 seconds, and the copter follows
    // after its delay.
    EXPECT_NEAR(Track().NormalizedTime(0) * (70.0f + 64.0f) / 7.0f,
                14.0f / 7.0f + Game().CubesDestroyDelayBeforeCopterSpawn, 0.1f);
    ASSERT_TRUE(H().StepUntil([&] { return Holder().GetGameObject().ChildCount() == 0; }, 2.0f));
    EXPECT_TRUE(Level().LevelPassed) << "a target reached in a chapter stays reached";
}

TEST_F(Copters, ChapterEndCutShortByTheLevelsEndDoesNotReachIntoTheNextLevel)
{
    TestLevels::Put("Test73_meadow", R"({"preset": "Default", "target": 5, "length": 70, "pieces": []})");
    Open();
    // With this cohort and an open time gate, a chapter end that ran on would ask for the
    // interstitial and pause the level, so the checks at the end would notice it.
    H().Prefs().SetString("cohort", "v183ads30");
    StartMainScene({"Test73_meadow"});
    BrindlemossAdsManager::InterstitialSetup(0, 0);
    TapToStart();
    H().Step(2);
    CubesOnBall(12);
    Player().ResetPlayerBetweenChapters();
    H().StepSeconds(Game().CubesDestroyDelayBeforeCopterSpawn + 0.05f);
    ASSERT_TRUE(Player().CurrentDestroyCopter);
    // The level ends before the cubes start to leave; the next attempt begins.
    Game().LevelCompleted(true, false, 0);
    Game().NextLevel(true, false, false);
    Game().Gui->ShowHideMainScreen(true);
    H().Step();
    TapToStart();
    H().Step(2);
    // These cubes are what a leftover removal would take away, and the five seconds below give it
    // time to do so.
    CubesOnBall(5);
    const int counter = Game().InterstitialCounter;
    H().StepSeconds(5.0f);
    EXPECT_FALSE(Player().RemovingCubesActive);
    EXPECT_EQ(Holder().GetGameObject().ChildCount(), 5u) << "the new level's cubes stay on the ball";
    EXPECT_FALSE(Game().Gui->LevelPaused);
    EXPECT_EQ(Game().InterstitialCounter, counter);
}
