/*
 * Runs the ads driver in a harness world against a simulated ad network and checks what it loads,
 * shows, pays and reports. Start writes the settings files into a temporary directory, builds the
 * world from them and adds the driver; tests then step game time, show ads through the driver and
 * close them by tapping the network's own buttons. Results come back through the driver's ready
 * flags and callbacks and through two logs on disk, one of ad events and one of crash reporter
 * events. The services and the network keep state outside the world, so it is reset around each
 * test, and network settings can be changed while a test runs.
 */
#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include "game/core/GameComponents.h"
#include "game/services/BuildSettings.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/ads/MoPubService.h"
#include "game/services/ads/MopubAdsManager.h"
#include "game/services/analytics/CrashlyticsInit.h"

#include "sdk/LaunchConsent.h"
#include "sdk/ads/AdMediation.h"
#include "sdk/crash/CrashReporter.h"
#include "support/TempDir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using Brindlemoss::Services::BrindlemossAdsManager;
using Brindlemoss::Services::MopubAdsManager;
using Brindlemoss::Services::MoPubService;

namespace
{

using Json = nlohmann::json;

// The ads driver alone in a world, over the ad network's stand-in, on a data directory of the test's own.
class AdsDriver : public ::testing::Test
{
protected:
    // The services hold static state that outlives a test, so whatever an earlier test in the same
    // process left is cleared first.
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        BrindlemossAdsManager::Reset();
        MoPubService::Reset();
        Brindlemoss::Services::BuildSettings::Reset();
        // Has to come before the consent is passed below, because it resets that consent too.
        Forget();
        // As once the bootstrap found the player's consent current.
        Sdk::LaunchConsent::Pass();
    }

    void TearDown() override
    {
        // The world goes first, so its components are torn down while the crash reporter they use
        // is still up.
        _harness.reset();
        Brindlemoss::Services::BuildSettings::Reset();
        Forget();
    }

    static void Forget()
    {
        Brindlemoss::Services::CrashlyticsInit::Reset();
        Sdk::CrashReporter::Shutdown();
        Sdk::LaunchConsent::Reset();
    }

    // The outside world as sdk.json describes it, then the driver with one unit of each kind.
    MopubAdsManager& Start(const std::string& sdkJson, bool units = true, const std::string& settingsJson = "")
    {
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the harness is made.
        std::ofstream(_dir.Path() / "sdk.json") << sdkJson;
        if (!settingsJson.empty())
        {
            std::ofstream(_dir.Path() / "settings.json") << settingsJson;
        }
        Engine::HarnessOptions options;
        options.DataDir = _dir.Path();
        // Twenty frames a second. The tests that compare record times allow 0.06 s, a little more
        // than one frame.
        options.FrameSeconds = 0.05f;
        _harness = std::make_unique<Engine::Harness>(options);
        // Touches reach the ad network's buttons through the world's event system, as in the game's scenes; the
        // crash reporter, with consent, takes the impressions, exceptions and keys.
        _harness->World().CreateObject("EventSystem")->AddComponent<Engine::EventSystem>();
        _harness->World().CreateObject("Crash")->AddComponent<Brindlemoss::Services::CrashlyticsInit>();
        auto* ads = _harness->World().CreateObject("Ads")->AddComponent<MopubAdsManager>();
        ads->DebugEnabled = true;
        ads->ShowBanner = true;
        // Without units the driver has nothing to load. The second interstitial unit is there to
        // show that the driver keeps to the first.
        if (units)
        {
            ads->InterstitialAdUnitsAndroid = {"int-1", "int-2"};
            ads->RewardedAdUnitsAndroid = {"rew-1"};
            ads->BannerAdUnitAndroid = "ban-1";
        }
        // These steps already take 0.15 s of game time, so times in the records run slightly ahead
        // of what a test has stepped by itself.
        _harness->Step(3);
        // This is the crash reporter's consent; the ad network's goes separately, through
        // MoPubService::SetConsent.
        Brindlemoss::Services::CrashlyticsInit::SetConsent(true);
        return *ads;
    }

