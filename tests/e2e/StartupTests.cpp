/*
 * Launches the game in a headless harness and follows it from the loading scene through the
 * consent check and the remote configuration to the main scene. A test first prepares the
 * preferences store and the JSON files, then calls Launch, steps the clock, and reads back
 * preferences, log lines and the record files the services append to. Store and files have to be
 * in place before Launch, because they stand for what an earlier run or the network left for this
 * one. Several tests launch repeatedly on the same data directory, so what one launch stores is
 * the starting point of the next unless the test resets it.
 */
#include "ServicesFixture.h"

#include "engine/animation/Animator.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include "game/core/GameManager.h"
#include "game/interface/GuiController.h"

using Brindlemoss::Services::BrindlemossGDPR;
using Brindlemoss::Services::ServicesInitializer;

namespace
{

// The [BMS] info lines in the order they were written.
std::vector<std::string> ServiceLines(const Engine::LogCapture& log)
{
    std::vector<std::string> lines;
    for (const auto& line : log.Lines())
    {
        // Searching backwards from position 0 can match only at the very start, so a line that
        // merely quotes the tag further on is left out.
        if (line.Text.rfind("[BMS] ", 0) == 0)
        {
            // The tag and its blank take 6 characters: "[BMS] Load main scene" is kept as "Load
            // main scene".
            lines.push_back(line.Text.substr(6));
        }
    }
    return lines;
}

// Where each expected line first appears after the previous one; a missing one fails with its text.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    // The position is kept from one expected line to the next and never moves back, which is what
    // turns the search into an order check. With lines A, X, B and expected A, B: A is found at 0,
    // X is skipped, B is found at 2.
    size_t at = 0;
    for (const std::string& want : expected)
    {
        while (at < lines.size() && lines[at] != want)
        {
            ++at;
        }
        // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
        // goes on with its later checks.
        ASSERT_LT(at, lines.size()) << "missing, or out of order: \"" << want << "\"";
        // Moving past the match keeps one logged line from satisfying two expected ones, so a text
        // expected twice has to be logged twice.
        ++at;
    }
}

} // namespace

class Startup : public ServicesFixture
{};

TEST_F(Startup, ServicesComeUpInTheirOrderAndTheMainSceneLoadsOnceBehindTheLoadingScreen)
{
    // The accepted version 4 equals the target that applies without a remote raise, so the consent
    // check passes without a screen.
    WriteStore([](auto& store) { store.SetInt("gdpr_status", 4); });
    WriteFile("remote_config.json", R"({"cohort": "v183ads30"})");
    // The capture has to exist before Launch, since the first expected lines are written while the
    // services come up.
    Engine::LogCapture log;
    Launch();
    H().Step();
    ASSERT_FALSE(ConsentShown()) << "consent was given at an earlier launch";
    ASSERT_TRUE(H().StepUntil([&] { return ServicesInitializer::MainLoaded(); }, 2.0f));
    // The loading screen waits 1.5 s before it loads; until then the bar is as the screen made it.
    auto* bar = H().World().Find("SceneLoaderCanvas/Progress/Fill");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetComponent<Engine::Image>()->FillAmount(), 0.0f);
    // 1.4 s stays just short of the 1.5 s wait, so the loading scene must still be up; the next
    // second covers the remaining 0.1 s and the load.
    H().StepSeconds(1.4f);
    EXPECT_EQ(SceneName(), "loading_scene");
    ASSERT_TRUE(StepUntilMainScene(1.0f));
    H().Step();

    // Other service lines may lie between these; only their relative order is fixed. The target
    // and the sent cohort are expected after the scene load has been requested.
    ExpectInOrder(ServiceLines(log), {
                                         "Brindlemoss SDK Initialize",
                                         "Brindlemoss localization loaded. Device lang -> English",
                                         "Read target consent version 4",
                                         "Current accepted consent version->4 target->4 status->True",
                                         "Initialize Services",
                                         "Call init the FacebookService",
                                         "GA enabled",
                                         "Init remote enabled",
                                         "TenjinService start initialize",
                                         "Activate app the Facebook SDK",
                                         "Initialize cohort",
                                         "Received cohort from GA v183ads30",
                                         "Initialized cohort v183ads30",
                                         "Load main scene",
                                         "Received GDPR target from GA 4",
                                         "Send cohort v183ads30 - 1",
                                     });
    // ExpectInOrder would not notice a second load further down the log, so the number of loads is
    // checked separately.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Load main scene"), 1);
    EXPECT_EQ(H().Prefs().GetString("cohort"), "v183ads30");
    EXPECT_NE(Brindlemoss::Casual::SDK::GameManager::Instance(), nullptr);
    EXPECT_TRUE(ServicesInitializer::InstanceExist()) << "the bootstrap lives on in the main scene";
    // The attribution service heard the cohort stored by the earlier launch: none on this first one.
    for (const auto& line : Lines("analytics/attribution.jsonl"))
    {
        EXPECT_EQ(line.find("app_subversion"), std::string::npos) << line;
    }
}

