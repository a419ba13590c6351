/*
 * Drives the analytics, attribution, crash-key and privacy-page services through their public
 * calls, then judges them by what lands in the log and in the files under a temporary data folder.
 * The shared fixture clears the services' static state, starts a harness on that folder and offers
 * readers that turn a JSON-lines file into strings to search. Most tests set stored preferences or
 * consent first, bring a service up next, then call it and read the file back. That order matters,
 * because consent given before start-up and consent given after it take different paths.
 */
#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include "game/core/GameComponents.h"
#include "game/core/SdkLogger.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/BrindlemossAnalytics.h"
#include "game/services/BrindlemossGDPR.h"
#include "game/services/BuildSettings.h"
#include "game/services/analytics/CrashlyticsInit.h"
#include "game/services/analytics/GameAnalyticsSDKService.h"
#include "game/services/analytics/TenjinService.h"

#include "sdk/Dispatcher.h"
#include "sdk/LaunchConsent.h"
#include "sdk/analytics/Attribution.h"
#include "sdk/analytics/GameAnalytics.h"
#include "sdk/crash/CrashReporter.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Brindlemoss::Services;
using Brindlemoss::Casual::SDK::AdsPlacement;
using Brindlemoss::Casual::SDK::AdsType;

namespace
{

// GoogleTest builds a new fixture object for each test, so each one gets its own folder and
// harness. The services are static and outlive both, which is why they are cleared separately.
class AnalyticsSinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        // Clears what an earlier test in the same process may have left before the harness starts,
        // so no test depends on the order of running.
        Forget();
        // As once the bootstrap found the player's consent current: each test switches the services' own consent.
        Sdk::LaunchConsent::Pass();
        Engine::HarnessOptions options;
        // Points the harness at the temporary folder, so the paths the tests read and the settings
        // they write are relative to the same root.
        options.DataDir = _dir.Path();
        _harness = std::make_unique<Engine::Harness>(options);
    }

    void TearDown() override
    {
        // The harness goes before the statics are cleared, so anything its teardown still changes
        // in them is cleared too.
        _harness.reset();
        Forget();
    }

    // Puts the game services back first and then shuts down the SDK layer beneath them. It runs
    // before and after each test, so it has to work on services that never came up. A new service
    // with static state needs its reset here, or its state leaks into the next test.
    static void Forget()
    {
        GameAnalyticsSDKService::Reset();
        BrindlemossGDPR::Reset();
        BrindlemossAbTestManager::Reset();
        CrashlyticsInit::Reset();
        TenjinService::Reset();
        BuildSettings::Reset();
        Sdk::GameAnalytics::Shutdown();
        Sdk::CrashReporter::Shutdown();
        Sdk::Attribution::Shutdown();
        Sdk::Dispatcher::Reset();
    }

    // A file that does not exist gives an empty list, just as an empty file does. Tests rely on
    // this to show that nothing was written, so an emptiness check alone does not prove that the
    // sink was running.
    std::vector<std::string> Lines(const std::string& relative) const
    {
        std::vector<std::string> lines;
        std::ifstream in(_dir.Path() / relative);
        for (std::string line; std::getline(in, line);)
        {
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> GaLines() const { return Lines("analytics/game_analytics.jsonl"); }

    // Counts lines rather than occurrences: a line holding the fragment twice still adds one.
    int Count(const std::vector<std::string>& lines, const std::string& fragment) const
    {
        int n = 0;
        for (const auto& line : lines)
        {
            n += line.find(fragment) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    // Brings the crash reporter's sink up, as its component does when the bootstrap starts.
    void StartCrashReporter()
    {
        H().World().CreateObject("Crash")->AddComponent<CrashlyticsInit>();
        // The component comes up through world updates, not inside AddComponent, so a few frames
        // must pass before it counts as initialized.
        H().Step(3);
        ASSERT_TRUE(CrashlyticsInit::IsInitialized());
    }

    Engine::Harness& H() { return *_harness; }

    const std::filesystem::path& Dir() const { return _dir.Path(); }

private:
    // Declared before the harness and so destroyed after it: the folder outlasts whatever uses it.
    TempDir _dir;
    std::unique_ptr<Engine::Harness> _harness;
};

} // namespace

TEST_F(AnalyticsSinks, AnAcceptanceBeforeTheServiceIsUpIsSentOnceRightAfterItComesUp)
{
    H().Prefs().SetInt("gdpr_status", 4);
    // With the service down the acceptance can only be remembered. The flag checked next holds it
    // until Initialize sends the event and clears it.
    GameAnalyticsSDKService::SetConsent(true);
    EXPECT_TRUE(GameAnalyticsSDKService::NeedsConsentEventAfterInit());
    EXPECT_TRUE(GaLines().empty()) << "nothing is sent while the service is down";
    GameAnalyticsSDKService::Initialize(nullptr);
    // The second call must change nothing; if it ran the start-up again, the count of AcceptGDPR
    // below could be 2.
    GameAnalyticsSDKService::Initialize(nullptr);
    H().StepSeconds(1.0f);
    const auto lines = GaLines();
    ASSERT_FALSE(lines.empty());
    // Checks the first line, not just any line: the acceptance must precede whatever else start-up
    // records.
    EXPECT_NE(lines.front().find(R"("event_id":"AcceptGDPR")"), std::string::npos) << lines.front();
    EXPECT_EQ(Count(lines, "AcceptGDPR"), 1);
    EXPECT_FALSE(GameAnalyticsSDKService::NeedsConsentEventAfterInit());
}

TEST_F(AnalyticsSinks, AWithdrawalBeforeTheServiceIsUpSendsNothingAndLeavesSubmissionOff)
{
    GameAnalyticsSDKService::SetConsent(false);
    GameAnalyticsSDKService::Initialize(nullptr);
    // A level start would normally leave a line, so the empty file below shows that submission is
    // off rather than that nothing was tried.
    BrindlemossAnalytics::StartLevel("Level 1");
    H().StepSeconds(1.0f);
    EXPECT_FALSE(Sdk::GameAnalytics::EventSubmissionEnabled());
    EXPECT_TRUE(GaLines().empty());
}

TEST_F(AnalyticsSinks, WithdrawalReachesTheServiceBeforeSubmissionStops)
{
    H().Prefs().SetInt("gdpr_status", 4);
    GameAnalyticsSDKService::Initialize(nullptr);
    // The withdrawal is itself an event, so it must be sent before submission is switched off. In
    // the reverse order it would be dropped and the file would be empty. The level start after it
    // must leave no line, which makes one line in all.
    GameAnalyticsSDKService::SetConsent(false);
    BrindlemossAnalytics::StartLevel("Level 1");
    const auto lines = GaLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(R"("event_id":"WithdrawGDPR")"), std::string::npos);
}

TEST_F(AnalyticsSinks, LevelAndAdEventsCarryTheirTiersAndNames)
{
    H().Prefs().SetInt("gdpr_status", 4);
    GameAnalyticsSDKService::Initialize(nullptr);
    BrindlemossAnalytics::EndLevel("Level 7", 12, true, 2);
    BrindlemossAnalytics::EndLevel("Level 8", 3, false, 0);
    BrindlemossAnalytics::AdShow(AdsType::Rewarded, AdsPlacement::keys, "undefined");
    BrindlemossAnalytics::AdShow(AdsType::Banner, AdsPlacement::none, "undefined");
    BrindlemossAnalytics::AdClick(AdsType::Interstitial, AdsPlacement::after_level, "undefined");
    BrindlemossAnalytics::AdFailed(AdsType::Rewarded, AdsPlacement::coins, "undefined");
    Engine::LogCapture log;
    // The cast forces a type with no name to send. The call must log one warning quoting the
    // number 7 and add no line to the file.
    GameAnalyticsSDKService::SendNewAdEvent(Sdk::AdAction::Show, static_cast<AdsType>(7), AdsPlacement::none, "x");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Ads type name=7 undefined for sending to GA"), 1);

    // Six accepted calls give seven lines in call order, since the rewarded show writes two: a
    // resource gain for the placement, then the ad event. For the first call, level 7 won with
    // score 12 and reason 2 becomes Complete, "Level 7", "Reason 2" and score 12.
    const std::vector<std::string> expected = {
        R"("category":"progression","status":"Complete","progression01":"Level 7","progression02":"Reason 2","score":12)",
        R"("category":"progression","status":"Fail","progression01":"Level 8","progression02":"Reason 0","score":3)",
        R"("category":"resource","flow":"Source","currency":"Rewarded","amount":1.0,"item_type":"keys","item_id":"keys")",
        R"("category":"ads","action":"Show","ad_type":"RewardedVideo","sdk_name":"undefined","placement":"keys")",
        R"("category":"ads","action":"Show","ad_type":"Banner","sdk_name":"undefined","placement":"none")",
        R"("category":"ads","action":"Clicked","ad_type":"Interstitial","sdk_name":"undefined","placement":"after_level")",
        R"("category":"ads","action":"FailedShow","ad_type":"RewardedVideo","sdk_name":"undefined","placement":"coins")",
    };
    const auto lines = GaLines();
    ASSERT_EQ(lines.size(), expected.size()) << "a banner shown gives no resource event; a bad type nothing";
    // Each expected text is a fragment of its line, so fields outside it may change without
    // breaking the test, while the order and adjacency of the fields inside it may not.
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
    }
}

