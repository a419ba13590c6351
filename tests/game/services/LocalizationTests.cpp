#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"

#include "game/services/BrindlemossLocalization.h"
#include "game/services/LocalizationKeys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using Brindlemoss::Services::BrindlemossLocalization;
using Brindlemoss::Services::LocalizationKeys;

namespace
{

// Tables that exist only for these tests, served under languages the game has no table for.
std::map<std::string, std::string>& TestTables()
{
    // Both variables are static, so the source can use the tables without a capture for as long as
    // the process runs. The flag keeps later calls from registering it again, and a table added or
    // changed afterwards is seen at the next read.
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
    // Reset here as well as in TearDown, because Initialize does nothing while a table loaded by
    // other code in the process is still in place.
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
    // The callback is skipped too, so a repeated call cannot be used to ask for the language
    // again.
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
    // The text comes from the English table although the callback said Thai, so the reported
    // language does not tell which table is loaded.
    EXPECT_EQ(BrindlemossLocalization::GetLocalizationText(LocalizationKeys::LEVEL), "level");
    EXPECT_TRUE(log.Contains("[BMS] Localization for path localization_thai dont exist. Trying read English"));
}

TEST_F(Localization, EmptyTableInitialisesAndAnswersNothing)
{
    // A valid table without keys counts as loaded. English stands in for a table that is missing
    // or malformed, not for single keys, so the lookup below gives nullopt instead of "level".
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
        EXPECT_EQ(BrindlemossLocalization::GetLocalizationText(LocalizationKeys::BEST_SCORE_FORMAT),
                  "Best streak: {0}");
    }
}

TEST_F(Localization, LookupBeforeInitialisationLoadsTheTableOnTheSpot)
{
    Language("German");
    Engine::LogCapture log;
    // No Initialize call comes first: the lookup loads the table itself and already answers this
    // first request from it.
    EXPECT_EQ(BrindlemossLocalization::GetLocalizationText(LocalizationKeys::REWARD_TEXT_FORMAT), "+{0}");
    EXPECT_TRUE(log.Contains("Try get text but localization not init. Start initialize"));
    EXPECT_TRUE(log.Contains("Brindlemoss localization loaded. Device lang -> German"));
}

namespace
{

// The {n} placeholders of a text, as a sorted set ("{0}", "{1}", ...).
std::set<std::string> Placeholders(const std::string& text)
{
    // A set drops order and repeats, so a translation may place {1} before {0} or use {0} twice
    // and still match the English text.
    std::set<std::string> found;
    // The search goes on from the character after the brace, not after the closing one. In "{{0}"
    // the first brace is rejected because a second one follows it, and the next round still finds
    // "{0}".
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1))
    {
        const size_t close = text.find('}', open);
        // The first character that is not a digit must be the closing brace itself: "{12}" passes
        // and "{a}" does not. The check on close rejects "{}", which has no number.
        if (close != std::string::npos && close > open + 1 && text.find_first_not_of("0123456789", open + 1) == close)
        {
            found.insert(text.substr(open, close - open + 1));
        }
    }
    return found;
}

// Runs of two Latin letters or more outside the {n} placeholders, but for the game's title and words used as
// they stand in other scripts ("OK" in Japanese).
std::vector<std::string> EnglishWords(const std::string& text)
{
    static const std::set<std::string> ALLOWED = {"Brindlemoss", "Ball", "OK"};
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (word.size() >= 2 && !ALLOWED.count(word))
        {
            words.push_back(word);
        }
        word.clear();
    };
    for (const char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        {
            word += c;
        }
        else
        {
            flush();
        }
    }
    flush();
    return words;
}

std::map<std::string, std::string> ReadTable(const std::filesystem::path& file)
{
    std::ifstream in(file);
    // With exceptions turned off, broken JSON gives a discarded value that is no object. A missing
    // or malformed file therefore ends as an empty map, which the caller has to check for.
    const auto root = nlohmann::json::parse(in, nullptr, false);
    std::map<std::string, std::string> table;
    if (root.is_object())
    {
        for (auto it = root.begin(); it != root.end(); ++it)
        {
            // get would throw on a number or a list, so such a value becomes a marker text and its
            // key still counts as present.
            table[it.key()] = it->is_string() ? it->get<std::string>() : "<not a text>";
        }
    }
    return table;
}

} // namespace

// Every table the game ships has exactly the English keys, each a text that is not empty, with the same {n}
// placeholders as the English one: a table with a missing key shows the scene's English text, and one that
// drops a placeholder shows a reward or a best score without its number. A table in other letters than Latin
// has no English word in it (what reaches the screen is checked in the text-fit tests).
TEST_F(Localization, EveryTableHasEveryKeyAndTheSamePlaceholdersAsEnglish)
{
    const auto folder = Engine::Resources::AssetsRoot() / "localization";
    const auto english = ReadTable(folder / "localization_english.json");
    ASSERT_GT(english.size(), 30u);
    std::set<std::string> languages;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("localization_", 0) != 0 || entry.path().extension() != ".json")
        {
            continue;
        }
        languages.insert(name);
        SCOPED_TRACE(name);
        const auto table = ReadTable(entry.path());
        ASSERT_FALSE(table.empty()) << "not one JSON object of key to text";
        for (const auto& [key, text] : english)
        {
            const auto it = table.find(key);
            ASSERT_NE(it, table.end()) << "missing key " << key;
            EXPECT_FALSE(it->second.empty()) << key;
            EXPECT_EQ(Placeholders(it->second), Placeholders(text)) << key << ": '" << it->second << "'";
        }
        for (const auto& [key, text] : table)
        {
            EXPECT_TRUE(english.count(key)) << "key " << key << " is not in the English table";
        }
        // A table written in other letters holds no English word: one left there reaches the screen as it stands.
        const auto sample = table.find("tap_to_start");
        if (sample != table.end() && EnglishWords(sample->second).empty())
        {
            for (const auto& [key, text] : table)
            {
                EXPECT_EQ(EnglishWords(text), std::vector<std::string>{}) << key << ": '" << text << "'";
            }
        }
    }
    // At least the twelve languages the game is published in.
    EXPECT_GE(languages.size(), 12u);
    for (const char* required : {"chinesesimplified", "chinesetraditional", "korean", "italian", "turkish"})
    {
        EXPECT_TRUE(languages.count(std::string("localization_") + required + ".json")) << required;
    }
}

// The engine names Chinese without a script "Chinese": it reads the Simplified table, not the English fallback;
// Traditional Chinese has a table of its own.
TEST_F(Localization, ChineseReadsTheSimplifiedTableAndTraditionalItsOwn)
{
    struct Case
    {
        const char* Language;
        const char* Level;
    };

    const Case cases[] = {{"Chinese", "关卡"}, {"ChineseSimplified", "关卡"}, {"ChineseTraditional", "等級"},
                          {"Korean", "레벨"},  {"Italian", "livello"},        {"Turkish", "seviye"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Language);
        // Needed in each round, as Initialize would otherwise return early and leave the table of
        // the previous language in use.
        BrindlemossLocalization::Reset();
        Language(c.Language);
        Engine::LogCapture log;
        std::string reported;
        BrindlemossLocalization::Initialize([&](const std::string& language) { reported = language; });
        EXPECT_FALSE(log.Contains("Trying read English")) << log.Joined();
        // For "Chinese" the callback still gets "Chinese", not "ChineseSimplified": choosing the
        // Simplified table does not change the reported name.
        EXPECT_EQ(reported, c.Language);
        EXPECT_EQ(BrindlemossLocalization::GetLocalizationText(LocalizationKeys::LEVEL), c.Level);
    }
}
