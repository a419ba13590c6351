/*
 * Checks level files from their text to the templates, tracks and catalogue made from them.
 * ParseLevelFile refuses malformed text with one error; a level that parses goes to ValidateLevel,
 * which lists faults of design, or to the builders, whose JSON is read back and compared. Some
 * tests use levels written inline, others walk the shipped levels in the order of the main scene's
 * catalogue. Text sources and the assets root are reached through static calls on Resources, so
 * tests that add or change them take care of what they leave behind.
 */
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"

#include "game/core/GameComponents.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelController.h"
#include "game/core/LevelValidator.h"
#include "game/core/LevelsManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>

using namespace Brindlemoss::Casual::SDK;

// Checks the shipped levels twice: by the validator's rules, then by instantiating each template
// in one world that holds the main scene and watching the log.
TEST(LevelContent, EveryShippedLevelPassesTheValidatorAndBuildsCleanly)
{
    Brindlemoss::RegisterGameComponents();
    const auto problems = ValidateAllLevels();
    for (const auto& p : problems)
    {
        // ADD_FAILURE does not end the test, so one run lists the problems of all levels together.
        ADD_FAILURE() << p.Level << ": " << p.What;
    }
    // Every level template builds without a single load error.
    Engine::Runtime world;
    world.LoadSceneNow("main_scene_182_easy");
    const auto folder = Engine::Resources::AssetsRoot() / "levels";
    // The order in which a directory is walked is unspecified, so no level here may depend on one
    // built before it.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().stem().string();
        // CHAPTERS_FILE carries its "levels/" folder, so the folder is put in front of the bare
        // file name before comparing. That file lists chapters and has no template to build.
        if ("levels/" + entry.path().filename().string() == CHAPTERS_FILE)
        {
            continue;
        }
        SCOPED_TRACE(name);
        // A capture per level: errors logged while the scene loaded or by an earlier level are not
        // charged to this one.
        Engine::LogCapture log;
        Engine::GameObject* level = Engine::Instantiate(name);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << log.Joined();
        EXPECT_NE(level->GetComponent<LevelController>(), nullptr);
        // The world is shared by the whole loop, so each level is taken out before the next is
        // built.
        world.Destroy(level);
        world.Frame(0.02f);
    }
}

