/*
 * Plays level changes with simulated ads and checks after which of them an interstitial appears.
 * Two conditions decide it, a count of transitions and a time gate that runs from launch and from
 * the last close; most tests neutralise one to examine the other. Results are read from the
 * analytics file, the ads record and the mediation's on-screen state. An interstitial is reported
 * to analytics only when it is closed, so a test has to close it before counting it.
 */
#include "AdsSupport.h"
#include "GameFixture.h"

#include "game/services/ads/MopubAdsManager.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

using namespace Brindlemoss::Casual::SDK;
using Brindlemoss::Services::BrindlemossAdsManager;
using Brindlemoss::Services::MopubAdsManager;

namespace
{

// Counts the interstitials reported as shown after levels.
int ShownInterstitials(const std::vector<std::string>& lines)
{
    int shown = 0;
    for (const auto& line : lines)
    {
        // Matches a run of raw text, so it depends on the order of the keys and on there being no
        // spaces between them. A line adds one at most.
        shown += line.find(R"("category":"ads","action":"Show","ad_type":"Interstitial","sdk_name":"undefined",)"
                           R"("placement":"after_level")") != std::string::npos
                     ? 1
                     : 0;
    }
    return shown;
}

} // namespace

class InterstitialCadence : public GameFixture
{
protected:
    // Plays `transitions` level changes; returns the transitions (1-based) after which an interstitial showed.
    std::vector<int> Transitions(GameManager& game, int transitions)
    {
        std::vector<int> showedAt;
        // The analytics file is read whole each time, so whatever it already holds is the
        // baseline.
        int shown = ShownInterstitials(AnalyticsLines());
        for (int t = 1; t <= transitions; ++t)
        {
            game.StartGame();
            game.LevelCompleted(false, false, 0);
            game.NextLevel(false, false, false);
            // The ad has to be closed here, or the count below would miss it and credit it to a
            // later transition.
            if (Sdk::AdMediation::FullScreenAdOnScreen())
            {
                EXPECT_TRUE(AdsSupport::CloseInterstitial(H()));
            }
            H().StepSeconds(1.5f); // the next one loads
            const int now = ShownInterstitials(AnalyticsLines());
            // With running totals of 0, 0, 1 after the first three transitions, only 3 is
            // recorded.
            if (now > shown)
            {
                showedAt.push_back(t);
            }
            shown = now;
        }
        return showedAt;
    }

    // Keeps a harness the test has already opened, since StartMainScene opens one only when there
    // is none; a test can therefore set preferences first.
    GameManager& StartWithAds()
    {
        GameManager& game = StartMainScene();
        game.CurrentAdsProvider = AdsProvider::MoPub;
        // The time gate is always open here: no delays after launch or after the last interstitial.
        BrindlemossAdsManager::InterstitialSetup(0, 0);
        // Time for the first interstitial to load; a transition that finds none ready would show
        // nothing.
        H().StepSeconds(3.0f);
        EXPECT_TRUE(MopubAdsManager::Instance()->InterstitialReady);
        return game;
    }
};

TEST_F(InterstitialCadence, EveryThirdOpenTransitionShowsOne)
{
    GameManager& game = StartWithAds();
    EXPECT_EQ(Transitions(game, 9), (std::vector<int>{3, 6, 9}));
    // The ninth transition showed an ad, which put the counter back to zero.
    EXPECT_EQ(game.InterstitialCounter, 0);
}

TEST_F(InterstitialCadence, CohortV183Ads45CountsOnlyEverySecondTransition)
{
    Open();
    // Written before the main scene loads, so that the game starts in this cohort.
    H().Prefs().SetString("cohort", "v183ads45");
    GameManager& game = StartWithAds();
    // Transitions 2, 4 and 6 count, so the third one counted, which brings the ad, is the sixth
    // played.
    EXPECT_EQ(Transitions(game, 6), (std::vector<int>{6}));
    // All six passed the time gate, including those the cohort leaves out of the count.
    EXPECT_EQ(game.PassedGates, 6);
}

TEST_F(InterstitialCadence, ClosedTimeGateHoldsTheCountAndAnUnshownRequestRepeats)
{
    GameManager& game = StartMainScene();
    game.CurrentAdsProvider = AdsProvider::MoPub;
    // Default gate: nothing in the first 30 s after launch.
    for (int t = 0; t < 3; ++t)
    {
        // No time is stepped between these calls, so all three fall inside the launch delay.
        game.NextLevel(false, false, false);
    }
    EXPECT_EQ(game.InterstitialCounter, 0) << "a closed gate does not count";
    H().StepSeconds(31.0f);
    // Without a provider the requests go out but nothing can show.
    game.CurrentAdsProvider = AdsProvider::NoAds;
    // One more than the frequency of three: the count reaches 3, the request shows nothing, and
    // the next transition makes it 4 instead of starting again.
    for (int t = 0; t < 4; ++t)
    {
        game.NextLevel(false, false, false);
    }
    EXPECT_EQ(game.InterstitialCounter, 4) << "requests that show nothing leave the counter above the frequency";
    EXPECT_EQ(ShownInterstitials(AnalyticsLines()), 0);
}