TEST_F(Startup, AFreshRunThatNeverAcceptsWritesNoRecordAndStartsNothing)
{
    Launch();
    // 20 s is well beyond both the 5 s limit on waiting for a remote configuration and the 1.5 s
    // loading wait, so a run not held back by consent would have left the loading scene by now.
    H().StepSeconds(20.0f);
    EXPECT_TRUE(ConsentShown());
    EXPECT_EQ(SceneName(), "loading_scene");
    EXPECT_FALSE(ServicesInitializer::Instance()->ServicesStarted());
    for (const auto& [record, lines] : RecordSizes())
    {
        EXPECT_EQ(lines, 0u) << record;
    }
    // The keys file is checked by its existence, apart from the records, which are judged by their
    // number of lines.
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "crash" / "keys.json"));
    EXPECT_FALSE(H().Prefs().HasKey("cohort")) << "no cohort before consent";
    EXPECT_FALSE(H().Prefs().HasKey("gdpr_status"));
}

TEST_F(Startup, OkWorksOnlyOnceTheBoxIsTickedAndTickingAgainUnticks)
{
    Launch();
    ASSERT_TRUE(H().StepUntil([&] { return ConsentShown(); }, 1.0f));
    H().StepSeconds(0.5f);
    TapConsent("Panel/Card/OKButton");
    // A few frames give a tap that was wrongly taken the time to reach the store, so that the
    // missing key below means something.
    H().Step(3);
    EXPECT_FALSE(H().Prefs().HasKey("gdpr_status")) << "OK is disabled before the tick";
    TapConsent("Panel/Card/AcceptButton");
    EXPECT_TRUE(Consent()->IsAccepted());
    EXPECT_TRUE(Consent()->_okBtn->Interactable);
    // With the box ticked the two images are expected in opposite states: _acceptInactiveImg on,
    // _okInactiveImg off.
    EXPECT_TRUE(Consent()->_acceptInactiveImg->ActiveSelf());
    EXPECT_FALSE(Consent()->_okInactiveImg->ActiveSelf());
    TapConsent("Panel/Card/AcceptButton");
    EXPECT_FALSE(Consent()->_okBtn->Interactable) << "a second tap unticks";
    TapConsent("Panel/Card/OKButton");
    H().Step(3);
    EXPECT_FALSE(H().Prefs().HasKey("gdpr_status"));

    // Asked again while it is up: the box is reset, the window does not fade in anew.
    TapConsent("Panel/Card/AcceptButton");
    auto* animator = Consent()->_animator.Get();
    // A ShowWindow state started anew would fall back to 0 and fail the comparison below. Equal
    // times are allowed there, as the test steps no frame between the two readings.
    const float shownFor = animator->NormalizedTime();
    BrindlemossGDPR::ShowGDPR();
    EXPECT_FALSE(Consent()->IsAccepted());
    EXPECT_FALSE(Consent()->_okBtn->Interactable);
    EXPECT_EQ(animator->CurrentStateName(), "ShowWindow");
    EXPECT_GE(animator->NormalizedTime(), shownFor);

    // ShowGDPR has cleared the tick, so the box needs another tap before OK reacts.
    TapConsent("Panel/Card/AcceptButton");
    TapConsent("Panel/Card/OKButton");
    EXPECT_EQ(H().Prefs().GetInt("gdpr_status"), 4);
    EXPECT_EQ(animator->CurrentStateName(), "HideWindow");
    ASSERT_TRUE(StepUntilMainScene());
}