// Every row parses, then must fail validation. Only the first problem is compared, so the order of
// the validator's checks matters: a level that breaks two rules has to be listed under the one
// reported first.
TEST(LevelContent, ValidatorNamesEachFault)
{
    struct Case
    {
        // Used as the level's name, whose part after the underscore is its visual token: "Plain"
        // has none, "Level1_nowhere" asks for 'nowhere'.
        const char* Name;
        const char* Text;
        const char* Expected;
    };

    // Each level is built to break one rule. 2 rows of 5 columns make 10 cubes against a target of
    // 30. A checkpoint at 20 and a wall at 23 are 3 units apart, under the 4 required. A
    // checkpoint at 16 is 6 units past the jump's z of 10, so only the jump's length of 8 brings
    // the two too close. A target of 10 is above 95 % of 10 cubes, which is 9.5. With "cubesMax"
    // 10 the track holds 25 cubes, enough for the target of 20, so only the ball's limit fails.
    const Case cases[] = {
        {"Plain", R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}]})", "no visual token"},
        {"Level1_nowhere", R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}]})", "'nowhere' is not one of"},
        {"Level1_meadow", R"({"target": 30, "pieces": [{"type": "cubes", "z": 5, "rows": 2, "columns": 5}]})",
         "only 10 cubes on the track for a target of 30"},
        {"Level1_meadow", R"({"target": 1, "length": 50, "pieces": [{"type": "cubes", "z": 60}]})", "off the track"},
        {"Level1_b", R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}]})", "\"bonus\" is not set"},
        {"Level1_meadow", R"({"target": 1, "preset": "Nope", "pieces": [{"type": "cubes", "z": 5}]})",
         "has no gambling run"},
        // A track that takes hours to run is not a level anybody (or the built-in player) finishes.
        {"Level1_meadow", R"({"target": 1, "length": 4000, "speed": 0.5, "pieces": [{"type": "cubes", "z": 5}]})",
         "the track takes 8128 s to run"},
        {"Level1_meadow",
         R"({"target": 20, "cubesMax": 10, "pieces": [{"type": "cubes", "z": 5, "rows": 5, "columns": 5}]})",
         "the cube target 20 is above the ball's most cubes"},
        {"Level1_meadow",
         R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}, {"type": "checkpoint", "z": 20},
                                       {"type": "wall", "z": 23, "x": 0.5}]})",
         "checkpoint 1 (z 20.000000) is within 4 units of piece 2 (wall)"},
        {"Level1_meadow",
         R"({"target": 1, "pieces": [{"type": "jump", "z": 10, "length": 8}, {"type": "checkpoint", "z": 16},
                                       {"type": "cubes", "z": 30}]})",
         "is within 4 units of piece 0 (jump)"},
        {"Level1_b",
         R"({"target": 1, "bonus": true, "pieces": [{"type": "cubes", "z": 5}, {"type": "checkpoint", "z": 20}]})",
         "on a bonus level, which cannot be lost"},
        // Copters that could never take off.
        {"Level1_meadow",
         R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}, {"type": "copter", "z": 20, "paths": []}]})",
         "piece 1 (copter) has no path to fly"},
        {"Level1_meadow",
         R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}, {"type": "copter", "z": 20,
             "paths": ["CopterPathLeft", "CopterPathRight"], "exclude": ["CopterPathRight", "CopterPathLeft"]}]})",
         "piece 1 (copter) has no path to fly"},
        {"Level1_meadow",
         R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}, {"type": "copter", "z": 20, "path": 4}]})",
         "piece 1 (copter) has no path to fly"},
        {"Level1_meadow",
         R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}, {"type": "copter", "z": 20, "paths": ["Loop"]}]})",
         "names the path 'Loop'"},
        // Every chapter end takes the cubes: 10 + 10 on the track, but never 15 in one chapter.
        {"Level1_meadow",
         R"({"target": 15, "pieces": [{"type": "cubes", "z": 5, "rows": 2, "columns": 5}, {"type": "chapter", "z": 30},
             {"type": "cubes", "z": 60, "rows": 2, "columns": 5}]})",
         "no chapter holds the target of 15 cubes (the most is 10)"},
        {"Level1_meadow",
         R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}, {"type": "catapult", "z": 20}, {"type": "catapult", "z": 50}]})",
         "piece 2 (catapult) is a second catapult"},
        // Targets only a perfect run reaches: every cube of the track, or of the best chapter.
        {"Level1_meadow", R"({"target": 10, "pieces": [{"type": "cubes", "z": 5, "rows": 2, "columns": 5}]})",
         "asks for more than 95 % of the 10 cubes"},
        {"Level1_meadow",
         R"({"target": 10, "pieces": [{"type": "cubes", "z": 5, "rows": 2, "columns": 5}, {"type": "chapter", "z": 30},
             {"type": "cubes", "z": 60, "rows": 2, "columns": 4}]})",
         "asks for more than 95 % of the 10 cubes"},
        // Hidden cubes that never show, or whose wall is met before its switch.
        {"Level1_meadow",
         R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}, {"type": "reveal", "z": 30, "wall": true, "lead": 1.5}]})",
         "piece 1 (reveal): its switch lies behind its wall"},
        {"Level1_meadow",
         R"({"target": 1, "speed": 8, "pieces": [{"type": "cubes", "z": 5}, {"type": "reveal", "z": 20, "delayed": true}]})",
         "before it wakes at 3"},
        // A level with checkpoints revives before each run of walls close together, not far back.
        {"Level1_meadow",
         R"({"target": 1, "length": 120, "pieces": [{"type": "cubes", "z": 5}, {"type": "checkpoint", "z": 20},
             {"type": "wall", "z": 60, "x": 0.45}, {"type": "wall", "z": 70, "x": -0.45}, {"type": "wall", "z": 80, "x": 0.45}]})",
         "the hard stretch of 3 walls from z 60"},
        // A ball full of cubes shedding 10 a second would still be rolling when the track ends.
        {"Level1_meadow",
         R"({"target": 1, "cpsRandom": 10, "cpsSkilled": 15, "pieces": [{"type": "cubes", "z": 5, "rows": 10, "columns": 10}]})",
         "the gambling run outlasts the track"},
        // Finish zones that never clear away: a hide trigger behind the start, a revive between trigger and zone.
        {"Level1_meadow", R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}, {"type": "zone", "z": 2}]})",
         "piece 1 (zone): its hide trigger lies before the start of the track"},
        {"Level1_meadow",
         R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}, {"type": "zone", "z": 30}, {"type": "checkpoint", "z": 28}]})",
         "zone 1 (z 30.000000): checkpoint 2 stands between the zone and its hide trigger"},
        {"Level1_meadow",
         R"({"target": 1, "pieces": [{"type": "cubes", "z": 5}, {"type": "zone", "z": 20}, {"type": "zone", "z": 20.5}]})",
         "zone 1 (z 20.000000) overlaps zone 2"},
        // Hopping cubes whose pads lie behind the start, cannot be gone round, or come so close that the nearest
        // pad only quickens the hop the one before it started.
        {"Level1_meadow", R"({"target": 1, "pieces": [{"type": "hopping", "z": 5, "pads": 2}]})",
         "piece 0 (hopping): its farthest pad lies before the start of the track"},
        {"Level1_meadow", R"({"target": 1, "pieces": [{"type": "hopping", "z": 30, "width": 1.2}]})",
         "piece 0 (hopping): its pads (width 1.200000) leave no lane round them"},
        {"Level1_meadow", R"({"target": 1, "pieces": [{"type": "hopping", "z": 30, "pads": 3, "every": 3}]})",
         "closer than the 5.600000 units the ball rolls during a hop"},
        // The tier paid is the last zone entered: a run whose zones fall along it pays less for more cubes.
        {"Level1_meadow", R"({"target": 1, "preset": "ZonesFalling", "pieces": [{"type": "cubes", "z": 5}]})",
         "reward zones out of order: a zone of 5 coins lies beyond one of 10"},
    };
    // Supplies the run of the preset "ZonesFalling" from memory. The preset name becomes part of
    // the path asked for, and returning nullopt for other paths leaves them to the remaining
    // sources.
    Engine::Resources::AddTextSource([](std::string_view path) -> std::optional<std::string> {
        if (path != "templates/gambling/Chunk_ZonesFalling.json")
        {
            return std::nullopt;
        }
        // The zones lie at 1, 5 and 9 inside a parent at 2, so at 3, 7 and 11 along the run. Their
        // tiers come in the order 1, 3, 2, and the last step drops from 10 coins to 5, which is
        // the fault expected above.
        return R"({"name": "Falling", "children": [{"name": "Zones", "position": [0, 0, 2], "children": [
            {"name": "A", "position": [0, 0, 1], "components": [{"type": "GamblingRewardTrigger", "Reward": "Tier1"}]},
            {"name": "B", "position": [0, 0, 5], "components": [{"type": "GamblingRewardTrigger", "Reward": "Tier3"}]},
            {"name": "C", "position": [0, 0, 9], "components": [{"type": "GamblingRewardTrigger", "Reward": "Tier2"}]}]}]})";
    });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Name << ": " << c.Expected);
        std::string error;
        auto level = ParseLevelFile(c.Text, c.Name, error);
        // A parse error here means the row itself is wrong: faults of syntax and range belong to
        // MalformedLevelFileNamesFileAndPlace.
        ASSERT_TRUE(level) << error;
        // The list holds the looks a level may name. "meadow" is the only one, which is why
        // 'nowhere' is refused.
        const auto problems = ValidateLevel(*level, {"meadow"});
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems.front().What.find(c.Expected), std::string::npos)
            << problems.front().What << " (of " << problems.size() << ")";
    }
}