    Engine::Harness& H() { return *_harness; }

    // Compares raw text, so a fragment has to match the file's spacing exactly: no blank after the
    // colon in "name":"...". A file that does not exist yet gives an empty list.
    std::vector<std::string> CrashEvents(const std::string& fragment)
    {
        std::vector<std::string> found;
        std::ifstream in(_dir.Path() / "crash" / "events.jsonl");
        for (std::string line; std::getline(in, line);)
        {
            if (line.find(fragment) != std::string::npos)
            {
                found.push_back(line);
            }
        }
        return found;
    }

    // Reads the whole log again on each call, so the counts cover the test from its start; a test
    // with several cases compares with a count taken beforehand. An empty kind takes records of
    // any kind. With no file the result is empty, and a line that is not JSON throws and fails the
    // test.
    std::vector<Json> Records(const std::string& event, const std::string& kind = "")
    {
        std::vector<Json> found;
        std::ifstream in(_dir.Path() / "analytics" / "ads.jsonl");
        for (std::string line; std::getline(in, line);)
        {
            Json record = Json::parse(line);
            if (record.value("event", "") == event && (kind.empty() || record.value("kind", "") == kind))
            {
                found.push_back(std::move(record));
            }
        }
        return found;
    }

    // Finds the widget by its path under the network's canvas and touches the middle of it on the
    // screen, so the tap takes the same way as a player's. False means the widget is not there or
    // not active, which is how a test sees that a close button has yet to appear. True says the
    // touch was made, not that the ad has closed.
    bool TapAd(const char* ad, const char* widget)
    {
        Engine::GameObject* object =
            H().World().Find(std::string(Sdk::AdMediation::CANVAS_NAME) + "/" + ad + "/" + widget);
        if (!object || !object->ActiveInHierarchy())
        {
            return false;
        }
        H().Tap(object->GetComponent<Engine::Graphic>()->ScreenRect().Center());
        return true;
    }

    bool CloseRewarded() { return TapAd(Sdk::AdMediation::REWARDED_NAME, Sdk::AdMediation::REWARDED_CLOSE_NAME); }

private:
    // Declared before the harness and so destroyed after it: the directory outlives the world that
    // writes into it.
    TempDir _dir;
    std::unique_ptr<Engine::Harness> _harness;
};

} // namespace

// The network is set to fail every load after 1 s. One round is then 1 s of loading and 5 s of
// waiting, so requests come 6 s apart, and four of them fit into the time stepped.
TEST_F(AdsDriver, EveryFailedLoadIsRequestedAgainOnceAfterTheRetryDelayOfGameTime)
{
    struct Case
    {
        const char* Kind;
        const char* Unit;
        const char* Log;
    };

    const Case cases[] = {
        {"interstitial", "int-1", "MoPub interstitial failed int-1 : No fill. Retrying interstitial request in 5 sec"},
        {"rewarded", "rew-1", "MoPub rewarded failed rew-1 : No fill. Retrying rewarded request in 5 sec"},
        {"banner", "ban-1", "MoPub banner failed ban-1 : No fill. Retrying banner request in 5 sec"},
    };
    // Opened before Start, so that no failure message can slip by ahead of it.
    Engine::LogCapture log;
    Start(R"({"ads": {"failure_rate": 1.0, "load_seconds": 1.0}})");
    H().StepSeconds(20.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Kind);
        const auto requests = Records("request", c.Kind);
        const auto failures = Records("failed", c.Kind);
        // Initialised at 0.5 s: requests at 0.5, 6.5, 12.5, 18.5; failures a second after each.
        ASSERT_EQ(requests.size(), 4u);
        ASSERT_EQ(failures.size(), 4u);
        // Pairs request i with its own failure i and with the request after it, so the last
        // request, which has no follower, is left out.
        for (size_t i = 0; i + 1 < requests.size(); ++i)
        {
            EXPECT_EQ(requests[i]["unit"], c.Unit) << "only the first unit is used";
            EXPECT_NEAR(failures[i]["t"].get<double>() - requests[i]["t"].get<double>(), 1.0, 0.06);
            EXPECT_NEAR(requests[i + 1]["t"].get<double>() - failures[i]["t"].get<double>(), 5.0, 0.06)
                << "the retry waits its fixed delay, no more, no less";
        }
        EXPECT_EQ(log.Count(Engine::LogLevel::Info, c.Log), 4);
    }
}