TEST_F(Startup, AcceptedConsentReachesEveryRecordAndWithdrawingStopsThem)
{
    // Today's daily reward is claimed, so the main screen (and its settings button) is what the main scene shows.
    WriteStore([](Engine::PreferencesStore& p) {
        p.SetString(Brindlemoss::Casual::SDK::GameManager::LAST_DAILY_REWARD,
                    Brindlemoss::Casual::SDK::GameManager::DateToString(Engine::Clock::Now()));
    });
    Launch();
    AcceptThroughScreen();
    ASSERT_TRUE(StepUntilMainScene());
    auto& game = *Brindlemoss::Casual::SDK::GameManager::Instance();
    game.StartGame();
    game.LevelCompleted(false, false, 0);
    H().StepSeconds(6.0f); // a session-length key
    // This also gives the check after the withdrawal its weight: each record is known to be
    // written by this kind of play, so a record that stops growing was really stopped.
    for (const auto& [record, lines] : RecordSizes())
    {
        EXPECT_GT(lines, 0u) << record;
    }
    // Back from the background: attribution reconnects and the session length starts again from there.
    const size_t connects = Lines("analytics/attribution.jsonl").size();
    H().World().SendApplicationPause(true);
    H().World().SendApplicationPause(false);
    EXPECT_EQ(Lines("analytics/attribution.jsonl").size(), connects + 1);
    EXPECT_NE(Lines("analytics/attribution.jsonl").back().find(R"("event":"connect")"), std::string::npos);
    H().StepSeconds(5.5f);
    // Counted from the resume, the key can be at most about 5.5 s. Had the session gone on from
    // before the pause, the 6 s stepped earlier would put it above 11.
    EXPECT_LT(std::stod(Sdk::CrashReporter::CustomKeys().at("session_length")), 5.6);
    const auto ga = Lines("analytics/game_analytics.jsonl");
    // Calling front() on an empty vector is undefined, so an empty record has to end the test
    // here.
    ASSERT_FALSE(ga.empty());
    EXPECT_NE(ga.front().find(R"("event_id":"AcceptGDPR")"), std::string::npos)
        << "the acceptance made before the service was up is its first event";

    // Withdrawing from the settings window, as a person would.
    auto& gui = *game.Gui;
    TapAt(*gui.SettingsButton.Get());
    H().StepSeconds(0.5f);
    // While consent is given, the settings window offers the withdrawal in place of the privacy
    // button.
    ASSERT_TRUE(gui.WithdrawConsentBnt->ActiveInHierarchy());
    ASSERT_FALSE(gui.PrivacyButton->ActiveSelf());
    TapAt(*gui.WithdrawConsentBnt.Get());
    H().Step();
    // The default of -1 tells a stored 0, which marks a withdrawal, from a key that is missing
    // altogether.
    EXPECT_EQ(H().Prefs().GetInt("gdpr_status", -1), 0);
    EXPECT_FALSE(BrindlemossGDPR::GetGDPRStatus());
    // Each service's last line must be its own switching off; anything written after it would take
    // its place at the end and fail the loop below.
    const std::map<std::string, std::string> lastLines{
        {"analytics/game_analytics.jsonl", R"("event_id":"WithdrawGDPR")"},
        {"crash/events.jsonl", R"("event":"crash_collection","enabled":false)"},
        {"analytics/revenue.jsonl", R"("event":"statistics_sending","enabled":false)"},
        {"analytics/attribution.jsonl", R"("event":"opt_out")"},
    };
    for (const auto& [record, text] : lastLines)
    {
        EXPECT_NE(Lines(record).back().find(text), std::string::npos) << record << ": " << Lines(record).back();
    }
    // The sizes are taken after the withdrawal's own lines. What follows repeats the actions that
    // filled the records before: a game, a level, a pause and resume, and enough time for two
    // session-length keys.
    const auto before = RecordSizes();
    game.StartGame();
    game.LevelCompleted(true, false, 0);
    H().World().SendApplicationPause(true);
    H().World().SendApplicationPause(false);
    H().StepSeconds(12.0f);
    EXPECT_EQ(RecordSizes(), before) << "nothing reaches a record after the withdrawal";

    // The screen is back; accepting there switches consent on again without restarting the services.
    Engine::LogCapture log;
    AcceptThroughScreen();
    H().Step();
    EXPECT_EQ(H().Prefs().GetInt("gdpr_status"), 4);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Initialize Services"), 0);
    EXPECT_NE(Lines("analytics/game_analytics.jsonl").back().find(R"("event_id":"AcceptGDPR")"), std::string::npos);
    EXPECT_NE(Lines("analytics/attribution.jsonl").back().find(R"("event":"opt_in")"), std::string::npos);
}