// The level is parsed once and only the text behind its preset changes, so a verdict remembered by
// preset name would fail at the second row.
TEST(LevelContent, AGamblingRunIsCheckedAsItsFileNowReads)
{
    // Each check reads the run's zones from the text the file holds at that moment: the same preset checked again
    // after its file changed is judged by the new zones, and back again by the old.
    const std::string rising = R"({"name": "Run", "children": [
        {"name": "A", "position": [0, 0, 1], "components": [{"type": "GamblingRewardTrigger", "Reward": "Tier1"}]},
        {"name": "B", "position": [0, 0, 5], "components": [{"type": "GamblingRewardTrigger", "Reward": "Tier3"}]}]})";
    // The same places as in the rising run with the tiers swapped: the zone at 5 now pays 1 coin
    // and lies beyond one that pays more.
    const std::string falling = R"({"name": "Run", "children": [
        {"name": "A", "position": [0, 0, 1], "components": [{"type": "GamblingRewardTrigger", "Reward": "Tier3"}]},
        {"name": "B", "position": [0, 0, 5], "components": [{"type": "GamblingRewardTrigger", "Reward": "Tier1"}]}]})";
    const std::string none = R"({"name": "Run", "children": [{"name": "A", "position": [0, 0, 1]}]})";
    // Static, so the lambda can reach it without a capture and still has a valid variable to read
    // if it is asked after this test has returned.
    static const std::string* current = nullptr;
    Engine::Resources::AddTextSource([](std::string_view path) -> std::optional<std::string> {
        // Declines other paths, and its own path too while no text is set.
        if (path != "templates/gambling/Chunk_Changing.json" || !current)
        {
            return std::nullopt;
        }
        return *current;
    });

    struct Case
    {
        const char* Name;
        // A pointer to one of the strings above; the loop hands it to the source, so switching the
        // file's content is a single assignment.
        const std::string* Text;
        const char* Expected; // the first problem, or "" for none
    };

    const Case cases[] = {
        {"zones rising", &rising, ""},
        {"the same file, its zones now falling", &falling, "reward zones out of order: a zone of 1 coins"},
        {"rising again", &rising, ""},
        {"falling once more", &falling, "reward zones out of order"},
    };
    std::string error;
    const auto level = ParseLevelFile(R"({"target": 1, "preset": "Changing", "pieces": [{"type": "cubes", "z": 5}]})",
                                      "Level1_meadow", error);
    ASSERT_TRUE(level) << error;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Has to come before the validation, which asks the source for the run's text.
        current = c.Text;
        const auto problems = ValidateLevel(*level, {"meadow"});
        if (*c.Expected == '\0')
        {
            EXPECT_TRUE(problems.empty()) << problems.front().What;
        }
        else
        {
            ASSERT_FALSE(problems.empty());
            EXPECT_NE(problems.front().What.find(c.Expected), std::string::npos) << problems.front().What;
        }
    }
    // A run with no zones of its own is checked by the base run's zones, which rise.
    current = &none;
    EXPECT_TRUE(ValidateLevel(*level, {"meadow"}).empty());
    // The strings are locals of this test, so the pointer is cleared before they go; from then on
    // the source answers nullopt.
    current = nullptr;
}

