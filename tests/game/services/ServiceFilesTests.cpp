/*
 * Gives hand-written JSON to the readers of the SDK conditions, the build settings, a boolean flag
 * and an ad impression, and checks the result when the text is malformed, of the wrong type or out
 * of range. The first three keep a default and log an error that names the file, while the
 * impression reader throws a runtime_error with a short reason. Each case that needs a file writes
 * it into a fresh folder and opens its log capture before loading, so the error counts belong to
 * that case alone.
 */
#include "engine/platform/Log.h"

#include "game/services/BuildSettings.h"
#include "game/services/ads/AdsImpressionData.h"

#include "sdk/SdkConditions.h"
#include "sdk/ServiceRecord.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>

#include <fstream>
#include <string>

using Brindlemoss::Services::BuildSettings;

TEST(ServiceFiles, AMalformedSdkFileIsOneErrorNamingItAndTheDefaultsHold)
{
    struct Case
    {
        std::string Text;
        bool Online;
        double RemoteSeconds;
        int Errors;
    };

    // The defaults are online and 0.5 seconds. A broken file is not applied in part: the text that
    // breaks off after "offline" still leaves Online true. A trailing comment is accepted without
    // an error.
    const Case cases[] = {
        {R"({"network": "offline", "remote_config_seconds": 2})", false, 2.0, 0},
        {R"({"network": "online"} // a comment)", true, 0.5, 0},
        {R"({"network": "sometimes"})", true, 0.5, 1},
        {R"({"remote_config_seconds": -1})", true, 0.5, 1},
        {R"({"remote_config_seconds": "soon"})", true, 0.5, 1},
        {R"({"network": "offline",)", true, 0.5, 1},
        {R"(["offline"])", true, 0.5, 1},
        // Values that once meant a wait without end, or that overflow a double.
        {R"({"remote_config_seconds": 1e300})", true, 0.5, 1},
        {R"({"remote_config_seconds": 1e400})", true, 0.5, 1},
        {R"({"ads": {"failure_rate": 3}})", true, 0.5, 1},
        {std::string(R"({"ads": )") + std::string(20000, '[') + std::string(20000, ']') + "}", true, 0.5, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Text);
        TempDir dir;
        // The stream is a temporary, closed and flushed at the end of this statement, so the whole
        // text is on disk before Load reads it.
        std::ofstream(dir.Path() / "sdk.json") << c.Text;
        Engine::LogCapture log;
        const Sdk::SdkConditions conditions = Sdk::SdkConditions::Load(dir.Path());
        EXPECT_EQ(conditions.Online, c.Online);
        EXPECT_DOUBLE_EQ(conditions.RemoteConfigSeconds, c.RemoteSeconds);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), c.Errors);
        // Both counts are compared with the same number, so an error that does not mention
        // sdk.json would fail here.
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "sdk.json"), c.Errors) << "the error names the file";
    }
}

TEST(ServiceFiles, TheDataDirsSettingsReplaceTheShippedOnesKeyByKey)
{
    struct Case
    {
        std::string Text;
        const char* PrivacyUrl;
        int Errors;
    };

    const char* shipped = "https://brindlemoss.example/privacy-policy";
    const Case cases[] = {
        {R"({"privacy_url": "https://example.org/p"})", "https://example.org/p", 0},
        {R"({"privacy_url": 7})", shipped, 1},
        {R"({"privacy_url": )", shipped, 1},
        {"", shipped, 1},
        {"{\"privacy_url\": " + std::string(20000, '[') + std::string(20000, ']') + "}", shipped, 1},
        {R"({"privacy_url": 1e400})", shipped, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Text);
        TempDir dir;
        std::ofstream(dir.Path() / "settings.json") << c.Text;
        Engine::LogCapture log;
        BuildSettings::Load(dir.Path());
        EXPECT_EQ(BuildSettings::Get(BuildSettings::PRIVACY_URL), c.PrivacyUrl);
        // None of the case texts holds this key, so it has to come from the shipped settings, both
        // when the folder's file is read and when it is rejected.
        EXPECT_TRUE(BuildSettings::Get(BuildSettings::ATTRIBUTION_API_KEY)) << "the shipped key holds";
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "settings.json"), c.Errors);
    }
    // The settings are static and outlive the temporary folders, so the last case would otherwise
    // stay loaded for later tests.
    BuildSettings::Reset();
}

TEST(ServiceFiles, AFlagOfAnotherTypeIsOneErrorAndTheFallbackNotAThrow)
{
    struct Case
    {
        const char* Text;
        bool Expected;
        int Errors;
    };
    // An absent key is normal and gives the fallback silently; only a key that is present with
    // another type logs an error.
    const Case cases[] = {
        {R"({"crash_collection": true})", true, 0},
        {R"({})", false, 0},
        {R"({"crash_collection": "yes"})", false, 1}, // once escaped as the JSON library's type error
        {R"({"crash_collection": [true]})", false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Text);
        TempDir dir;
        std::ofstream(dir.Path() / "settings.json") << c.Text;
        Engine::LogCapture log;
        const nlohmann::json object = Sdk::ReadJsonObject(dir.Path() / "settings.json");
        // The path is passed again only for the error text, since the parsed object does not know
        // which file it came from.
        EXPECT_EQ(Sdk::ReadJsonFlag(object, "crash_collection", false, dir.Path() / "settings.json"), c.Expected);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "settings.json: \"crash_collection\" must be true or false"),
                  c.Errors);
    }
}

TEST(ServiceFiles, AnImpressionThatCannotBeReadIsARuntimeErrorNamingWhyNeverTheWholeRecord)
{
    using Brindlemoss::Services::AdsImpressionData;
    struct Case
    {
        std::string Text;
        const char* Expected;
    };
    // In the nested case the text before the brackets takes 12 columns and the object is level 1,
    // so the 128th bracket opens level 129 at column 12 + 128 = 140.
    const Case cases[] = {
        // Each of these once escaped as the JSON library's own exception, or printed the whole value.
        {R"({"publisher_revenue": 1e400})", "impression is not valid JSON: number overflow parsing '1e400'"},
        {"{\"country\": " + std::string(20000, '[') + std::string(20000, ']') + "}",
         "impression:1:140: nested deeper than 128 levels"},
        {R"({"country": [")" + std::string(5000, 'x') + R"("]})", "impression field 'country' is not text: a list"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Expected);
        try
        {
            AdsImpressionData::FromJson(c.Text);
            // Reached only when nothing was thrown. The JSON library's exceptions do not derive
            // from runtime_error, so one that escaped would pass the catch below and fail the test
            // as well.
            ADD_FAILURE() << "read";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(std::string(e.what()).rfind(c.Expected, 0), 0u) << e.what();
            // The second and third inputs run to thousands of characters, so a message under 300
            // cannot be carrying the whole value.
            EXPECT_LT(std::string(e.what()).size(), 300u);
        }
    }
    // A JSON number is accepted for this field and comes out as its text, 2 as "2".
    EXPECT_EQ(AdsImpressionData::FromJson(R"({"country": "US", "adgroup_priority": 2})").adgroup_priority, "2");
}