TEST_F(Startup, ARemoteTargetAboveTheBuildsVersionAsksAgainAtTheNextLaunch)
{
    // No target is stored, so the first launch compares the accepted 4 with the build's own 4 and
    // passes. The remote 5 arrives later in that run and counts against the player from the second
    // launch on.
    WriteStore([](auto& store) { store.SetInt("gdpr_status", 4); });
    WriteFile("remote_config.json", R"({"gdpr_target": "5"})");
    Launch();
    ASSERT_TRUE(StepUntilMainScene());
    EXPECT_EQ(H().Prefs().GetInt("gdpr_target"), 5);
    EXPECT_TRUE(BrindlemossGDPR::GetGDPRStatus()) << "this run keeps the consent it started with";
    EXPECT_FALSE(ConsentShown());

    Launch();
    // 3 s is longer than the 1.5 s loading wait, so the scene is still the loading one because
    // consent holds it there.
    H().StepSeconds(3.0f);
    EXPECT_TRUE(ConsentShown());
    EXPECT_EQ(SceneName(), "loading_scene");
    EXPECT_FALSE(ServicesInitializer::Instance()->ServicesStarted());
    AcceptThroughScreen();
    EXPECT_EQ(H().Prefs().GetInt("gdpr_status"), 5) << "the version accepted is the one asked for";
    ASSERT_TRUE(StepUntilMainScene());
}

TEST_F(Startup, RemoteConsentTargets)
{
    struct Case
    {
        const char* Remote;
        int StoredBefore; // -1: none stored
        int StoredTarget; // -1: not stored
        bool Error;
    };

    // The build asks for version 4. Remote 5 and 9 lie above it and are stored; 4 and 3 are not.
    // "abc" and "5x" are not whole numbers and log one error each, leaving the stored value as it
    // was. A stored 6 gives way to a remote 5, since 5 is still above 4.
    const Case cases[] = {
        {"5", -1, 5, false},   {"9", -1, 9, false},  {"4", -1, -1, false}, {"3", -1, -1, false},
        {"abc", -1, -1, true}, {"5x", -1, -1, true}, {"5", 6, 5, false},   {"abc", 6, 6, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Remote);
        WriteStore([&](auto& store) {
            store.SetInt("gdpr_status", 4);
            // The store outlives the launch, so a target stored by the previous case has to go
            // before this one begins.
            store.DeleteKey("gdpr_target");
            if (c.StoredBefore > 0)
            {
                // Accepted at that version, so this launch needs no screen.
                store.SetInt("gdpr_target", c.StoredBefore);
                store.SetInt("gdpr_status", c.StoredBefore);
            }
        });
        WriteFile("remote_config.json", std::string(R"({"gdpr_target": ")") + c.Remote + "\"}");
        Engine::LogCapture log;
        Launch();
        ASSERT_TRUE(StepUntilMainScene());
        EXPECT_EQ(H().Prefs().GetInt("gdpr_target", -1), c.StoredTarget);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Critical error parse target GDPR"), c.Error ? 1 : 0);
        // Without a stored target the build's 4 applies. A configuration that arrives in time
        // changes the target within the same run: with 6 stored and 5 received, it ends at 5.
        EXPECT_EQ(BrindlemossGDPR::TargetVersion(), c.StoredTarget > 0 ? c.StoredTarget : 4);
    }
}

