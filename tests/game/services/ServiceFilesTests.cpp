/*
 * Feeds broken, odd and valid JSON to the code that reads the game's data files, and checks that
 * bad input costs one logged error rather than a crash, a hang or a half-applied setting. The
 * tests are mostly tables: for each row a fresh temporary directory gets its file, a log capture
 * starts, the reader runs, and then values and error counts are compared. The capture must exist
 * before the reader runs, or its errors go uncounted. BuildSettings is loaded and queried through
 * static calls, so the tests that load it reset it at the end. The last test reads ad impressions
 * straight from text, where failure is an exception instead of a log line.
 */
#include "engine/platform/Log.h"

#include "game/services/BuildSettings.h"
#include "game/services/ads/AdsImpressionData.h"

#include "sdk/SdkConditions.h"
#include "sdk/ads/AdMediationSettings.h"
#include "sdk/ServiceRecord.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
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

    // The defaults are true and 0.5, so a refused row expects exactly that pair. The cut-off
    // {"network": "offline", still expects Online to be true: nothing is taken from a file that
    // does not parse to its end.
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
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load opens it.
        std::ofstream(dir.Path() / "sdk.json") << c.Text;
        Engine::LogCapture log;
        const Sdk::SdkConditions conditions = Sdk::SdkConditions::Load(dir.Path());
        EXPECT_EQ(conditions.Online, c.Online);
        EXPECT_DOUBLE_EQ(conditions.RemoteConfigSeconds, c.RemoteSeconds);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), c.Errors);
        // The line before counts all errors, this one only those containing the file's name. Equal
        // counts mean that no error leaves the name out.
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "sdk.json"), c.Errors) << "the error names the file";
    }
}

// Runs every file against every kind, 5 x 4 = 20 combinations, each in its own directory.
TEST(ServiceFiles, ADataFileThatIsNotARegularFileOfASaneSizeIsOneLineNamingItAndTheDefaultsHold)
{
    namespace fs = std::filesystem;
    struct Kind
    {
        const char* Name;
        std::function<void(const fs::path&)> Make;
        const char* Problem;
    };
    // The 2 MB file is good JSON that would change every default if it were read.
    const std::string huge = R"({"network": "offline", "privacy_url": "https://example.org/p", "cohort": "x", )"
                             R"("statistics_sending": true, "crash_collection": true, "pad": ")" +
                             std::string(2 * 1024 * 1024, 'x') + "\"}";
    // Opening a FIFO for reading blocks until a writer comes, and /dev/zero has no end, so a
    // reader that did not look at the type first would hang here instead of failing. The link must
    // be judged by its target, as "is a device" shows. The padding alone is 2097152 bytes, twice
    // the limit of 1048576.
    const Kind kinds[] = {
        {"directory", [](const fs::path& p) { fs::create_directories(p); }, "is a directory"},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
        {"2 MB", [&](const fs::path& p) { std::ofstream(p) << huge; }, "more than 1048576"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a device"},
    };
    struct File
    {
        // Serves both as the path below the data directory and as the text looked for in the
        // error, so a nested file must be reported with its folder.
        const char* Name;
        // Reads the file as its service does; true when every default held.
        std::function<bool(const fs::path& dataDir)> DefaultsHold;
    };
    const File files[] = {
        {"sdk.json",
         [](const fs::path& d) {
             const Sdk::SdkConditions conditions = Sdk::SdkConditions::Load(d);
             return conditions.Online && conditions.RemoteConfigSeconds == 0.5;
         }},
        {"remote_config.json", [](const fs::path& d) { return Sdk::ReadJsonObject(d / "remote_config.json").empty(); }},
        {"analytics/revenue_settings.json",
         [](const fs::path& d) { return Sdk::ReadJsonObject(d / "analytics/revenue_settings.json").empty(); }},
        {"crash/settings.json",
         [](const fs::path& d) { return Sdk::ReadJsonObject(d / "crash/settings.json").empty(); }},
        {"settings.json",
         [](const fs::path& d) {
             BuildSettings::Load(d);
             return BuildSettings::Get(BuildSettings::PRIVACY_URL) == "https://brindlemoss.example/privacy-policy";
         }},
    };
    for (const File& file : files)
    {
        for (const Kind& kind : kinds)
        {
            SCOPED_TRACE(std::string(file.Name) + " as a " + kind.Name);
            TempDir dir;
            // Only the directory kind creates missing parents; a FIFO, a plain file or a link
            // needs the folder to be there already.
            fs::create_directories(dir.Path() / "analytics");
            fs::create_directories(dir.Path() / "crash");
            kind.Make(dir.Path() / file.Name);
            Engine::LogCapture log;
            EXPECT_TRUE(file.DefaultsHold(dir.Path()));
            // One line in total, of whatever level. With that settled, the two counts below must
            // both be matching the same line, so it gives the file and the problem together.
            ASSERT_EQ(log.Lines().size(), 1u) << log.Joined();
            EXPECT_EQ(log.Count(Engine::LogLevel::Error, file.Name), 1) << log.Joined();
            EXPECT_EQ(log.Count(Engine::LogLevel::Error, kind.Problem), 1) << log.Joined();
        }
    }
    BuildSettings::Reset();
}