// Each case puts other pieces behind the same chapter end and lists which of them must be
// reported. A level that sets "sweep" gets the same reports as notes instead of problems.
TEST(LevelContent, CubesArrivingWhileAChapterEndsRemovalRunsAreAFaultUnlessTheLevelMeansIt)
{
    // At speed 7 (8.4 units a second as played) the removal of the chapter end at 30 starts at 37.6, empties the
    // ten cubes of the first chapter in a step and runs on 2 s after: until 54.5. Every cube caught meanwhile
    // flies off too and keeps it running 2 s longer.
    struct Case
    {
        const char* Name;
        const char* After; // pieces after the chapter end
        bool Sweep;
        // Indexes count from the start of "pieces". The opening cubes are 0 and the chapter end is
        // 1, so the first piece of After is 2.
        std::vector<size_t> Flagged; // pieces reported (as problems, or as notes when the chapter sweeps)
    };

    // The window closes near 54.5: cubes at 31 and 40 are caught by it, those at 58 are not. In
    // the fourth row the cubes at 50 are caught in time and hold the removal open for another 2 s,
    // about 16.8 units at 8.4 a second, so the cubes at 62 are reported although they lie beyond
    // 54.5.
    const Case cases[] = {
        {"cubes met before the removal starts", R"({"type": "cubes", "z": 31, "rows": 2, "columns": 5})", false, {2}},
        {"cubes met while it empties the ball", R"({"type": "cubes", "z": 40, "rows": 2, "columns": 5})", false, {2}},
        {"cubes met once it is over", R"({"type": "cubes", "z": 58, "rows": 2, "columns": 5})", false, {}},
        {"a catch keeps it running",
         R"({"type": "cubes", "z": 50, "columns": 5}, {"type": "cubes", "z": 62, "rows": 2, "columns": 5})",
         false,
         {2, 3}},
        {"a chapter end meant to sweep them", R"({"type": "cubes", "z": 40, "rows": 2, "columns": 5})", true, {2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The target of 5 is half of the ten cubes in the first chapter, so the rule against
        // targets only a perfect run reaches stays quiet, and a length of 90 keeps the farthest
        // cubes at 62 on the track. "sweep" is written as a bare JSON true or false, without
        // quotes.
        const std::string text = std::string(R"({"target": 5, "speed": 7, "length": 90, "pieces": [
            {"type": "cubes", "z": 10, "rows": 2, "columns": 5}, {"type": "chapter", "z": 30, "sweep": )") +
                                 (c.Sweep ? "true" : "false") + "}, " + c.After + "]}";
        std::string error;
        auto level = ParseLevelFile(text, "Level1_meadow", error);
        ASSERT_TRUE(level) << error;
        std::vector<LevelProblem> notes;
        // Notes are gathered in a list of their own, apart from the returned problems.
        const auto problems = ValidateLevel(*level, {"meadow"}, "b", {}, &notes);
        const auto& reported = c.Sweep ? notes : problems;
        // The other list must stay empty: a sweeping chapter moves the report, it does not add a
        // second one.
        EXPECT_TRUE((c.Sweep ? problems : notes).empty());
        // Asserted, since the loop below indexes the reports by the expected list. It also means
        // reports have to come in the order of the pieces.
        ASSERT_EQ(reported.size(), c.Flagged.size());
        for (size_t k = 0; k < c.Flagged.size(); ++k)
        {
            const std::string piece = "piece " + std::to_string(c.Flagged[k]) + " (cubes)";
            // rfind with position 0 can only match at the very start, so this tests that the
            // message begins with the piece.
            EXPECT_EQ(reported[k].What.rfind(piece, 0), 0u) << reported[k].What;
            EXPECT_NE(reported[k].What.find("the chapter end at z 30.0"), std::string::npos) << reported[k].What;
        }
    }
}

// Text the parser must refuse. No level comes back, and the error tells the file or the key at
// fault, with the piece's index where it lies in one.
TEST(LevelContent, MalformedLevelFileNamesFileAndPlace)
{
    struct Case
    {
        const char* Text;
        const char* Expected;
    };

    const Case cases[] = {
        {"{\n \"target\": ,\n}", "levels/Level9_meadow.json:2:12: not valid JSON"},
        {R"({"target": 1, "pieces": [{"type": "teleporter", "z": 3}]})", "piece 0: unknown type 'teleporter'"},
        {R"({"target": "many"})", "'target' must be a whole number, got \"many\""},
        {R"({"target": 2.5})", "'target' must be a whole number, got 2.5"},
        {R"({"target": 1, "colour": "red"})", "unknown key 'colour'"},
        // Each of these once crashed, hung or exhausted memory.
        {R"({"target": 1e400})", "levels/Level9_meadow.json: number overflow parsing '1e400'"},
        {R"({"target": 1, "pieces": [{"type": "cubes", "rows": 2147483647, "columns": 2147483647}]})",
         "piece 0: 'rows' 2147483647 is out of range 1..64"},
        {R"({"target": 1, "pieces": [{"type": "coins", "count": 1e30}]})", "piece 0: 'count' 1e+30 is out of range"},
        {R"({"target": 1, "pieces": [{"type": "cubes", "rows": 64, "columns": 64}, {"type": "cubes", "rows": 64,
            "columns": 64}, {"type": "cubes", "rows": 64, "columns": 64}]})",
         "levels/Level9_meadow.json: 12288 cubes on the track, at most 10000"},
        {R"({"target": 1, "speed": 7.5e20})", "'speed' 7.5e+20 is out of range 0.5..100"},
        {R"({"target": 1, "length": 1e38})", "'length' 1e+38 is out of range 1..5000"},
        {R"({"target": 1, "pieces": [{"type": "cubes", "z": [[[]]]}]})", "'z' must be a number, got a list"},
        {R"({"target": 1, "pieces": [{"type": "magnet", "z": 3, "seconds": 0}]})",
         "piece 0: a magnet's radius and seconds"},
        {R"({"target": 1, "pieces": [{"type": "copter", "z": 3, "paths": "CopterPathLeft"}]})",
         "'paths' must be a list of at most 64 texts, got \"CopterPathLeft\""},
        // A gambling run that never sheds a cube or never comes to a halt.
        {R"({"target": 1, "cpsSkilled": 5})", "'cpsSkilled' must be at least 6"},
        {R"({"target": 1, "cpsRandom": 0})", "'cpsRandom' at least 1"},
        {R"({"target": 1, "slowing": 0})", "'slowing' above 0"},
        // The new pieces' own settings.
        {R"({"target": 1, "pieces": [{"type": "hopping", "z": 30, "pads": 0}]})",
         "piece 0: 'pads' 0 is out of range 1..8"},
        {R"({"target": 1, "pieces": [{"type": "hopping", "z": 30, "every": 0.1}]})",
         "piece 0: 'every' 0.1 is out of range 0.5..20"},
        {R"({"target": 1, "pieces": [{"type": "zone", "z": 30, "open": 1}]})",
         "piece 0: 'open' must be true or false, got 1"},
        {R"({"target": 1, "pieces": [{"type": "zone", "z": 30, "lead": -2}]})",
         "piece 0: 'lead' -2 is out of range 0..20"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(ParseLevelFile(c.Text, "Level9_meadow", error));
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    }
    // Twenty thousand brackets: refused before anything walks them, with the place where the limit was passed.
    std::string deep = R"({"target": 1, "pieces": )" + std::string(20000, '[') + std::string(20000, ']') + "}";
    std::string error;
    EXPECT_FALSE(ParseLevelFile(deep, "Level9_meadow", error));
    // The text before the first bracket is 24 characters long and its object is already one level
    // deep. Bracket number 128, in column 24 + 128 = 152, therefore opens level 129, the first
    // beyond the limit.
    EXPECT_EQ(error, "levels/Level9_meadow.json:1:152: nested deeper than 128 levels");
}