TEST_F(Startup, WithTheNetworkOffTheLoadingSceneGoesOnAfterFiveSeconds)
{
    struct Case
    {
        const char* StoredCohort; // nullptr: none stored
        const char* Cohort;
    };

    // Offline, a first run falls back to "control", while a player who already has a cohort keeps
    // it.
    const Case cases[] = {{nullptr, "control"}, {"v182ads45", "v182ads45"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Cohort);
        WriteStore([&](auto& store) {
            store.SetInt("gdpr_status", 4);
            if (c.StoredCohort)
            {
                store.SetString("cohort", c.StoredCohort);
            }
            else
            {
                store.DeleteKey("cohort");
            }
        });
        WriteFile("sdk.json", R"({"network": "offline"})");
        // The file names a third cohort that neither case expects, so a configuration read in
        // spite of the missing network would show up.
        WriteFile("remote_config.json", R"({"cohort": "simplified"})");
        Engine::LogCapture log;
        Launch();
        // 4.9 s and then 0.2 s more straddle the limit of 5 s: still waiting before it, main scene
        // requested just after it.
        H().StepSeconds(4.9f);
        EXPECT_TRUE(ServicesInitializer::Instance()->WaitingForRemoteConfig());
        EXPECT_FALSE(ServicesInitializer::MainLoaded());
        H().StepSeconds(0.2f);
        EXPECT_TRUE(ServicesInitializer::MainLoaded());
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "No remote configuration after 5"), 1);
        ASSERT_TRUE(StepUntilMainScene(2.0f));
        EXPECT_EQ(H().Prefs().GetString("cohort"), c.Cohort);
        EXPECT_EQ(Brindlemoss::Services::BrindlemossAbTestManager::GetPlayerCohort(), c.Cohort);
    }
}

TEST_F(Startup, RemoteCohortIsStoredAtEveryLaunch)
{
    struct Case
    {
        const char* Remote;
        int Number;
    };

    // An unknown name is stored as received, but its number is 1, the same as for "v183ads30".
    const Case cases[] = {{"simplified", 3}, {"no_gates", 2}, {"v183ads30", 1}, {"unknown_one", 1}};
    // The store is written once, before the loop, so each later case starts with the cohort of the
    // one before and its launch has to replace it.
    WriteStore([](auto& store) {
        store.SetInt("gdpr_status", 4);
        store.SetString("cohort", "v182ads30");
    });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Remote);
        WriteFile("remote_config.json", std::string(R"({"cohort": ")") + c.Remote + "\"}");
        Launch();
        ASSERT_TRUE(StepUntilMainScene());
        EXPECT_EQ(H().Prefs().GetString("cohort"), c.Remote);
        EXPECT_EQ(Brindlemoss::Services::BrindlemossAbTestManager::GetCohortInt(), c.Number);
    }
}