TEST_F(InterstitialCadence, TheFirstComesOnlyAfterTheLaunchDelayAndTheNextOnlyAfterTheGap)
{
    // StartWithAds is not used here because it sets both delays to zero, and they are what this
    // test measures.
    GameManager& game = StartMainScene();
    game.InterstitialsFrequencyInLevels = 1; // every open transition asks for one
    const auto now = [&] {
        return H().World().TimeData().UnscaledElapsed;
    };
    // Takes a moment on the game's clock, not a duration, and gives up after 120 s.
    const auto stepTo = [&](double t) {
        H().StepUntil([&] { return now() >= t; }, 120.0f);
    };
    // Steps one frame before looking, and is true only for an interstitial, not for another
    // full-screen format.
    const auto transition = [&] {
        game.NextLevel(false, false, false);
        H().Step();
        return Sdk::AdMediation::FullScreenAdOnScreen() == Sdk::AdFormat::Interstitial;
    };
    // 29.5 s and 30.2 s lie just either side of the 30 s limit; the same pair is used again after
    // the close.
    stepTo(29.5);
    EXPECT_FALSE(transition()) << "not in the first 30 s after the game started";
    stepTo(30.2);
    ASSERT_TRUE(transition());
    ASSERT_TRUE(AdsSupport::CloseInterstitial(H()));
    H().Step();
    const double closed = now();
    EXPECT_EQ(ShownInterstitials(AnalyticsLines()), 1) << "reported when it was closed";
    // The launch delay is long over by now, so only the gap since the close can hold this one
    // back.
    stepTo(closed + 29.5);
    EXPECT_FALSE(transition()) << "not within 30 s of the last one's close";
    stepTo(closed + 30.2);
    EXPECT_TRUE(transition());
}

TEST_F(InterstitialCadence, AnInterstitialClosedLateStillCountsAndTheGapRunsFromItsClose)
{
    // Its close button shows only after 130 s: the close is late, not lost.
    std::ofstream(DataDir() / "sdk.json") << R"({"ads": {"interstitial_close_seconds": 130}})";
    GameManager& game = StartMainScene();
    game.InterstitialsFrequencyInLevels = 1; // every open transition asks for one; the time gate decides
    // Looked up afresh on every call, as the button may not exist yet; the wait below allows for
    // null.
    const auto closeButton = [&] {
        return AdsSupport::AdWidget(H(), Sdk::AdMediation::INTERSTITIAL_NAME,
                                    Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME);
    };
    // At 12 s a level the 30 s gate needs about three levels to open again, so twelve leave room
    // for several interstitials.
    for (int t = 0; t < 12; ++t)
    {
        game.StartGame();
        H().StepSeconds(12.0f); // a short level
        game.LevelCompleted(false, false, 0);
        game.NextLevel(false, false, false);
        H().Step();
        if (Sdk::AdMediation::FullScreenAdOnScreen() == Sdk::AdFormat::Interstitial)
        {
            // The limit of 140 s leaves 10 s beyond the 130 s after which the button appears.
            ASSERT_TRUE(H().StepUntil(
                [&] {
                    Engine::GameObject* close = closeButton();
                    return close && close->ActiveInHierarchy();
                },
                140.0f));
            ASSERT_TRUE(
                AdsSupport::TapAd(H(), Sdk::AdMediation::INTERSTITIAL_NAME, Sdk::AdMediation::INTERSTITIAL_CLOSE_NAME));
            H().Step(2);
        }
    }

    // The record, in order: every interstitial shown, loaded and closed, with its time.
    struct Event
    {
        std::string What;
        double T;
    };

    std::vector<Event> events;
    for (const std::string& line : AdsSupport::AdsRecord())
    {
        const auto record = nlohmann::json::parse(line);
        if (record.value("kind", "") == "interstitial")
        {
            events.push_back({record.value("event", ""), record.value("t", 0.0)});
        }
    }
    int shown = 0;
    bool onScreen = false;
    // Negative until a first close is seen, so the first interstitial is not held to a gap.
    double lastClose = -1.0;
    for (const Event& e : events)
    {
        SCOPED_TRACE(e.What + " at " + std::to_string(e.T));
        if (e.What == "shown")
        {
            ++shown;
            onScreen = true;
            if (lastClose >= 0.0)
            {
                // The 0.05 s of tolerance is about three frames at 60 per second.
                EXPECT_GE(e.T - lastClose, 30.0 - 0.05) << "at least 30 s after the previous close";
            }
        }
        else if (e.What == "closed")
        {
            onScreen = false;
            lastClose = e.T;
        }
        else if (e.What == "request" || e.What == "loaded")
        {
            // The next one may be requested only after the close, so these events must not fall
            // between "shown" and "closed".
            EXPECT_FALSE(onScreen) << "no second interstitial while one is on the screen";
        }
    }
    // With fewer than two shown, no gap would have been checked at all.
    EXPECT_GE(shown, 2);
    EXPECT_EQ(ShownInterstitials(AnalyticsLines()), shown) << "every one is reported shown at its close";
}