TEST_F(AnalyticsSinks, TheCohortIsReportedOnlyForAPlayerWithAStoredCohort)
{
    H().Prefs().SetInt("gdpr_status", 4);
    GameAnalyticsSDKService::Initialize(nullptr);
    // No cohort is stored yet, so even an explicit cohort name passed in must send nothing.
    BrindlemossAnalytics::SendToAnalytics("v183ads45");
    EXPECT_TRUE(GaLines().empty());
    H().Prefs().SetString("cohort", "no_gates");
    BrindlemossAnalytics::SendPlayerCohortToAnalytics();
    // Sent after the cohort report to show that the cohort also travels as a dimension on later,
    // unrelated events.
    BrindlemossAnalytics::StartLevel("Level 1");
    const auto lines = GaLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("event_id":"PlayerCohort:no_gates")"), std::string::npos);
    EXPECT_NE(lines[1].find(R"("custom_01":"no_gates")"), std::string::npos) << "custom dimension 1";
}

TEST_F(AnalyticsSinks, CrashKeysNeedAKeyAndAValueAndRefreshTheTimeFromStart)
{
    StartCrashReporter();
    Sdk::CrashReporter::SetCrashCollectionEnabled(true);
    H().StepSeconds(2.0f);
    // Either half being empty rejects the whole call. The time key must not be written on its own
    // either, hence the check for no keys at all.
    BrindlemossAnalytics::SetCrashlyticsDataKey("last_ads_error", "");
    BrindlemossAnalytics::SetCrashlyticsDataKey("", "x");
    EXPECT_TRUE(Sdk::CrashReporter::CustomKeys().empty()) << "time_from_start included";
    BrindlemossAnalytics::SetCrashlyticsDataKey("last_ads_unit_id", "unit-7");
    const auto& keys = Sdk::CrashReporter::CustomKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.at("last_ads_unit_id"), "unit-7");
    EXPECT_NEAR(std::stod(keys.at("time_from_start")), 2.0, 0.05);
    // The keys in memory can be ahead of the file, so the file is flushed before it is read.
    Sdk::CrashReporter::FlushKeysFile();
    std::ifstream saved(Dir() / "crash" / "keys.json");
    // The empty braces stand for the end-of-stream iterator, so the whole file is read. The
    // fragment searched for has a space after the colon, unlike those for the event lines, because
    // this file is laid out differently.
    std::string text((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_NE(text.find(R"("last_ads_unit_id": "unit-7")"), std::string::npos) << text;
    // The pair is one set: a line for each key in the record, the time first.
    std::vector<std::string> keyLines;
    for (const std::string& line : Lines("crash/events.jsonl"))
    {
        // The record also holds other events, such as the switching of collection, so only key
        // lines are kept.
        if (line.find(R"("event":"key")") != std::string::npos)
        {
            keyLines.push_back(line);
        }
    }
    ASSERT_EQ(keyLines.size(), 2u);
    EXPECT_NE(keyLines[0].find(R"("key":"time_from_start")"), std::string::npos) << keyLines[0];
    EXPECT_NE(keyLines[1].find(R"("key":"last_ads_unit_id","value":"unit-7")"), std::string::npos) << keyLines[1];
}

TEST_F(AnalyticsSinks, TheKeysFileCatchesUpWithTheLastSetOnAFlushAndAtShutdown)
{
    StartCrashReporter();
    Sdk::CrashReporter::SetCrashCollectionEnabled(true);
    // Reopens the file on each call, so it sees the current contents. Parsing throws if the file
    // is missing or cut short, which fails the test.
    const auto savedKeys = [&] {
        std::ifstream in(Dir() / "crash" / "keys.json");
        return nlohmann::json::parse(in);
    };
    // Sets in quick succession may be written as one; whatever was skipped, the file ends as the last set left it.
    for (const bool flushFirst : {true, false})
    {
        SCOPED_TRACE(flushFirst ? "flushed" : "at shutdown");
        for (int i = 0; i < 200; ++i)
        {
            Sdk::CrashReporter::SetCustomKeys({{"round", flushFirst ? "a" : "b"}, {"value", std::to_string(i)}});
        }
        if (flushFirst)
        {
            Sdk::CrashReporter::FlushKeysFile();
            // Compares the whole file with memory, which is done only in this pass, while the
            // reporter is still up.
            EXPECT_EQ(savedKeys(), nlohmann::json(Sdk::CrashReporter::CustomKeys()));
        }
        else
        {
            Sdk::CrashReporter::Shutdown();
        }
        const nlohmann::json saved = savedKeys();
        EXPECT_EQ(saved.value("round", ""), flushFirst ? "a" : "b") << saved.dump();
        EXPECT_EQ(saved.value("value", ""), "199") << saved.dump();
    }
    EXPECT_FALSE(std::filesystem::exists(Dir() / "crash" / "keys.json.tmp")) << "no temporary left behind";
}

TEST_F(AnalyticsSinks, ImpressionsAndExceptionsReachTheCrashReporterOnlyWithConsent)
{
    StartCrashReporter();
    AdsImpressionData impression;
    impression.adunit_id = "u1";
    impression.adunit_name = "Rewarded main";
    impression.adunit_format = "rewarded";
    impression.currency = "USD";
    impression.publisher_revenue = "0.0123";
    impression.network_name = "network-a";
    impression.precision = "estimated";
    BrindlemossAnalytics::SendAdsImpression(&impression);
    BrindlemossAnalytics::SendException(BrindlemossErrorType::ads_parse_impression_error,
                                        std::runtime_error("bad impression"));
    EXPECT_TRUE(Lines("crash/events.jsonl").empty()) << "collection is off until consent";

    CrashlyticsInit::SetConsent(true);
    // A null impression is ignored. With the line for switching collection on, the impression and
    // the exception, the file must hold exactly three lines, so the two calls made before consent
    // were dropped and not queued.
    BrindlemossAnalytics::SendAdsImpression(nullptr);
    BrindlemossAnalytics::SendAdsImpression(&impression);
    BrindlemossAnalytics::SendException(BrindlemossErrorType::ads_parse_impression_error,
                                        std::runtime_error("bad impression"));
    const auto lines = Lines("crash/events.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(R"("event":"crash_collection","enabled":true)"), std::string::npos);
    EXPECT_NE(lines[1].find(R"("name":"ad_impression_shown","params":{"adunit_id":"u1","adunit_name":"Rewarded main",)"
                            R"("adunit_format":"rewarded","currency":"USD","publisher_revenue":"0.0123",)"
                            R"("network_name":"network-a","precision":"estimated"})"),
              std::string::npos)
        << lines[1];
    EXPECT_NE(lines[2].find(R"("event":"exception","type":"runtime_error","message":"bad impression")"),
              std::string::npos)
        << lines[2];
}

TEST_F(AnalyticsSinks, TheAttributionKeyComesFromTheSettingsAndIsNeverWrittenOrLogged)
{
    struct Case
    {
        std::string Key;
        bool Starts;
    };

    // The accepted key has 32 characters, 26 capitals and 6 digits. Each other case breaks one
    // thing: lower case at the same length, only 10 characters, or a hyphen as the 32nd character.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", true},
        {"abcdefghijklmnopqrstuvwxyz012345", false},
        {"ABCDEFGHIJ", false},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-", false},
    };
    H().Prefs().SetInt("gdpr_status", 4);
    H().Prefs().SetString("cohort", "simplified");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Key);
        TenjinService::Reset();
        Sdk::Attribution::Shutdown();
        // Settings read for the previous case must be forgotten, or the new file would not be
        // seen.
        BuildSettings::Reset();
        // Removes the previous case's record, so that the line counts below belong to this case
        // alone.
        std::filesystem::remove(Dir() / "analytics" / "attribution.jsonl");
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before Initialize needs it.
        std::ofstream(Dir() / "settings.json") << R"({"attribution_api_key": ")" << c.Key << "\"}";
        Engine::LogCapture log;
        TenjinService::Initialize();
        EXPECT_EQ(TenjinService::IsInitialized(), c.Starts);
        // Holds for rejected keys as well: the error may say that the key is bad but must not
        // quote it.
        EXPECT_EQ(log.Joined().find(c.Key), std::string::npos);
        const auto lines = Lines("analytics/attribution.jsonl");
        for (const auto& line : lines)
        {
            EXPECT_EQ(line.find(c.Key), std::string::npos) << line;
        }
        if (c.Starts)
        {
            ASSERT_EQ(lines.size(), 4u);
            // The stored cohort "simplified" is reported as subversion 3, and this must come
            // before the connect line.
            EXPECT_NE(lines[1].find(R"("event":"app_subversion","value":3)"), std::string::npos) << lines[1];
            EXPECT_NE(lines[2].find(R"("event":"connect")"), std::string::npos);
            EXPECT_NE(lines[3].find(R"("event":"opt_in")"), std::string::npos);
        }
        else
        {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(log.Count(Engine::LogLevel::Error, "attribution: the API key is not"), 1);
        }
    }
}