TEST_F(Startup, ALateRemoteConfigurationIsKeptForTheNextLaunchWithoutReloading)
{
    WriteStore([](auto& store) { store.SetInt("gdpr_status", 4); });
    // The configuration takes 8 s, longer than the 5 s the loading scene waits for it, so the run
    // starts on the fallback.
    WriteFile("sdk.json", R"({"remote_config_seconds": 8})");
    WriteFile("remote_config.json", R"({"cohort": "simplified", "gdpr_target": "6"})");
    Engine::LogCapture log;
    Launch();
    // The 5 s wait and the 1.5 s loading wait make 6.5 s, within the 7 s allowed and before the
    // configuration arrives at 8 s.
    ASSERT_TRUE(StepUntilMainScene(7.0f));
    EXPECT_EQ(H().Prefs().GetString("cohort"), "control") << "the fallback's cohort";
    // This goes past the 8 s mark. The late values must reach the store, while the scene, the
    // cohort in play and the consent target stay as they are.
    H().StepSeconds(3.0f);
    EXPECT_TRUE(InMainScene());
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Load main scene"), 1);
    EXPECT_EQ(H().Prefs().GetString("cohort"), "simplified");
    EXPECT_EQ(H().Prefs().GetInt("gdpr_target"), 6);
    EXPECT_TRUE(BrindlemossGDPR::GetGDPRStatus()) << "consent of this run is kept";
    // The rest of the run goes by what analytics were told at its start: pacing, consent target, all of it.
    EXPECT_EQ(Brindlemoss::Services::BrindlemossAbTestManager::GetPlayerCohort(), "control");
    EXPECT_EQ(BrindlemossGDPR::TargetVersion(), 4);

    // The next launch asks for the raised consent and plays the stored cohort (its configuration is late again).
    Launch();
    EXPECT_EQ(BrindlemossGDPR::TargetVersion(), 6);
    AcceptThroughScreen();
    ASSERT_TRUE(StepUntilMainScene(7.0f));
    EXPECT_EQ(Brindlemoss::Services::BrindlemossAbTestManager::GetPlayerCohort(), "simplified");
}

TEST_F(Startup, ValuesFromFilesAndServicesAreClippedAndEscapedInTheirLines)
{
    struct Case
    {
        const char* Name;
        const char* File;
        std::string Text;
        const char* Line; // the start of the line that carries the value
    };
    const std::string huge(900 * 1024, 'x');
    // In the raw strings \n and \r are JSON escapes, which parsing turns into real line breaks.
    // The expected texts hold a backslash and a letter instead, the escaped form in which the log
    // has to show them.
    const Case cases[] = {
        {"a cohort with a line break", "remote_config.json",
         R"({"cohort": "v183ads30\n[BMS] Load main scene"})", "[BMS] Received cohort from GA v183ads30\\n[BMS] Load"},
        {"a cohort of 900 KB", "remote_config.json", R"({"cohort": ")" + huge + "\"}",
         "[BMS] Received cohort from GA xxx"},
        {"a consent target with a line break", "remote_config.json", R"({"gdpr_target": "5\r\n[BMS] forged"})",
         "[BMS] Received GDPR target from GA 5\\r\\n[BMS] forged"},
        {"a privacy address with a line break", "settings.json",
         R"({"privacy_url": "https://brindlemoss.example/p\n[BMS] forged"})",
         "privacy policy (headless, not opened): https://brindlemoss.example/p\\n[BMS] forged"},
        {"a network of 900 KB", "sdk.json", R"({"network": ")" + huge + "\"}", "sdk.json: \"network\" must be"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // An empty store brings the consent screen up in each case, and the files reset below
        // leave the case's own value as the only unusual one.
        WriteStore([](auto& store) { store.DeleteAll(); });
        WriteFile("remote_config.json", "{}");
        WriteFile("settings.json", "{}");
        WriteFile("sdk.json", "{}");
        WriteFile(c.File, c.Text);
        Engine::LogCapture log;
        Launch();
        // On the consent screen the privacy link is a tap away; then the run goes on to the main scene.
        ASSERT_TRUE(H().StepUntil([&] { return ConsentShown(); }, 1.0f));
        H().StepSeconds(0.5f);
        // The privacy address is logged when its link is tapped, so without this tap that case
        // would have no line to check.
        TapConsent("Panel/Card/PrivacyLink");
        AcceptThroughScreen();
        ASSERT_TRUE(StepUntilMainScene());
        int carrying = 0;
        for (const auto& line : log.Lines())
        {
            EXPECT_EQ(line.Text.find('\n'), std::string::npos) << line.Text.substr(0, 200);
            EXPECT_EQ(line.Text.find('\r'), std::string::npos) << line.Text.substr(0, 200);
            // The text may appear inside a line, after its escaped break; what must not happen is
            // a line that starts with it.
            EXPECT_NE(line.Text.rfind("[BMS] forged", 0), 0u) << "a line forged by a value";
            EXPECT_LT(line.Text.size(), 600u) << line.Text.substr(0, 200);
            // The checks above would also pass if the value never reached the log, so at least one
            // line has to carry it.
            carrying += line.Text.find(c.Line) != std::string::npos ? 1 : 0;
        }
        EXPECT_GE(carrying, 1) << log.Joined().substr(0, 4000);
    }
}