TEST_F(AdsDriver, EmptyUnitListsRequestNothingAndRetryNothing)
{
    MopubAdsManager& ads = Start(R"({"ads": {"failure_rate": 1.0}})", false);
    // Several times the 5 s retry delay, so a retry made for an empty unit would have shown up by
    // now.
    H().StepSeconds(15.0f);
    EXPECT_TRUE(Records("request").empty());
    EXPECT_TRUE(Records("failed").empty());
    EXPECT_TRUE(Records("adapters").empty());
    EXPECT_FALSE(ads.InterstitialReady);
    EXPECT_FALSE(ads.RewardedReady);
}

// Three ways a kind can be set up, side by side: rewarded is named in the settings and takes that
// name, interstitial is named with an empty text and is off, banner is not mentioned and keeps the
// unit set on the component.
TEST_F(AdsDriver, UnitsNamedInTheBuildSettingsReplaceTheScenesAndAnEmptyNameTurnsThatKindOff)
{
    Start(R"({})", true, R"({"ad_unit_rewarded": "rew-settings", "ad_unit_interstitial": ""})");
    H().StepSeconds(3.0f);
    const std::vector<Json> rewarded = Records("request", "rewarded");
    // Checked first, because the loop below would pass on an empty list.
    ASSERT_FALSE(rewarded.empty());
    for (const Json& r : rewarded)
    {
        EXPECT_EQ(r.value("unit", ""), "rew-settings");
    }
    EXPECT_TRUE(Records("request", "interstitial").empty());
    ASSERT_FALSE(Records("request", "banner").empty());
    EXPECT_EQ(Records("request", "banner").front().value("unit", ""), "ban-1");
}

TEST_F(AdsDriver, OfflineEveryLoadFailsAndRetriesOnTheSameDelay)
{
    MopubAdsManager& ads = Start(R"({"network": "offline"})");
    H().StepSeconds(8.0f);
    const auto failures = Records("failed", "rewarded");
    // Both failures fall within these 8 s, one from the first request and one from its retry; a
    // third would need another 5 s delay.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0]["error"], "No connection");
    EXPECT_FALSE(ads.RewardedReady);
    // Back online: the next retry loads.
    Sdk::AdMediation::Settings().Online = true;
    H().StepSeconds(6.0f);
    // Nothing asks for a load when the network comes back. The 6 s cover what is left of the
    // running delay and then the load, so the video arrives through the ordinary retry.
    EXPECT_TRUE(ads.RewardedReady);
}

