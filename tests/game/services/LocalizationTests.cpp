#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"

#include "game/services/BrindlemossLocalization.h"
#include "game/services/LocalizationKeys.h"

#include <gtest/gtest.h>

#include <map>

using Brindlemoss::Services::BrindlemossLocalization;
using Brindlemoss::Services::LocalizationKeys;

namespace
{

// Tables that exist only for these tests, served under languages the game has no table for.
std::map<std::string, std::string>& TestTables()
{
    static std::map<std::string, std::string> tables;
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        Engine::Resources::AddTextSource([](std::string_view path) -> std::optional<std::string> {
            auto it = tables.find(std::string(path));
            return it == tables.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    }
    return tables;
}

class Localization : public ::testing::Test
{
protected:
    void SetUp() override { BrindlemossLocalization::Reset(); }

    void TearDown() override
    {
        BrindlemossLocalization::Reset();
        Engine::Application::SetSystemLanguageOverride("");
    }

    static void Language(const char* name) { Engine::Application::SetSystemLanguageOverride(name); }
};

} // namespace

TEST_F(Localization, DeviceLanguageTableIsUsed)
{
    Language("Russian");
    std::string reported;
    BrindlemossLocalization::Initialize([&](const std::string& language) { reported = language; });
    EXPECT_TRUE(BrindlemossLocalization::Initialized);
    EXPECT_EQ(reported, "Russian");
    EXPECT_EQ(BrindlemossLocalization::GetLocalizationText(LocalizationKeys::LEVEL), "уровень");
    EXPECT_EQ(BrindlemossLocalization::GetLocalizationText("no_such_key"), std::nullopt);

    bool calledAgain = false;
    BrindlemossLocalization::Initialize([&](const std::string&) { calledAgain = true; });
    EXPECT_FALSE(calledAgain) << "a second initialisation does nothing";
}

TEST_F(Localization, MissingLanguageFallsBackToEnglishAndReportsTheDeviceLanguage)
{
    Language("Thai");
    Engine::LogCapture log;
    std::string reported;
    BrindlemossLocalization::Initialize([&](const std::string& language) { reported = language; });
    EXPECT_EQ(reported, "Thai");
    EXPECT_EQ(BrindlemossLocalization::GetLocalizationText(LocalizationKeys::LEVEL), "level");
    EXPECT_TRUE(log.Contains("[BMS] Localization for path localization_thai dont exist. Trying read English"));
}

TEST_F(Localization, EmptyTableInitialisesAndAnswersNothing)
{
    TestTables()["localization/localization_klingon.json"] = "{}";
    Language("Klingon");
    BrindlemossLocalization::Initialize();
    EXPECT_TRUE(BrindlemossLocalization::Initialized);
    EXPECT_EQ(BrindlemossLocalization::GetLocalizationText(LocalizationKeys::LEVEL), std::nullopt);
}

TEST_F(Localization, MalformedTableIsOneErrorLineAndEnglishTakesOver)
{
    struct Case
    {
        std::string Text;
        const char* Expected;
    };

    const Case cases[] = {
        {"{\n \"level\": \"x\",\n \"best\" \"y\"\n}", "localization/localization_vulcan.json:3:"},
        // These once aborted the program.
        {R"({"level": 1e400})", "localization/localization_vulcan.json: number overflow parsing '1e400'"},
        {"{\"level\": " + std::string(30000, '[') + std::string(30000, ']') + "}",
         "localization/localization_vulcan.json:1:138: nested deeper than 128 levels"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Expected);
        BrindlemossLocalization::Reset();
        TestTables()["localization/localization_vulcan.json"] = c.Text;
        Language("Vulcan");
        Engine::LogCapture log;
        BrindlemossLocalization::Initialize();
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1) << log.Joined();
        EXPECT_TRUE(log.Contains(c.Expected)) << log.Joined();
        EXPECT_EQ(BrindlemossLocalization::GetLocalizationText(LocalizationKeys::BEST_SCORE_FORMAT), "Best: {0}");
    }
}

TEST_F(Localization, LookupBeforeInitialisationLoadsTheTableOnTheSpot)
{
    Language("German");
    Engine::LogCapture log;
    EXPECT_EQ(BrindlemossLocalization::GetLocalizationText(LocalizationKeys::REWARD_TEXT_FORMAT), "+{0}");
    EXPECT_TRUE(log.Contains("Try get text but localization not init. Start initialize"));
    EXPECT_TRUE(log.Contains("Brindlemoss localization loaded. Device lang -> German"));
}

TEST_F(Localization, EveryTableCoversEveryKeyOfTheEnglishOne)
{
    const char* languages[] = {"Russian", "German", "Spanish", "French", "Portuguese", "Japanese", "ChineseSimplified"};
    Language("English");
    BrindlemossLocalization::Initialize();
    std::vector<std::pair<std::string, std::string>> english;
    for (const char* key : {"level", "best", "reward_text_format", "percent_completed", "tap_to_start", "continue",
                            "restart", "settings", "sound", "music", "vibration", "tap_to_continue"})
    {
        ASSERT_TRUE(BrindlemossLocalization::GetLocalizationText(key)) << key;
        english.emplace_back(key, *BrindlemossLocalization::GetLocalizationText(key));
    }
    for (const char* language : languages)
    {
        SCOPED_TRACE(language);
        BrindlemossLocalization::Reset();
        Language(language);
        Engine::LogCapture log;
        BrindlemossLocalization::Initialize();
        EXPECT_FALSE(log.Contains("dont exist"));
        for (const auto& [key, text] : english)
        {
            auto localized = BrindlemossLocalization::GetLocalizationText(key);
            ASSERT_TRUE(localized) << key;
            if (key == "best" || key == "reward_text_format")
            {
                EXPECT_NE(localized->find("{0}"), std::string::npos) << key << " keeps its placeholder";
            }
        }
    }
}