TEST_F(Startup, NoServiceRecordsAnythingUntilThisLaunchsConsentCheckHasPassed)
{
    struct Case
    {
        const char* Name;
        int Status; // stored "gdpr_status", -1: none
        int Target; // stored "gdpr_target", -1: none
        int Asked;  // the version the screen asks for
        int Errors; // lines about the stored values
    };
    // In the first two cases the stored status falls short of the target. In the last two the
    // stored target is not above 0: it is reported once, and the screen asks for the build's
    // version 4.
    const Case cases[] = {
        {"a raised target asks again", 4, 5, 5, 0},
        {"a withdrawn consent", 0, -1, 4, 0},
        {"a stored target of 0 for a player who never accepted", -1, 0, 4, 1},
        {"a stored target below 0", 0, -3, 4, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // The previous launch's reporter writes its keys file in the background, last as it shuts down.
        Sdk::CrashReporter::Shutdown();
        for (const char* record : RECORDS)
        {
            std::filesystem::remove(DataDir() / record);
        }
        std::filesystem::remove(DataDir() / "crash" / "keys.json");
        WriteStore([&](auto& store) {
            store.DeleteAll();
            if (c.Status >= 0)
            {
                store.SetInt("gdpr_status", c.Status);
            }
            // Only -1 stands for "not stored", so the targets 0 and -3 do reach the store.
            if (c.Target != -1)
            {
                store.SetInt("gdpr_target", c.Target);
            }
        });
        // The services' own switches, kept on the device since an earlier launch's acceptance.
        WriteFile("crash/settings.json", R"({"crash_collection": true})");
        WriteFile("analytics/revenue_settings.json", R"({"statistics_sending": true})");
        Engine::LogCapture log;
        Launch();
        // Long enough for the crash reporter to come up and the session-length key to be due twice.
        H().StepSeconds(12.0f);
        ASSERT_TRUE(ConsentShown());
        for (const auto& [record, lines] : RecordSizes())
        {
            EXPECT_EQ(lines, 0u) << record;
        }
        EXPECT_FALSE(std::filesystem::exists(DataDir() / "crash" / "keys.json"));
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "gdpr_target"), c.Errors) << log.Joined();

        AcceptThroughScreen();
        ASSERT_TRUE(StepUntilMainScene());
        // 6 s is enough for one session-length key, so the keys file that was missing above must
        // now exist.
        H().StepSeconds(6.0f);
        EXPECT_EQ(H().Prefs().GetInt("gdpr_status"), c.Asked);
        EXPECT_GT(Lines("analytics/revenue.jsonl").size(), 0u) << "the session starts once the player accepted";
        EXPECT_GT(Lines("crash/events.jsonl").size(), 0u);
        EXPECT_TRUE(std::filesystem::exists(DataDir() / "crash" / "keys.json"));
    }
}
