#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"

#include "game/core/GameComponents.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelController.h"
#include "game/core/LevelValidator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
        {R"({"target": "many"})", "'target' has the wrong type"},
        {R"({"target": 1, "colour": "red"})", "unknown key 'colour'"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(ParseLevelFile(c.Text, "Level9_meadow", error));
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    }
}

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
    const auto built = nlohmann::json::parse(BuildLevelTemplate(*level));
    const nlohmann::json* checkpoint = nullptr;
    for (const auto& child : built["children"][0]["children"])
    {
        if (child["name"] == "Checkpoint2")
        {
            checkpoint = &child;
        }
    }
    ASSERT_NE(checkpoint, nullptr);
    const auto& trigger = (*checkpoint)["components"][1];
    EXPECT_EQ(trigger["type"], "ReviveCheckpointTrigger");
    EXPECT_EQ(trigger["StartSectionCheckpoint"], true);
    EXPECT_EQ(trigger["AnimationTriggersToActivate"], nlohmann::json::array({"Level1_meadow/Track/FormationTrigger1"}));
    EXPECT_EQ(trigger["ObjectsEnableTriggersToActivate"], nlohmann::json::array({"Level1_meadow/Track/Reveal3"}));
}