TEST_F(AdsDriver, ARewardedVideoPaysOnlyWhenWatchedToItsEndAndClosed)
{
    struct Case
    {
        const char* Name;
        float WatchSeconds;
        int Paid;
    };

    // The video lasts 10 s: 9.0 s misses the reward by a second, and 10.2 s is just past the end.
    const Case cases[] = {{"closed at once", 0.1f, 0}, {"closed a second early", 9.0f, 0}, {"watched", 10.2f, 1}};
    MopubAdsManager& ads = Start(R"({"ads": {"video_seconds": 10}})");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Each close leads to a request for another video, so every case waits here until one is
        // loaded.
        ASSERT_TRUE(H().StepUntil([&] { return ads.RewardedReady; }, 3.0f));
        int paid = 0;
        ads.ShowRewarded([&] { ++paid; });
        // Adds 100 and not 1, so that if this second request were taken, the total would show
        // which action had run.
        ads.ShowRewarded([&] { paid += 100; }); // refused: one video at a time
        EXPECT_TRUE(ads.WaitingForRewardedShown);
        H().StepSeconds(c.WatchSeconds);
        EXPECT_EQ(paid, 0) << "nothing is paid before the close";
        ASSERT_TRUE(CloseRewarded());
        // The close reaches the driver through the frame loop, so it needs a moment after the tap.
        H().Step(2);
        EXPECT_EQ(paid, c.Paid);
        EXPECT_FALSE(ads.WaitingForRewardedShown);
        H().StepSeconds(2.0f);
        EXPECT_EQ(paid, c.Paid) << "an action runs once";
    }
    // Totals over all three cases: each video was closed, one had been watched through.
    EXPECT_EQ(Records("rewarded", "rewarded").size(), 1u) << "one video was watched to its end";
    EXPECT_EQ(Records("closed", "rewarded").size(), 3u);
}

// The payment needs two things, the reward earned at the end of the video and a report of its
// close, and the order of events around a give-up must not lose or double it. Giving up frees the
// driver to load another video but keeps what was earned, so a close reported later still pays.
TEST_F(AdsDriver, AnEarnedRewardIsPaidOnceAtItsCloseHoweverLateItComes)
{
    struct Case
    {
        const char* Name;
        float CloseAt;     // seconds after the show; the 10 s video earns its reward at its end
        bool CloseLost;    // the network takes the close in but does not report it
        bool ReportedLate; // ... and reports it once the wait for it was given up
        int Paid;
    };

    // The first three differ in how long the video stays up after its end, to show that no time
    // limit cuts off an earned reward. The last three lose the close; of these the one earned
    // before the tap and reported later pays.
    const Case cases[] = {
        {"closed at the reward", 10.05f, false, false, 1},
        {"closed 12 s after the reward", 22.0f, false, false, 1},
        {"closed 60 s after the reward", 70.0f, false, false, 1},
        {"closed before the reward", 9.0f, false, false, 0},
        {"closed after the reward, its close reported after a give-up", 10.5f, true, true, 1},
        {"closed before the reward, its close reported after a give-up", 5.0f, true, true, 0},
        {"closed after the reward, its close never reported", 10.5f, true, false, 0},
    };
    MopubAdsManager& ads = Start(R"({"ads": {"video_seconds": 10}})");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Set on both branches, because the network's settings carry over from one case to the
        // next.
        Sdk::AdMediation::Settings().LostCloseRate = c.CloseLost ? 1.0 : 0.0;
        ASSERT_TRUE(H().StepUntil([&] { return ads.RewardedReady; }, 3.0f));
        const size_t requestsBefore = Records("request", "rewarded").size();
        int paid = 0;
        ads.ShowRewarded([&] { ++paid; });
        H().StepSeconds(c.CloseAt);
        EXPECT_TRUE(ads.WaitingForRewardedShown) << "nothing is given up while the video is on the screen";
        EXPECT_EQ(Records("request", "rewarded").size(), requestsBefore) << "no second video while one plays";
        EXPECT_EQ(paid, 0) << "nothing is paid before the close";
        ASSERT_TRUE(CloseRewarded());
        H().Step(2);
        // A lost close is waited for from the later of two moments, the tap and the video's end.
        // Closed at 5 s, the wait is the 5 s left of the video plus the grace period; closed at
        // 10.5 s the first part would be -0.5 and is held at 0, which leaves the grace period
        // alone.
        if (c.CloseLost)
        {
            EXPECT_TRUE(ads.WaitingForRewardedShown) << "the network never said it closed";
            // The wait ends a grace period after the video left the screen (and after its end).
            H().StepSeconds(std::max(10.0f - c.CloseAt, 0.0f) + MopubAdsManager::CLOSE_GRACE_SECONDS + 0.2f);
            EXPECT_FALSE(ads.WaitingForRewardedShown) << "given up";
            EXPECT_EQ(paid, 0) << "a give-up pays nothing by itself";
            EXPECT_EQ(Records("request", "rewarded").size(), requestsBefore + 1) << "the next video is requested";
            if (c.ReportedLate)
            {
                // The next video is loaded before the old close is reported, so that a close
                // credited to the wrong video would show.
                ASSERT_TRUE(H().StepUntil([&] { return ads.RewardedReady; }, 3.0f));
                // True means there was a lost close to report. The time passed is the unscaled
                // clock's.
                EXPECT_TRUE(Sdk::AdMediation::ReportLostClose(H().World().TimeData().UnscaledElapsed));
                H().Step();
                EXPECT_TRUE(ads.RewardedReady) << "a late close asks for no other video";
            }
        }
        EXPECT_EQ(paid, c.Paid);
        EXPECT_FALSE(ads.WaitingForRewardedShown);
        // Longer than a full grace period, so a second payment or a second request set off by a
        // leftover timer would have come by now.
        H().StepSeconds(MopubAdsManager::CLOSE_GRACE_SECONDS + 2.0f);
        EXPECT_EQ(paid, c.Paid) << "an action runs once";
        EXPECT_EQ(Records("request", "rewarded").size(), requestsBefore + 1) << "one next video, however it ended";
    }
}