TEST(ServiceFiles, OneReaderOfSdkJsonKeepsTheDefaultOfEveryFieldItCannotTake)
{
    struct Case
    {
        std::string Text;
        double FailureRate;
        double LoadSeconds;
        double VideoSeconds;
        int Errors;
    };
    // Fields are judged one by one: load_seconds 7200 is refused and stays 1.0, while
    // video_seconds 10 beside it is taken. Two bad fields make two errors, but an "ads" that is no
    // object makes a single one for all three defaults.
    const Case cases[] = {
        {R"({"ads": {"failure_rate": 0.3, "load_seconds": 2, "video_seconds": 10}})", 0.3, 2.0, 10.0, 0},
        // Once clamped by the ad network's own reader to 1.0 (no ad ever loaded) and 3600 s.
        {R"({"ads": {"failure_rate": 5}})", 0.0, 1.0, 15.0, 1},
        {R"({"ads": {"load_seconds": 7200, "video_seconds": 10}})", 0.0, 1.0, 10.0, 1},
        {R"({"ads": {"failure_rate": -0.5, "video_seconds": 0.2}})", 0.0, 1.0, 15.0, 2},
        {R"({"ads": {"failure_rate": "high", "load_seconds": 3}})", 0.0, 3.0, 15.0, 1},
        {R"({"ads": [1, 2]})", 0.0, 1.0, 15.0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Text);
        TempDir dir;
        std::ofstream(dir.Path() / "sdk.json") << c.Text;
        Engine::LogCapture log;
        // Both readers run under one capture, so an error repeated by the second would double the
        // count, giving 4 instead of 2 in the row with two bad fields.
        const Sdk::SdkConditions conditions = Sdk::SdkConditions::Load(dir.Path());
        const Sdk::AdMediationSettings ads = Sdk::AdMediationSettings::Load(dir.Path());
        EXPECT_DOUBLE_EQ(conditions.Ads.FailureRate, c.FailureRate);
        EXPECT_DOUBLE_EQ(ads.FailureRate, c.FailureRate) << "the ad network reads what the file says";
        EXPECT_DOUBLE_EQ(ads.LoadSeconds, c.LoadSeconds);
        EXPECT_DOUBLE_EQ(ads.VideoSeconds, c.VideoSeconds);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "sdk.json"), c.Errors) << "said once for both readers\n"
                                                                             << log.Joined();
        // Neither phrase contains the other, so the sum counts no phrase twice. An error may speak
        // of one default or of several, but it has to say that they hold.
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "the default holds") +
                      log.Count(Engine::LogLevel::Error, "the defaults hold"),
                  c.Errors);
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
        // The first row leaves its own address loaded and the next expects the shipped one, so
        // each Load has to start again from the shipped values, not from the previous result.
        BuildSettings::Load(dir.Path());
        EXPECT_EQ(BuildSettings::Get(BuildSettings::PRIVACY_URL), c.PrivacyUrl);
        // No row mentions this key, so finding it shows that the file is laid over the shipped
        // settings and does not replace them as a whole.
        EXPECT_TRUE(BuildSettings::Get(BuildSettings::ATTRIBUTION_API_KEY)) << "the shipped key holds";
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "settings.json"), c.Errors);
    }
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
    // A missing flag is normal and silent; only a flag that is present with another type is an
    // error. Both end in the fallback, false.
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
        // A wrongly typed flag is still valid JSON, so this read succeeds and the complaint comes
        // from ReadJsonFlag, which is handed the path to name in its message.
        const nlohmann::json object = Sdk::ReadJsonObject(dir.Path() / "settings.json");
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
    // Column 140 can be worked out: {"country": and its space take 12 characters, and the brace is
    // level 1. The first bracket, at column 13, is level 2, so the 128th, at column 140, is level
    // 129, the first beyond 128.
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
            // Only std::runtime_error is caught below. The JSON library's exceptions derive from
            // std::exception directly, so one that got through would fail the test.
            AdsImpressionData::FromJson(c.Text);
            ADD_FAILURE() << "read";
        }
        catch (const std::runtime_error& e)
        {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; the rest of the message is free.
            EXPECT_EQ(std::string(e.what()).rfind(c.Expected, 0), 0u) << e.what();
            // The inputs run to 5000 characters and more, so a message that quoted the whole value
            // could not stay under 300.
            EXPECT_LT(std::string(e.what()).size(), 300u);
        }
    }
    // A priority given as a number is accepted and kept as text: 2 becomes "2".
    EXPECT_EQ(AdsImpressionData::FromJson(R"({"country": "US", "adgroup_priority": 2})").adgroup_priority, "2");
}