// Reads the built template to see which triggers the checkpoint is told to start. The validator
// has to accept the same level, so this layout is a legal one.
TEST(LevelContent, ACheckpointStartsTheFormationsAndRevealsAResumedLevelWouldMiss)
{
    // The formation at 24 rises from its trigger at 18 and the reveal at 26 from 18: triggers before the
    // checkpoint at 20, cubes after it. The formation at 40 still has its own trigger ahead, the one at 8 is behind.
    const char* text = R"({"target": 1, "length": 60, "pieces": [
        {"type": "formation", "z": 8}, {"type": "formation", "z": 24}, {"type": "checkpoint", "z": 20, "section": true},
        {"type": "reveal", "z": 26}, {"type": "formation", "z": 40}]})";
    std::string error;
    auto level = ParseLevelFile(text, "Level1_meadow", error);
    ASSERT_TRUE(level) << error;
    EXPECT_TRUE(ValidateLevel(*level, {"meadow"}).empty());
    // The builder returns text, so it is parsed before it can be searched.
    const auto built = nlohmann::json::parse(BuildLevelTemplate(*level));
    const nlohmann::json* checkpoint = nullptr;
    for (const auto& child : built["children"][0]["children"])
    {
        // Built objects are named by kind and index in "pieces". The checkpoint is the third
        // piece, index 2, although a formation listed before it lies farther along the track.
        if (child["name"] == "Checkpoint2")
        {
            // Points into the parsed document, which stays alive and unchanged until the end of
            // the test.
            checkpoint = &child;
        }
    }
    ASSERT_NE(checkpoint, nullptr);
    const auto& trigger = (*checkpoint)["components"][1];
    EXPECT_EQ(trigger["type"], "ReviveCheckpointTrigger");
    EXPECT_EQ(trigger["StartSectionCheckpoint"], true);
    // Comparing whole lists also proves what is left out: the formations with index 0 (at 8) and 4
    // (at 40) must not be started by the checkpoint.
    EXPECT_EQ(trigger["AnimationTriggersToActivate"], nlohmann::json::array({"Level1_meadow/Track/FormationTrigger1"}));
    EXPECT_EQ(trigger["ObjectsEnableTriggersToActivate"], nlohmann::json::array({"Level1_meadow/Track/Reveal3"}));
}

namespace
{

// The level templates of the main scene's catalogue in the order a player meets them; empty when the scene does
// not load.
std::vector<std::string> CatalogueOrder()
{
    // Types are registered before the scene is loaded, since its components are made from them.
    Brindlemoss::RegisterGameComponents();
    Engine::Runtime world;
    // The manager is only asked for once the scene has loaded; a failure of either gives the empty
    // list.
    if (!world.LoadSceneNow("main_scene_182_easy") || !LevelsManager::Instance())
    {
        return {};
    }
    // Returned by value, so the names outlive the world made in this function.
    return LevelsManager::Instance()->Levels;
}

// Every level of the catalogue, read and parsed, in the catalogue's order; one that does not read fails the test
// naming it.
template <class Visit>
void ForEachCatalogueLevel(Visit&& visit)
{
    const std::vector<std::string> order = CatalogueOrder();
    // A fatal assertion returns from this helper, not from the test that called it. The test then
    // goes on with whatever was visited so far, so its own counts may fail as well after the first
    // failure.
    ASSERT_FALSE(order.empty()) << "the main scene's level catalogue";
    for (const std::string& name : order)
    {
        SCOPED_TRACE(name);
        std::string error;
        auto text = Engine::Resources::LoadText("levels/" + name + ".json");
        ASSERT_TRUE(text);
        auto level = ParseLevelFile(*text, name, error);
        ASSERT_TRUE(level) << error;
        // Called inside the SCOPED_TRACE, so an expectation that fails in the visitor also tells
        // the level's name.
        visit(*level);
    }
}

} // namespace