// The button appears 3 s after the show. Tapping it is the one way out: the test first finds no
// button at 2.5 s and then leaves the ad up for 30 s more to show that no timer closes it.
TEST_F(AdsDriver, TheInterstitialClosesOnlyThroughItsLateCloseButton)
{
    MopubAdsManager& ads = Start(R"({"ads": {"interstitial_close_seconds": 3}})");
    ASSERT_TRUE(H().StepUntil([&] { return ads.InterstitialReady; }, 3.0f));
    int shown = 0;
    ads.ShowInterstitial([&] { ++shown; });
    EXPECT_FALSE(ads.InterstitialReady);
    H().StepSeconds(2.5f);
    EXPECT_FALSE(TapAd(Sdk::AdMediation::INTERSTITIAL_NAME, Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME))
        << "no close button yet";
    H().StepSeconds(30.0f);
    EXPECT_EQ(shown, 0) << "it stays until closed";
    ASSERT_TRUE(TapAd(Sdk::AdMediation::INTERSTITIAL_NAME, Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME));
    H().Step(2);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(Sdk::AdMediation::FullScreenAdOnScreen().has_value());
    H().StepSeconds(1.1f);
    EXPECT_TRUE(ads.InterstitialReady) << "the next one was requested at the close";
    // Showing with nothing loaded runs nothing.
    int unloaded = 0;
    // Clears the flag by hand although an ad is loaded, which shows that the driver goes by its
    // own flag: it logs the failure, puts nothing on the screen and leaves the action alone.
    ads.InterstitialReady = false;
    Engine::LogCapture log;
    ads.ShowInterstitial([&] { ++unloaded; });
    EXPECT_TRUE(log.Contains("MoPub showing interstitial failed: ad not ready"));
    EXPECT_FALSE(Sdk::AdMediation::FullScreenAdOnScreen().has_value());
}

