#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"
#include "game/core/GameComponents.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelController.h"
#include "game/core/LevelValidator.h"

using namespace Brindlemoss::Casual::SDK;

TEST(LevelContent, EveryShippedLevelPassesTheValidatorAndBuildsCleanly)
{
    Brindlemoss::RegisterGameComponents();
    const auto problems = ValidateAllLevels();
    for (const auto& p : problems)
    {
        ADD_FAILURE() << p.Level << ": " << p.What;
    }
    // Every level template builds without a single load error.
    Engine::Runtime world;
    world.LoadSceneNow("main_scene_182_easy");
    const auto folder = Engine::Resources::AssetsRoot() / "levels";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        Engine::LogCapture log;
        Engine::GameObject* level = Engine::Instantiate(name);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << log.Joined();
        EXPECT_NE(level->GetComponent<LevelController>(), nullptr);
        world.Destroy(level);
        world.Frame(0.02f);
    }
}

TEST(LevelContent, ValidatorNamesEachFault)
{
    struct Case
    {
        const char* Name;
        const char* Text;
        const char* Expected;
    };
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
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::string error;
        auto level = ParseLevelFile(c.Text, c.Name, error);
        ASSERT_TRUE(level) << error;
        const auto problems = ValidateLevel(*level, {"meadow"});
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems.front().What.find(c.Expected), std::string::npos) << problems.front().What;
    }
}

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
    EXPECT_EQ(error, "levels/Level9_meadow.json:1:152: nested deeper than 128 levels");
}
