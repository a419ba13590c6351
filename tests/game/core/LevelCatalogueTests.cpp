/*
 * Checks how a LevelsManager turns a player's level number into an index into its list of template
 * names, with and without a loop and a shuffle. Make puts a manager into the harness's world, and
 * the tests then call SelectLevelIndex, which also switches the loop on once the number passes the
 * end of the list. From then on an index counts into the trimmed list, so a template name has to
 * be looked up after the selection, not before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "game/core/GameComponents.h"
#include "game/core/LevelsManager.h"
#include "game/core/ListShuffler.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

// A catalogue built in code; template names only, nothing is instantiated.
class LevelCatalogue : public ::testing::Test
{
protected:
    // The shuffler's generator is static and outlives a test, so the fixed seed gives each test
    // the same starting state whatever ran before it.
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        ListShuffler::Reseed(7);
    }

    LevelsManager& Make(std::vector<std::string> levels, int indexForStartLoop, bool shuffle = false,
                        std::vector<std::string> visuals = {}, int partLength = 3)
    {
        auto* manager = _harness.World().CreateObject("Levels")->AddComponent<LevelsManager>();
        manager->_useResourcesLoading = true;
        manager->Levels = std::move(levels);
        manager->IndexForStartLoop = indexForStartLoop;
        manager->UseShuffle = shuffle;
        manager->Visuals = std::move(visuals);
        manager->PartLength = partLength;
        return *manager;
    }

    static std::vector<std::string> Numbered(int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
        {
            names.push_back("Level" + std::to_string(i) + "_v");
        }
        return names;
    }

    Engine::Harness _harness;
};

} // namespace

TEST_F(LevelCatalogue, WithoutLoopTheListRepeats)
{
    LevelsManager& manager = Make(Numbered(10), 0);
    Engine::LogCapture log;
    for (int level = 1; level <= 10; ++level)
    {
        EXPECT_EQ(manager.SelectLevelIndex(level), level - 1);
    }
    EXPECT_EQ(manager.SelectLevelIndex(11), 0);
    EXPECT_TRUE(log.Contains("Is first loop"));
    EXPECT_TRUE(log.Contains("Declined init loop and shuffle"));
    EXPECT_EQ(manager.ActiveCount(), 10) << "nothing is trimmed";
}

TEST_F(LevelCatalogue, IntroductionPlaysOnceThenTheLoop)
{
    // The loop keeps templates 4 to 9, six of them, so level 11 opens it, 16 ends its first round
    // and 17 starts the second. The cases rise because the manager carries its loop state from one
    // call to the next.
    LevelsManager& manager = Make(Numbered(10), 4);
    const std::pair<int, std::string> cases[] = {
        {1, "Level0_v"}, {10, "Level9_v"}, {11, "Level4_v"}, {16, "Level9_v"}, {17, "Level4_v"}, {22, "Level9_v"}};
    for (const auto& [level, expected] : cases)
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(manager.TemplateNameAt(manager.SelectLevelIndex(level)), expected);
    }
    EXPECT_TRUE(manager.LoopActive());
}

TEST_F(LevelCatalogue, LaunchBeyondTheListStartsInTheLoop)
{
    LevelsManager& manager = Make(Numbered(10), 4);
    // Level 25 is 14 past level 11, where the loop opens, and 14 modulo six looping templates is
    // 2. Trimmed index 2 is template 4 + 2 = 6.
    const int index = manager.SelectLevelIndex(25);
    EXPECT_TRUE(manager.LoopActive());
    EXPECT_EQ(index, 2);
    EXPECT_EQ(manager.TemplateNameAt(index), "Level6_v");
}

TEST_F(LevelCatalogue, ShuffledCycleCoversTheListOnlyWhenPartsHoldEveryLevel)
{
    // Two introductory levels, then 12: two bonus levels and five commons of each of two visuals.
    std::vector<std::string> levels = {"Intro1_a", "Intro2_a"};
    for (int i = 0; i < 5; ++i)
    {
        levels.push_back("Common" + std::to_string(i) + "_a");
        levels.push_back("Common" + std::to_string(i) + "_f");
    }
    levels.push_back("Bonus1_b");
    levels.push_back("Bonus2_b");

    struct Case
    {
        int PartLength;
        size_t CycleLength;
        bool Used;
    };
    // With a part length of 3 the first part takes three levels of each visual and a bonus, 7 in
    // all, and the second takes the remaining two of each and a bonus, 5 in all, which makes 12.
    // With 2, two parts of 2 + 2 + 1 give 10, short of the 12 levels, so the cycle is not used.
    for (const Case c : {Case{3, 12, true}, Case{2, 10, false}})
    {
        SCOPED_TRACE(c.PartLength);
        LevelsManager& manager = Make(levels, 2, true, {"a", "f"}, c.PartLength);
        manager.SelectLevelIndex(15); // beyond the 14 templates: the loop starts at once
        EXPECT_EQ(manager.CurrentCycle().size(), c.CycleLength);
        EXPECT_EQ(manager.CycleInUse(), c.Used);
        if (c.Used)
        {
            std::vector<int> sorted = manager.CurrentCycle();
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < 12; ++i)
            {
                EXPECT_EQ(sorted[static_cast<size_t>(i)], i) << "each template once per cycle";
            }
            // Each part ends with a bonus level.
            const auto& cycle = manager.CurrentCycle();
            EXPECT_EQ(LevelsManager::VisualToken(manager.TemplateNameAt(cycle[6])), "b");
            EXPECT_EQ(LevelsManager::VisualToken(manager.TemplateNameAt(cycle[11])), "b");
        }
        else
        {
            EXPECT_EQ(manager.SelectLevelIndex(16), 1) << "an unused cycle plays the trimmed list in order";
        }
    }
}

TEST_F(LevelCatalogue, LevelBelowOnePlaysTheFirstTemplate)
{
    LevelsManager& manager = Make(Numbered(5), 0);
    EXPECT_EQ(manager.SelectLevelIndex(0), 0);
    EXPECT_EQ(manager.SelectLevelIndex(-7), 0);
}

TEST_F(LevelCatalogue, ShuffleIsAPermutationAndRepeatsForASeed)
{
    std::vector<int> a{0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int> b = a;
    // Both runs need the reseed, since the first shuffle moves the shared generator on.
    ListShuffler::Reseed(3);
    ListShuffler::Shuffle(a);
    ListShuffler::Reseed(3);
    ListShuffler::Shuffle(b);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(LevelsManager::VisualToken("Level07_forest_2"), "forest");
    EXPECT_EQ(LevelsManager::VisualToken("Level12_b"), "b");
    EXPECT_EQ(LevelsManager::VisualToken("Plain"), "");
}