// An interstitial given up on runs its action, unlike a rewarded video, whose give-up pays
// nothing. The action marks the ad as closed and earns the player nothing, so it must not wait for
// a report that may never come.
TEST_F(AdsDriver, AnInterstitialCountsAsClosedAtItsCloseHoweverLateOrWhenItsLostCloseIsGivenUp)
{
    struct Case
    {
        const char* Name;
        double CloseButtonAt; // seconds after the show
        bool CloseLost;
    };

    // The 130 s row is far longer than the grace period, which shows that the wait for a close
    // does not begin while the ad is still on the screen.
    const Case cases[] = {
        {"a close button after 3 s", 3.0, false},
        {"a close button after 130 s", 130.0, false},
        {"a close the network loses", 3.0, true},
    };
    MopubAdsManager& ads = Start(R"({})");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Sdk::AdMediation::Settings().InterstitialCloseSeconds = c.CloseButtonAt;
        Sdk::AdMediation::Settings().LostCloseRate = c.CloseLost ? 1.0 : 0.0;
        ASSERT_TRUE(H().StepUntil([&] { return ads.InterstitialReady; }, 3.0f));
        const size_t requestsBefore = Records("request", "interstitial").size();
        int shown = 0;
        ads.ShowInterstitial([&] { ++shown; });
        // Half a second past the button's appearance, so the tap below finds it active.
        H().StepSeconds(static_cast<float>(c.CloseButtonAt) + 0.5f);
        EXPECT_EQ(shown, 0) << "it stays until closed";
        EXPECT_EQ(Records("request", "interstitial").size(), requestsBefore) << "no second one while it is up";
        EXPECT_FALSE(ads.InterstitialReady);
        ASSERT_TRUE(TapAd(Sdk::AdMediation::INTERSTITIAL_NAME, Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME));
        H().Step(2);
        if (c.CloseLost)
        {
            EXPECT_EQ(shown, 0) << "the network never said it closed";
            // Opened after the tap, so it holds what is logged during the wait.
            Engine::LogCapture log;
            H().StepSeconds(MopubAdsManager::CLOSE_GRACE_SECONDS + 0.2f);
            EXPECT_TRUE(log.Contains("MoPub interstitial close not reported in 10 sec: treated as closed"));
            EXPECT_EQ(shown, 1) << "given up: counted as closed now, so the time gate runs from here";
            ASSERT_TRUE(H().StepUntil([&] { return ads.InterstitialReady; }, 3.0f));
            // The late report comes when the next interstitial is already loaded. It must neither
            // run the action again nor cost that ad, which the checks shared by all cases confirm.
            EXPECT_TRUE(Sdk::AdMediation::ReportLostClose(H().World().TimeData().UnscaledElapsed));
            H().Step();
        }
        EXPECT_EQ(shown, 1);
        H().StepSeconds(3.0f);
        EXPECT_EQ(shown, 1) << "its actions run once";
        EXPECT_TRUE(ads.InterstitialReady);
        EXPECT_EQ(Records("request", "interstitial").size(), requestsBefore + 1) << "one next interstitial";
    }
}

TEST_F(AdsDriver, TheBannerSitsAtItsPositionAndGoesAndComesBack)
{
    MopubAdsManager& ads = Start("{}");
    H().StepSeconds(2.0f);
    ASSERT_TRUE(Sdk::AdMediation::BannerOnScreen());
    Engine::GameObject* banner =
        H().World().Find(std::string(Sdk::AdMediation::CANVAS_NAME) + "/" + Sdk::AdMediation::BANNER_NAME);
    ASSERT_NE(banner, nullptr);
    const Engine::UiRect rect = banner->GetComponent<Engine::Graphic>()->ScreenRect();
    // 320 x 50 of a 360 x 640 reference screen, on a 540 x 960 one: bottom centre, 480 x 75 pixels.
    EXPECT_NEAR(rect.Min.y, 0.0f, 0.5f);
    // The screen is 1.5 times the reference, 540 / 360, so 320 becomes 480 and 50 becomes 75; the
    // centre lies at 540 / 2 = 270.
    EXPECT_NEAR(rect.Size().x, 480.0f, 0.5f);
    EXPECT_NEAR(rect.Size().y, 75.0f, 0.5f);
    EXPECT_NEAR(rect.Center().x, 270.0f, 0.5f);

    Engine::LogCapture log;
    MoPubService::HideBanner();
    H().Step();
    EXPECT_FALSE(Sdk::AdMediation::BannerOnScreen());
    // Hiding a banner that is already gone is logged and otherwise harmless.
    MoPubService::HideBanner();
    EXPECT_TRUE(log.Contains("Destroying banner failed - may be banner was missing"));
    MoPubService::ShowBanner();
    // Hiding destroyed the banner, so showing it means a new load, and that takes about a second.
    H().StepSeconds(1.1f);
    EXPECT_TRUE(Sdk::AdMediation::BannerOnScreen());
    (void)ads;
}