// A chapters file must cover the catalogue from its first level to its last without gap or
// overlap, close each chapter after the introduction with a bonus level, and have a chapter end
// where the introduction does.
TEST(LevelContent, TheChaptersFileNamesEachFault)
{
    // Six levels: two of introduction, then two chapters each closed by a bonus level.
    const std::vector<std::string> listed = {"L1_a", "L2_a", "L3_a", "L4_b", "L5_a", "L6_b"};

    struct Case
    {
        const char* Name;
        const char* Text;
        const char* Expected; // nothing: no problem
    };

    // Levels are numbered from 1. After a chapter ending at 2 the next must start at 3, so both 4
    // (a gap) and 2 (an overlap) are refused. A chapter from 3 to 8 runs past the six levels
    // listed. One ending at 5 closes with L5_a, whose token is not the bonus one. In the loop row
    // the chapters end at 4 and 6, and neither matches the introduction's 2.
    const Case cases[] = {
        {"in order", R"({"chapters": [{"name": "Introduction", "first": 1, "last": 2},
            {"name": "One", "first": 3, "last": 4}, {"name": "Two", "first": 5, "last": 6}]})",
         nullptr},
        {"a gap", R"({"chapters": [{"name": "Introduction", "first": 1, "last": 2},
            {"name": "One", "first": 4, "last": 6}]})",
         "chapter 2 (One) starts at level 4, not 3"},
        {"an overlap", R"({"chapters": [{"name": "Introduction", "first": 1, "last": 2},
            {"name": "One", "first": 2, "last": 6}]})",
         "chapter 2 (One) starts at level 2, not 3"},
        {"short of the list", R"({"chapters": [{"name": "Introduction", "first": 1, "last": 2},
            {"name": "One", "first": 3, "last": 4}]})",
         "the chapters end at level 4; the catalogue lists 6"},
        {"past the list", R"({"chapters": [{"name": "Introduction", "first": 1, "last": 2},
            {"name": "One", "first": 3, "last": 8}]})",
         "ends at level 8, outside 3..6"},
        {"a chapter closed by a common level", R"({"chapters": [{"name": "Introduction", "first": 1, "last": 2},
            {"name": "One", "first": 3, "last": 5}, {"name": "Two", "first": 6, "last": 6}]})",
         "chapter 2 (One) ends at level 5 (L5_a), not at a bonus level"},
        {"the loop starting inside a chapter", R"({"chapters": [{"name": "Introduction", "first": 1, "last": 4},
            {"name": "One", "first": 5, "last": 6}]})",
         "no chapter ends at level 2"},
        {"no name", R"({"chapters": [{"first": 1, "last": 6}]})", "chapter 1 needs a \"name\""},
        {"no list", R"({"levels": []})", "expected {\"chapters\": [...]}"},
        {"not JSON", R"({"chapters": [)", "not valid JSON"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The 2 is the number of levels in the introduction. The bonus token is left to its
        // default here; the test of the shipped catalogue passes it.
        const auto problems = ValidateChapters(c.Text, listed, 2);
        if (!c.Expected)
        {
            EXPECT_TRUE(problems.empty()) << problems.front().What;
            continue;
        }
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems.front().What.find(c.Expected), std::string::npos) << problems.front().What;
    }
}

// Follows the shipped catalogue through one full pass and into the loop. The pass must keep the
// listed order; the loop may shuffle, but has to hold each level after the introduction and finish
// on a bonus level.
TEST(LevelContent, AFreshPlayerMeetsTheShippedLevelsInTheirChaptersThenALoopOfEveryChapterShuffled)
{
    Brindlemoss::RegisterGameComponents();
    Engine::Runtime world;
    ASSERT_TRUE(world.LoadSceneNow("main_scene_182_easy"));
    LevelsManager& catalogue = *LevelsManager::Instance();
    const std::vector<std::string> listed = catalogue.Levels;
    // The index of the first looped level counts from 0, so it is also the number of levels before
    // the loop and serves as the introduction's length.
    const int intro = catalogue.IndexForStartLoop;
    ASSERT_GT(intro, 0);
    auto chapters = Engine::Resources::LoadText(CHAPTERS_FILE);
    ASSERT_TRUE(chapters);
    const auto problems = ValidateChapters(*chapters, listed, intro, catalogue.BonusVisual);
    EXPECT_TRUE(problems.empty()) << problems.front().What;

    // The first time through, level n plays the n-th template: the chapters hold in the order they are met.
    const int count = static_cast<int>(listed.size());
    // Level numbers start at 1 and the list at 0, hence the level - 1 below. SelectLevelIndex
    // gives an index, which TemplateNameAt turns into the name to compare.
    for (int level = 1; level <= count; ++level)
    {
        EXPECT_EQ(catalogue.TemplateNameAt(catalogue.SelectLevelIndex(level)), listed[static_cast<size_t>(level - 1)])
            << "level " << level;
    }
    // Then every template after the introduction once a cycle, a bonus level closing each part.
    catalogue.SelectLevelIndex(count + 1);
    ASSERT_TRUE(catalogue.CycleInUse()) << "the loop's cycle covers every level after the introduction";
    std::vector<std::string> cycle;
    for (const int index : catalogue.CurrentCycle())
    {
        cycle.push_back(catalogue.TemplateNameAt(index));
    }
    // Has to be read before the sort below, which destroys the order the levels are played in.
    EXPECT_EQ(LevelsManager::VisualToken(cycle.back()), catalogue.BonusVisual);
    std::sort(cycle.begin(), cycle.end());
    std::vector<std::string> loop(listed.begin() + intro, listed.end());
    std::sort(loop.begin(), loop.end());
    // With both sides sorted, equality means the same templates the same number of times, in
    // whatever order they were shuffled.
    EXPECT_EQ(cycle, loop);
}

// Walks the catalogue in the order of play and counts the levels that use each mechanic, so moving
// a level in the catalogue can break this test although no level file changed.
TEST(LevelContent, TheCatalogueBringsInEachMechanicOnItsOwnAndUsesItAgain)
{
    const char* mechanics[] = {"magnet", "catapult", "copter", "chapter", "zone", "hopping"};
    std::map<std::string, int> levelsUsing;
    ForEachCatalogueLevel([&](const LevelFile& level) {
        int firstMeetings = 0;
        for (const char* mechanic : mechanics)
        {
            const bool uses = std::any_of(level.Pieces.begin(), level.Pieces.end(),
                                          [&](const LevelPiece& piece) { return piece.Type == mechanic; });
            // The increment counts the level and yields the number before it, which is 0 only at
            // the first meeting. Where the mechanic is not used, && stops early and the count
            // stays. A level bringing in both magnet and zone for the first time would make
            // firstMeetings 2 and fail.
            if (uses && levelsUsing[mechanic]++ == 0)
            {
                ++firstMeetings;
            }
        }
        EXPECT_LE(firstMeetings, 1) << "a player meets one new mechanic at a time";
    });
    for (const char* mechanic : mechanics)
    {
        // Indexing the map gives 0 for a mechanic no level uses, so a missing one fails here like
        // one used once.
        EXPECT_GE(levelsUsing[mechanic], 2) << mechanic;
    }
}