TEST_F(AnalyticsSinks, ThePrivacyAddressMustBeHttp)
{
    const std::pair<std::string, bool> cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org/privacy", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& [url, opens] : cases)
    {
        SCOPED_TRACE(url);
        BuildSettings::Reset();
        std::ofstream(Dir() / "settings.json") << R"({"privacy_url": ")" << url << "\"}";
        Engine::LogCapture log;
        // A harness run opens no browser; an accepted address is only logged. Each case must
        // therefore leave exactly one of the two messages, and the other count must be zero.
        BrindlemossGDPR::OpenPrivacyUrl();
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "privacy policy not opened"), opens ? 0 : 1);
        EXPECT_EQ(log.Count(Engine::LogLevel::Info, "privacy policy (headless, not opened): " + url), opens ? 1 : 0);
    }
}

TEST_F(AnalyticsSinks, ShippedSettingsHoldAWellFormedAttributionKeyAndAnHttpsPrivacyAddress)
{
    // This test writes no settings.json of its own, so the values come from the settings shipped
    // with the game.
    const auto key = BuildSettings::Get(BuildSettings::ATTRIBUTION_API_KEY);
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(Sdk::Attribution::IsWellFormedKey(*key));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // address begins with https. A missing address also fails here.
    EXPECT_EQ(BuildSettings::Get(BuildSettings::PRIVACY_URL).value_or("").rfind("https://", 0), 0u);
}

TEST_F(AnalyticsSinks, ACrashReporterWhoseFolderCannotBeWrittenStaysDownAndSaysSo)
{
    // A plain file takes the name of the folder, so the folder cannot be created and start-up has
    // to fail.
    std::ofstream(Dir() / "crash") << "a file where the folder should be";
    Engine::LogCapture log;
    H().World().CreateObject("Crash")->AddComponent<CrashlyticsInit>();
    H().Step(3);
    EXPECT_FALSE(CrashlyticsInit::IsInitialized());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Could not resolve all crash reporter dependencies"), 1);
    // Consent given after the failed start must not bring the reporter up. The key and value that
    // follow are both non-empty, so they are dropped because the reporter is down, not because
    // they were rejected as incomplete.
    CrashlyticsInit::SetConsent(true);
    BrindlemossAnalytics::SetCrashlyticsDataKey("session_length", "3.5");
    EXPECT_TRUE(Sdk::CrashReporter::CustomKeys().empty());
}