// An impression arrives as JSON text. A well-formed one replaces the last impression and goes on
// to the crash reporter as an event; a malformed one leaves the last impression as it was and is
// reported as an exception.
TEST_F(AdsDriver, ImpressionsReachTheCrashReporterAndAMalformedOneIsReportedAsAnException)
{
    Start("{}");
    H().StepSeconds(2.0f);
    ASSERT_TRUE(BrindlemossAdsManager::LastImpression().has_value()) << "the banner's impression";
    EXPECT_EQ(BrindlemossAdsManager::LastImpression()->adunit_format, "Banner");
    const auto shown = CrashEvents("\"name\":\"ad_impression_shown\"");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("\"adunit_id\":\"ban-1\""), std::string::npos) << shown[0];
    EXPECT_EQ(Sdk::CrashReporter::CustomKeys().at("last_ads_unit_id"), "rew-1") << "the rewarded video loaded last";
    // Kept to tell that no malformed text below has replaced the banner's impression, not even in
    // part.
    const std::string before = BrindlemossAdsManager::LastImpression()->id;

    struct Case
    {
        const char* Json;
        bool Exception;
    };

    // In order: text cut off in the middle, valid JSON that is not an object, and an object where
    // a plain value belongs. Empty text counts as no impression at all and raises nothing.
    const Case malformed[] = {
        {"{\"adunit_id\": ", true}, {"[1, 2]", true}, {"{\"country\": {\"a\": 1}}", true}, {"", false}};
    size_t exceptions = 0;
    for (const Case& c : malformed)
    {
        SCOPED_TRACE(c.Json);
        Sdk::AdMediation::DeliverImpression("rew-1", c.Json);
        EXPECT_EQ(BrindlemossAdsManager::LastImpression()->id, before) << "nothing replaced";
        // The log is cumulative, so the expected totals run 1, 2, 3 and stay at 3 for the empty
        // text.
        exceptions += c.Exception ? 1 : 0;
        EXPECT_EQ(CrashEvents("\"event\":\"exception\"").size(), exceptions);
    }
    EXPECT_EQ(CrashEvents("\"name\":\"ad_impression_shown\"").size(), 1u) << "no impression sent for them";
    // The revenue comes as a number and is kept as text, "0.5"; after the malformed ones a good
    // impression gets through as usual.
    Sdk::AdMediation::DeliverImpression("rew-1", R"({"id": "x-9", "publisher_revenue": 0.5, "country": "DE"})");
    EXPECT_EQ(BrindlemossAdsManager::LastImpression()->id, "x-9");
    EXPECT_EQ(BrindlemossAdsManager::LastImpression()->publisher_revenue, "0.5");
    EXPECT_EQ(CrashEvents("\"name\":\"ad_impression_shown\"").size(), 2u);
}

TEST_F(AdsDriver, AFailedLoadLeavesItsUnitAndErrorWithTheCrashReporter)
{
    Start(R"({"ads": {"failure_rate": 1.0}})");
    // Long enough for each kind to fail once and too short for the 5 s retry, so the keys still
    // hold the last of the first three failures.
    H().StepSeconds(1.6f);
    const auto& keys = Sdk::CrashReporter::CustomKeys();
    ASSERT_TRUE(keys.count("last_ads_error"));
    EXPECT_EQ(keys.at("last_ads_error"), "No fill");
    EXPECT_EQ(keys.at("last_ads_unit_id"), "rew-1") << "the rewarded unit failed last of the three";
}