// Counts over the whole catalogue how often each preset is used and, for bonus levels, which
// presets and which kinds of piece they have.
TEST(LevelContent, EveryLookIsUsedByFourLevelsAndTheBonusLevelsHaveThreeOfTheirOwn)
{
    std::map<std::string, int> levelsByPreset;
    std::set<std::string> bonusLooks;
    // A set of sets: two bonus levels built from the same kinds count once, however many pieces of
    // each kind they have or where those stand.
    std::set<std::set<std::string>> bonusPieceKinds; // each bonus level's kinds of piece
    ForEachCatalogueLevel([&](const LevelFile& level) {
        ++levelsByPreset[level.Preset];
        if (level.Bonus)
        {
            bonusLooks.insert(level.Preset);
            std::set<std::string> kinds;
            for (const LevelPiece& piece : level.Pieces)
            {
                kinds.insert(piece.Type);
            }
            bonusPieceKinds.insert(kinds);
        }
    });
    for (const char* preset :
         {"Default", "Preset_1", "Preset_2", "Preset_3", "Preset_4", "Preset_5", "Preset_6", "Preset_7"})
    {
        // A preset no level uses reads as 0 from the map and fails with its name.
        EXPECT_GE(levelsByPreset[preset], 4) << preset;
    }
    EXPECT_GE(bonusLooks.size(), 3u) << "bonus levels in three looks at least";
    EXPECT_GE(bonusPieceKinds.size(), 3u) << "bonus levels made of different pieces";
}

// A level can be had as a JSON document or as text, and both must say the same. Numbers that are
// not finite would set them apart, since JSON text has no form for them; the next test covers how
// they are treated.
TEST(LevelContent, EveryLevelsDocumentIsWhatItsTextReadsBackAs)
{
    ForEachCatalogueLevel([](const LevelFile& level) {
        EXPECT_EQ(BuildLevelDocument(level), nlohmann::json::parse(BuildLevelTemplate(level)));
    });
}

TEST(LevelContent, NumbersThatAreNotFiniteBecomeNullAsTheirTextWouldReadBack)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Pairs of a value and what must be left of it. Finite numbers, integers and the text "inf"
    // stay as they are, and the nested rows show that lists and objects are searched to any depth
    // given here.
    const struct
    {
        nlohmann::json In;
        nlohmann::json Out;
    } cases[] = {
        {inf, nullptr},
        {-inf, nullptr},
        {nan, nullptr},
        {1.5, 1.5},
        {-0.0, -0.0},
        {7, 7},
        {"inf", "inf"},
        {nlohmann::json::array({1.0, nan, nlohmann::json::array({inf})}), nlohmann::json::parse("[1.0, null, [null]]")},
        {nlohmann::json{{"a", nan}, {"b", nlohmann::json{{"c", -inf}, {"d", 2.0}}}},
         nlohmann::json::parse(R"({"a": null, "b": {"c": null, "d": 2.0}})")},
    };

    for (const auto& c : cases)
    {
        // NullNonFinite works in place, so it gets a copy and c.In is still whole for the
        // comparison with its text.
        nlohmann::json value = c.In;
        NullNonFinite(value);
        EXPECT_EQ(value, c.Out) << c.In.dump();
        // dump() writes infinities and NaN as null, so reading it back gives an independent answer
        // to compare with. Without the replacement a NaN would also be unequal to itself.
        EXPECT_EQ(value, nlohmann::json::parse(c.In.dump())) << c.In.dump();
    }
}

// Follows settings from the level text into the two things built from it: the chapter end into the
// track's animation, the other pieces into the template's objects.
TEST(LevelContent, NewPiecesCarryTheirSettingsIntoTheLevel)
{
    Brindlemoss::RegisterGameComponents();
    std::string error;
    auto level = ParseLevelFile(R"({"target": 1, "length": 60, "pieces": [
        {"type": "magnet", "z": 5, "x": -0.5, "radius": 3, "seconds": 4},
        {"type": "copter", "z": 15, "paths": ["CopterPathLeft", "CopterPathRight"], "exclude": ["CopterPathRight"]},
        {"type": "copter", "z": 25, "path": 2},
        {"type": "catapult", "z": 35},
        {"type": "chapter", "z": 42}]})",
                                "Level9_meadow", error);
    ASSERT_TRUE(level) << error;
    const auto track = nlohmann::json::parse(BuildLevelTrackController(*level));
    const auto& events = track["layers"][0]["states"][1]["clip"]["events"];
    // Of the five pieces only the chapter end puts an event on the track.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["function"], "ResetPlayerBetweenChapters");
    // The track moves at the level's speed, so the event for a chapter at 42 is due after 42 /
    // Speed seconds. The text sets no speed; the parsed level supplies the one in force.
    EXPECT_FLOAT_EQ(events[0]["time"].get<float>(), 42.0f / level->Speed);

    const auto root = nlohmann::json::parse(BuildLevelTemplate(*level));
    std::map<std::string, nlohmann::json> pieces;
    for (const auto& child : root["children"][0]["children"])
    {
        // value() gives an empty name to a child without one, where plain indexing of a const
        // object needs the key to exist.
        pieces[child.value("name", std::string())] = child;
    }
    ASSERT_TRUE(pieces.count("Magnet0"));
    EXPECT_EQ(pieces["Magnet0"]["components"][0]["magneticsRadius"], 3.0f);
    EXPECT_EQ(pieces["Magnet0"]["components"][0]["magneticsTime"], 4.0f);
    // Checked before use, because indexing the map with a missing name would insert an empty entry
    // and hide what is wrong.
    ASSERT_TRUE(pieces.count("Copter1") && pieces.count("Copter2") && pieces.count("Catapult3"));
    const auto copter = [&](const std::string& name) {
        return pieces[name]["children"][1]["components"][0];
    };
    // A list under "paths" makes the copter choose at random, with "exclude" carried over
    // separately, not subtracted from the list. A single "path" switches the choice off and is
    // kept as a number, while the names still hold as many entries as CopterPaths().
    EXPECT_EQ(copter("Copter1")["RandomPath"], true);
    EXPECT_EQ(copter("Copter1")["PathesStateNames"], nlohmann::json::array({"CopterPathLeft", "CopterPathRight"}));
    EXPECT_EQ(copter("Copter1")["PathesExcludedFromRandom"], nlohmann::json::array({"CopterPathRight"}));
    EXPECT_EQ(copter("Copter2")["RandomPath"], false);
    EXPECT_EQ(copter("Copter2")["SpecifiedPath"], 2);
    EXPECT_EQ(copter("Copter2")["PathesStateNames"].size(), CopterPaths().size());
}