TEST_F(AdsDriver, AMalformedSdkFileIsOneErrorAndTheDefaultsHold)
{
    // Three different faults: text cut off, a value of the wrong type and a word that is not among
    // the known ones. Each must give exactly one error, and the settings must come out as if the
    // file had said nothing.
    const char* files[] = {"{\"ads\": ", "{\"ads\": {\"failure_rate\": \"high\"}}", "{\"network\": \"maybe\"}"};
    for (const char* text : files)
    {
        SCOPED_TRACE(text);
        Engine::LogCapture log;
        const auto settings = Sdk::AdMediationSettings::Parse(text, "sdk.json");
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "sdk.json"), 1) << log.Joined();
        EXPECT_TRUE(settings.Online);
        EXPECT_DOUBLE_EQ(settings.FailureRate, 0.0);
        EXPECT_DOUBLE_EQ(settings.VideoSeconds, 15.0);
    }
}

TEST_F(AdsDriver, ConsentReachesTheNetworkWhenItComesUpAndWheneverItChanges)
{
    // Has to stay ahead of Start, because the point is an answer given while there is no network
    // to take it.
    MoPubService::SetConsent(false); // answered before the network is there: kept for it
    Start("{}");
    H().StepSeconds(1.0f);
    EXPECT_FALSE(Sdk::AdMediation::ConsentGranted());
    MoPubService::SetConsent(true);
    // No step in between: once the network is up, a change goes through at once.
    EXPECT_TRUE(Sdk::AdMediation::ConsentGranted());
    const auto consent = Records("consent");
    // One record for the answer handed over when the network came up and one for the change; a
    // repeat in any frame would add more.
    ASSERT_EQ(consent.size(), 2u);
    EXPECT_EQ(consent[0]["granted"], false);
    EXPECT_EQ(consent[1]["granted"], true);
}

// Unit names are for logs and records. The test gathers the text the network has on the screen and
// looks for the names set in Start.
TEST_F(AdsDriver, NoAdOnTheScreenShowsItsUnitToThePlayer)
{
    // With a delay of 0 the interstitial can be closed as soon as its text has been read, which
    // clears the screen for the video.
    MopubAdsManager& ads = Start(R"({"ads": {"interstitial_close_seconds": 0}})");
    ASSERT_TRUE(H().StepUntil([&] { return ads.InterstitialReady && ads.RewardedReady; }, 3.0f));
    ASSERT_TRUE(Sdk::AdMediation::BannerOnScreen());
    // Every text the network draws, with the interstitial up and then the video up; the banner is there throughout.
    const auto texts = [&] {
        std::vector<std::string> found;
        std::vector<Engine::Text*> labels;
        // Takes itself as a parameter because a lambda cannot call itself by name. A switched-off
        // object ends the walk there, since nothing below it is on the screen either.
        const auto walk = [&](auto& self, Engine::GameObject& object) -> void {
            if (!object.ActiveInHierarchy())
            {
                return;
            }
            object.GetComponents(labels);
            for (const Engine::Text* label : labels)
            {
                found.push_back(label->GetText());
            }
            for (size_t i = 0; i < object.ChildCount(); ++i)
            {
                self(self, object.Child(i));
            }
        };
        walk(walk, *H().World().Find(Sdk::AdMediation::CANVAS_NAME));
        return found;
    };
    ads.ShowInterstitial([] {});
    H().Step(2);
    // Copied out while the ad is up; once it is closed its labels are no longer active and the
    // walk would pass them by.
    std::vector<std::string> shown = texts();
    ASSERT_TRUE(TapAd(Sdk::AdMediation::INTERSTITIAL_NAME, Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME));
    H().Step(2);
    ads.ShowRewarded([] {});
    H().Step(2);
    const std::vector<std::string> video = texts();
    shown.insert(shown.end(), video.begin(), video.end());
    // Guards the loop below, which would pass without looking at anything if no text had been
    // found.
    ASSERT_FALSE(shown.empty());
    for (const std::string& text : shown)
    {
        SCOPED_TRACE(text);
        for (const char* unit : {"int-1", "rew-1", "ban-1"})
        {
            EXPECT_EQ(text.find(unit), std::string::npos);
        }
    }
}