TEST(LevelContent, ALevelReadAgainIsTheLevelItsTextAndNameMakeNow)
{
    // One parse is kept: whatever was read before, each read gives what ParseLevelFile makes of this text under this
    // name, and a fault is told every time.
    struct Step
    {
        const char* Name;
        const char* Text;
        int Target;        // of the level read, or -1 for a fault
        const char* Fault; // part of the fault told
    };

    // The order is the test. A repeat must equal the first read, a new text under the same name
    // must replace it, and the same text under another name must not return the old level. The
    // fault is read twice to show it is told again and not answered with silence, and the last two
    // rows show that good levels still read after it.
    const Step steps[] = {
        {"Kept_meadow", R"({"target": 3, "length": 40})", 3, ""},
        {"Kept_meadow", R"({"target": 3, "length": 40})", 3, ""},
        {"Kept_meadow", R"({"target": 4, "length": 40})", 4, ""},
        {"Other_meadow", R"({"target": 4, "length": 40})", 4, ""},
        {"Kept_meadow", R"({"target": "x"})", -1, "levels/Kept_meadow.json"},
        {"Kept_meadow", R"({"target": "x"})", -1, "'target' must be a whole number"},
        {"Other_meadow", R"({"target": 4, "length": 40})", 4, ""},
        {"Kept_meadow", R"({"target": 3, "length": 40})", 3, ""},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.Name) + " " + step.Text);
        std::string error;
        // The error string is new in each step, so a message found in it was written by this very
        // read.
        const auto level = ParseLevelFileKept(step.Text, step.Name, error);
        if (step.Target < 0)
        {
            EXPECT_FALSE(level);
            EXPECT_NE(error.find(step.Fault), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(level) << error;
        // Catches a kept level handed out for the right text but under the name it was first read
        // with.
        EXPECT_EQ(level->Name, step.Name);
        EXPECT_EQ(level->Target, step.Target);
    }
}

// The template and the track are two resources made from one level file. Both must follow the file
// as it is at the moment of the read, even when it changes between them.
TEST(LevelContent, ALevelFileEditedBetweenTwoReadsIsReadAgain)
{
    // A designer's content tree: the level file changes between the template's read and the track's.
    RegisterLevelSource();
    // The assets root is shared by the whole process, so it is remembered here and put back at the
    // end; otherwise later tests would look for the shipped levels in a deleted folder.
    const auto previousRoot = Engine::Resources::AssetsRoot();
    const auto root = std::filesystem::temp_directory_path() /
                      ("bmb-leveledit-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Made before the first write, because an ofstream does not create missing directories.
    std::filesystem::create_directories(root / "levels");
    Engine::Resources::SetAssetsRoot(root);
    auto write = [&](const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the next read. Opening it this way also replaces the earlier content.
        std::ofstream(root / "levels" / "Edited_meadow.json") << text;
    };
    // Builds the reference straight from the text, without going through the file or the resource
    // sources.
    auto expected = [](const std::string& text, bool track) {
        std::string error;
        auto level = ParseLevelFile(text, "Edited_meadow", error);
        EXPECT_TRUE(level) << error;
        return level ? (track ? BuildLevelTrackController(*level) : BuildLevelTemplate(*level)) : std::string();
    };
    // The two texts differ in one digit and have the same number of bytes, so a change noticed
    // only by file size would be missed.
    const std::string shorter = R"({"target": 1, "length": 40})";
    const std::string longer = R"({"target": 1, "length": 90})";
    write(shorter);
    EXPECT_EQ(Engine::Resources::LoadText("templates/Edited_meadow.json"), expected(shorter, false));
    EXPECT_EQ(Engine::Resources::LoadText("animations/levels/Edited_meadow_track.json"), expected(shorter, true));
    write(longer);
    // After the edit the track is asked for first and the template second, the reverse of the
    // first round, so the track cannot profit from a fresh read made for the template.
    EXPECT_EQ(Engine::Resources::LoadText("animations/levels/Edited_meadow_track.json"), expected(longer, true));
    EXPECT_EQ(Engine::Resources::LoadText("templates/Edited_meadow.json"), expected(longer, false));
    // Makes sure the edit shows in the track at all; if both lengths built the same track, the
    // comparison above would pass on stale content.
    EXPECT_NE(expected(shorter, true), expected(longer, true));
    Engine::Resources::SetAssetsRoot(previousRoot);
    std::filesystem::remove_all(root);
}
