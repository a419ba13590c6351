/*
 * Plays the part of an ad network from one static state and the times its callers pass in.
 * Requests and presses of the close button put entries with a due time into a queue. Update
 * finishes the start-up, moves the ad on screen along and then delivers what is due, through the
 * overlay and the listener. Initialize comes first, and requests and shows do nothing until an
 * Update has reached the initialize time. Events are also written to ads.jsonl when that file
 * could be opened.
 */
#include "sdk/ads/AdMediation.h"

#include "engine/platform/DataFile.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Runtime.h"

#include "sdk/ads/AdOverlay.h"
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

namespace Sdk
{

namespace
{

using Json = nlohmann::ordered_json;

// Something the service will do once its time has come.
struct Pending
{
    enum class What
    {
        LoadDone,
        Close,
    };
    What Action;
    AdFormat Format;
    std::string Unit;
    // On the same clock as the times passed to Update; the entry is delivered by the first Update
    // at or after it.
    double Due;
    bool Fails = false;
    std::string Error;
};

// The full-screen ad on the screen now.
struct Showing
{
    AdFormat Format = AdFormat::Interstitial;
    std::string Unit;
    double ShownAt = 0.0;
    bool Rewarded = false;     // the video has played to its end
    bool ClosePressed = false; // the close is on its way to the listener
};

struct MediationState
{
    // Set by Initialize, whereas Initialized waits for the first Update at or after InitializeAt.
    bool Started = false;
    bool Initialized = false;
    double InitializeAt = 0.0;
    AdMediationSettings Config;
    AdMediation::Listener Events;
    std::vector<Pending> Queue;
    // Units that have loaded and not been shown yet, each at most once; Show takes its unit out.
    std::vector<std::string> LoadedInterstitials;
    std::vector<std::string> LoadedRewarded;
    std::string BannerUnit;
    BannerPosition BannerAt = BannerPosition::BottomCenter;
    float BannerWidth = 320.0f;
    // True from a request that fits until the load fails, the banner is destroyed or the service
    // shuts down. A load result that finds it false is dropped.
    bool BannerRequested = false;
    std::optional<Showing> OnScreen;
    // The last close the network took in but did not report.
    std::optional<Pending> LostClose;
    bool Consent = false;
    int Impressions = 0;
    // The last time a caller passed in. Record stamps its lines with it and PressClose uses it as
    // a due time, so a method that takes a time has to store it here before it records.
    double Now = 0.0;
    std::unique_ptr<Engine::Random> Rng;
    std::filesystem::path File;
    std::ofstream Out;
    AdOverlay Overlay;
};

MediationState& State()
{
    static MediationState state;
    return state;
}

// One line of the record: the event, the format and the unit, then whatever else is known.
void Record(const char* event, std::optional<AdFormat> format, const std::string& unit, Json extra = Json::object())
{
    MediationState& s = State();
    // Without an open file the service works just the same and only the lines are missing.
    if (!s.Out.is_open())
    {
        return;
    }
    Json line;
    line["t"] = std::round(s.Now * 1000.0) / 1000.0;
    line["event"] = event;
    if (format)
    {
        line["kind"] = ToString(*format);
    }
    if (!unit.empty())
    {
        line["unit"] = unit;
    }
    for (auto it = extra.begin(); it != extra.end(); ++it)
    {
        line[it.key()] = it.value();
    }
    s.Out << line.dump() << '\n';
    s.Out.flush();
    if (!s.Out)
    {
        Engine::Log::Error("ad mediation: could not write " + s.File.string());
        // A stream in a failed state ignores further output, so the state is cleared to give the
        // next line its own try.
        s.Out.clear();
    }
}

std::vector<std::string>& LoadedList(AdFormat format)
{
    return format == AdFormat::Interstitial ? State().LoadedInterstitials : State().LoadedRewarded;
}

// Looks for a load of this unit that is still queued. The two full-screen requests ask this first,
// so repeating one while it is on its way writes no line, draws no random number and causes no
// second answer.
bool InFlight(AdFormat format, const std::string& unit)
{
    const auto& queue = State().Queue;
    return std::any_of(queue.begin(), queue.end(), [&](const Pending& p) {
        return p.Action == Pending::What::LoadDone && p.Format == format && p.Unit == unit;
    });
}

void Request(AdFormat format, const std::string& unit, double now)
{
    MediationState& s = State();
    s.Now = now;
    if (!s.Initialized || unit.empty())
    {
        return;
    }
    Record("request", format, unit);
    Pending load{Pending::What::LoadDone, format, unit, now + s.Config.LoadSeconds, false, {}};
    if (!s.Config.Online)
    {
        load.Fails = true;
        load.Error = "No connection";
    }
    else if (s.Rng->NextValue() < s.Config.FailureRate)
    {
        load.Fails = true;
        load.Error = "No fill";
    }
    s.Queue.push_back(std::move(load));
}

std::string ImpressionJson(AdFormat format, const std::string& unit)
{
    MediationState& s = State();
    // Counts from 0 after Initialize, so the first impression is "imp-1" whatever its format.
    ++s.Impressions;
    // This table and the next are indexed by the number of the AdFormat value, so their order must
    // match the enum and a new format needs an entry in both.
    const char* formats[] = {"Fullscreen", "Rewarded Video", "Banner"};
    const char* revenue[] = {"0.0042", "0.0125", "0.0003"};
    Json record{{"adunit_id", unit},
                {"adunit_name", unit},
                {"adunit_format", formats[static_cast<int>(format)]},
                {"id", "imp-" + std::to_string(s.Impressions)},
                {"currency", "USD"},
                {"publisher_revenue", revenue[static_cast<int>(format)]},
                {"network_name", "house"},
                {"network_placement_id", unit + "-house"},
                {"adgroup_id", "house-" + std::string(ToString(format))},
                {"adgroup_name", "House ads"},
                {"adgroup_type", "network"},
                {"adgroup_priority", "1"},
                {"country", "ZZ"},
                {"precision", "estimated"}};
    return record.dump();
}

void TrackImpression(AdFormat format, const std::string& unit)
{
    MediationState& s = State();
    const std::string json = ImpressionJson(format, unit);
    // Parsed back so that the record nests the impression as an object instead of one quoted
    // string; the listener gets the text itself.
    Record("shown", format, unit, Json{{"impression", Json::parse(json)}});
    if (s.Events.ImpressionTracked)
    {
        s.Events.ImpressionTracked(unit, json);
    }
}

// Handed to the overlay as the close callback. It only queues the close, so the ad is taken down
// by Update and not from inside the overlay's own call. The due time is the current one, which
// makes the next Update deliver it, and ClosePressed keeps a second press from queueing a second
// close.
void PressClose()
{
    MediationState& s = State();
    if (!s.OnScreen || s.OnScreen->ClosePressed)
    {
        return;
    }
    s.OnScreen->ClosePressed = true;
    s.Queue.push_back({Pending::What::Close, s.OnScreen->Format, s.OnScreen->Unit, s.Now, false, {}});
}

bool Show(AdFormat format, const std::string& unit, double now)
{
    MediationState& s = State();
    s.Now = now;
    auto& loaded = LoadedList(format);
    auto it = std::find(loaded.begin(), loaded.end(), unit);
    // Refused before the start-up is done, without a loaded ad for the unit, or while another
    // full-screen ad is up. A refusal leaves the loaded list as it was.
    if (!s.Initialized || it == loaded.end() || s.OnScreen)
    {
        return false;
    }
    // One load is good for one show; the unit has to be requested again before the next.
    loaded.erase(it);
    s.OnScreen = Showing{format, unit, now};
    if (format == AdFormat::Interstitial)
    {
        s.Overlay.ShowInterstitial(unit, PressClose);
        s.Overlay.SetInterstitialCloseIn(s.Config.InterstitialCloseSeconds);
    }
    else
    {
        s.Overlay.ShowRewarded(unit, PressClose);
        s.Overlay.SetRewardedProgress(s.Config.VideoSeconds, 0.0f);
    }
    // Comes after OnScreen is set, so a handler that asks for the ad on screen already finds it.
    TrackImpression(format, unit);
    return true;
}

// Takes a queue entry that Update has copied out, so handlers called from here may request again
// without disturbing it.
void DeliverLoad(const Pending& due)
{
    MediationState& s = State();
    const AdMediation::Listener& e = s.Events;
    if (due.Format == AdFormat::Banner)
    {
        // This also drops the answer for a unit that was replaced: when B is requested while A
        // loads, A no longer matches BannerUnit.
        if (!s.BannerRequested || s.BannerUnit != due.Unit)
        {
            return; // destroyed while it loaded
        }
        if (due.Fails)
        {
            // Cleared before the listener is told, so a handler can request the next banner at
            // once without having that request undone here.
            s.BannerRequested = false;
            Record("failed", due.Format, due.Unit, Json{{"error", due.Error}});
            if (e.BannerFailed)
            {
                e.BannerFailed(due.Unit, due.Error);
            }
            return;
        }
        s.Overlay.ShowBanner(due.Unit, s.BannerAt, s.BannerWidth, AdMediation::BANNER_HEIGHT);
        Record("loaded", due.Format, due.Unit, Json{{"height", AdMediation::BANNER_HEIGHT}});
        if (e.BannerLoaded)
        {
            e.BannerLoaded(due.Unit, AdMediation::BANNER_HEIGHT);
        }
        // A banner goes on screen as soon as it loads, so its impression counts here; full-screen
        // ads count theirs in Show.
        TrackImpression(AdFormat::Banner, due.Unit);
        return;
    }
    const bool interstitial = due.Format == AdFormat::Interstitial;
    if (due.Fails)
    {
        Record("failed", due.Format, due.Unit, Json{{"error", due.Error}});
        const auto& failed = interstitial ? e.InterstitialFailed : e.RewardedFailed;
        if (failed)
        {
            failed(due.Unit, due.Error);
        }
        return;
    }
    auto& loaded = LoadedList(due.Format);
    // InFlight holds back only loads still in the queue, so a unit that is loaded but not shown
    // can load again. It stays one entry and allows one show.
    if (std::find(loaded.begin(), loaded.end(), due.Unit) == loaded.end())
    {
        loaded.push_back(due.Unit);
    }
    Record("loaded", due.Format, due.Unit);
    const auto& done = interstitial ? e.InterstitialLoaded : e.RewardedLoaded;
    if (done)
    {
        done(due.Unit);
    }
}

void DeliverClose(const Pending& due)
{
    MediationState& s = State();
    // Read before OnScreen is reset on the next line, which would take the answer with it.
    const bool rewarded = s.OnScreen && s.OnScreen->Rewarded;
    // Show refuses while OnScreen is set, so it is emptied before the listener hears of the close;
    // a handler can then show the next loaded ad directly.
    s.OnScreen.reset();
    s.Overlay.HideFullScreen();
    // A network that loses its close notifications: the ad goes away but nobody is told.
    const bool lost = s.Rng->NextValue() < s.Config.LostCloseRate;
    Record("closed", due.Format, due.Unit,
           due.Format == AdFormat::Rewarded ? Json{{"watched", rewarded}, {"reported", !lost}}
                                            : Json{{"reported", !lost}});
    if (lost)
    {
        // Kept so that ReportLostClose can deliver it later. A second lost close replaces the
        // first.
        s.LostClose = due;
        return;
    }
    const auto& closed =
        due.Format == AdFormat::Interstitial ? s.Events.InterstitialDismissed : s.Events.RewardedClosed;
    if (closed)
    {
        closed(due.Unit);
    }
}

// The ad on screen follows the clock: the interstitial's close button appears, the video plays on and, at its
// end, earns the reward.
void AdvanceShowing(double now)
{
    MediationState& s = State();
    // Once the close is pressed the ad stands still: a 15 second video closed at 14.9 earns
    // nothing, even if the Update that delivers the close comes at 15.1.
    if (!s.OnScreen || s.OnScreen->ClosePressed)
    {
        return;
    }
    Showing& showing = *s.OnScreen;
    const double elapsed = now - showing.ShownAt;
    if (showing.Format == AdFormat::Interstitial)
    {
        // Not clamped: with 3 seconds to wait and 4 gone by, the overlay is given -1.
        s.Overlay.SetInterstitialCloseIn(s.Config.InterstitialCloseSeconds - elapsed);
        return;
    }
    // For a 15 second video shown at 100.0, an Update at 106.0 gives 9 seconds left and a progress
    // of 0.4. A late Update at 120.0 gives 0 and 1.0, not -5 and 1.33.
    const double left = std::max(0.0, s.Config.VideoSeconds - elapsed);
    s.Overlay.SetRewardedProgress(left, static_cast<float>(std::min(1.0, elapsed / s.Config.VideoSeconds)));
    if (left <= 0.0 && !showing.Rewarded)
    {
        // Set before the listener is called, so each showing earns its reward once however long
        // the finished video stays up. The ad itself remains until its close is delivered.
        showing.Rewarded = true;
        Record("rewarded", AdFormat::Rewarded, showing.Unit);
        if (s.Events.RewardedReceivedReward)
        {
            s.Events.RewardedReceivedReward(showing.Unit);
        }
    }
}

} // namespace

const char* ToString(AdFormat format)
{
    switch (format)
    {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Banner:
            return "banner";
    }
    // Reached only by a number that names none of the three formats.
    return "interstitial";
}

void AdMediation::Initialize(const AdMediationSettings& settings, Listener listener, uint32_t seed,
                             const std::filesystem::path& dataDir, double now)
{
    // Clears what an earlier run left, so calling Initialize again starts afresh. It has to come
    // first because it also drops the listener, the generator and the file set below.
    Shutdown();
    MediationState& s = State();
    s.Started = true;
    s.Config = settings;
    s.Events = std::move(listener);
    s.Now = now;
    s.InitializeAt = now + settings.InitializeSeconds;
    // Load failures and lost closes draw from this one generator, so the order of requests and
    // closes decides which draw each one gets.
    s.Rng = std::make_unique<Engine::Random>(seed);
    // Only into a data directory that is there (the game's own, made when its progress store opened).
    std::error_code exists;
    if (!dataDir.empty() && std::filesystem::is_directory(dataDir, exists))
    {
        s.File = dataDir / "analytics" / "ads.jsonl";
        std::error_code ec;
        std::filesystem::create_directories(s.File.parent_path(), ec);
        // A FIFO in the record's place would hold the game at the open.
        if (const std::string odd = Engine::NotWritableAsFile(s.File); !odd.empty())
        {
            Engine::Log::Error("ad mediation: " + s.File.string() + " " + odd + "; nothing is recorded");
        }
        else
        {
            s.Out.open(s.File, std::ios::app);
            if (!s.Out)
            {
                Engine::Log::Error("ad mediation: could not open " + s.File.string() + "; nothing is recorded");
            }
        }
    }
    Record("initialize", std::nullopt, "",
           Json{{"network", settings.Online ? "online" : "offline"}, {"failure_rate", settings.FailureRate}});
}

void AdMediation::Shutdown()
{
    MediationState& s = State();
    // The state is static and can outlive the engine's runtime, so the overlay is cleared only
    // while there is one.
    if (Engine::Runtime::HasCurrent())
    {
        s.Overlay.Clear();
    }
    s.Out.close();
    // Also ends the delivery loop in Update when a handler is what called Shutdown.
    s.Started = false;
    s.Initialized = false;
    s.Events = {};
    s.Queue.clear();
    s.LoadedInterstitials.clear();
    s.LoadedRewarded.clear();
    s.BannerRequested = false;
    s.BannerUnit.clear();
    s.OnScreen.reset();
    s.LostClose.reset();
    s.Consent = false;
    s.Impressions = 0;
    s.Rng.reset();
    s.File.clear();
}

bool AdMediation::IsInitialized()
{
    return State().Initialized;
}

AdMediationSettings& AdMediation::Settings()
{
    // The reference is to the live settings. Load time, network state and failure rate count from
    // the next request, the video and close button times from the next Update, but
    // InitializeSeconds was already used up by Initialize.
    return State().Config;
}

void AdMediation::Update(double now)
{
    MediationState& s = State();
    if (!s.Started)
    {
        return;
    }
    s.Now = now;
    if (!s.Initialized && now >= s.InitializeAt)
    {
        // Set before the event goes out, so the handler can make its first requests from inside
        // it.
        s.Initialized = true;
        Record("initialized", std::nullopt, "");
        if (s.Events.Initialized)
        {
            s.Events.Initialized();
        }
    }
    AdvanceShowing(now);
    // Deliver what is due, in the order it became due; handlers may queue more, or stop the service.
    while (s.Started)
    {
        // Among equal due times min_element picks the first, so two loads due at 11.0 arrive in
        // the order they were requested. The search starts anew each round, so an entry that a
        // handler adds is delivered in this same Update if it is due by now, as with a LoadSeconds
        // of 0.
        auto it = std::min_element(s.Queue.begin(), s.Queue.end(),
                                   [](const Pending& a, const Pending& b) { return a.Due < b.Due; });
        if (it == s.Queue.end() || it->Due > now)
        {
            break;
        }
        // Copied and removed before delivery, because a handler that queues something would
        // invalidate the iterator.
        const Pending due = *it;
        s.Queue.erase(it);
        if (due.Action == Pending::What::LoadDone)
        {
            DeliverLoad(due);
        }
        else
        {
            DeliverClose(due);
        }
    }
}

void AdMediation::LoadAdapters(AdFormat format, const std::vector<std::string>& units, double now)
{
    State().Now = now;
    // Only writes a line; it loads nothing and tells the listener nothing.
    Record("adapters", format, "", Json{{"units", units}});
}

void AdMediation::RequestInterstitial(const std::string& unit, double now)
{
    if (!InFlight(AdFormat::Interstitial, unit))
    {
        Request(AdFormat::Interstitial, unit, now);
    }
}

bool AdMediation::ShowInterstitial(const std::string& unit, double now)
{
    return Show(AdFormat::Interstitial, unit, now);
}

void AdMediation::RequestRewarded(const std::string& unit, double now)
{
    if (!InFlight(AdFormat::Rewarded, unit))
    {
        Request(AdFormat::Rewarded, unit, now);
    }
}

bool AdMediation::ShowRewarded(const std::string& unit, double now)
{
    return Show(AdFormat::Rewarded, unit, now);
}

void AdMediation::RequestBanner(const std::string& unit, BannerPosition position, float maxWidth, float maxHeight,
                                double now)
{
    MediationState& s = State();
    // Request tests the same, but the test is needed here already: otherwise a call that leads
    // nowhere would still take down the banner on screen.
    if (!s.Initialized || unit.empty())
    {
        return;
    }
    s.Overlay.HideBanner();
    s.BannerUnit = unit;
    s.BannerAt = position;
    // Narrower limits are kept and wider ones cut: 280 stays 280, 400 becomes 320.
    s.BannerWidth = std::min(maxWidth, 320.0f);
    // The height is not scaled: the banner needs its full BANNER_HEIGHT, and a limit exactly that
    // high is enough.
    s.BannerRequested = maxHeight >= BANNER_HEIGHT;
    if (!s.BannerRequested)
    {
        s.Now = now;
        Record("failed", AdFormat::Banner, unit, Json{{"error", "No ad fits the size"}});
        if (s.Events.BannerFailed)
        {
            // This failure reaches the listener before RequestBanner returns, unlike a failed
            // load, which waits for Update.
            s.Events.BannerFailed(unit, "No ad fits the size");
        }
        return;
    }
    Request(AdFormat::Banner, unit, now);
}

bool AdMediation::DestroyBanner(const std::string& unit, double now)
{
    MediationState& s = State();
    s.Now = now;
    if (!s.BannerRequested || s.BannerUnit != unit)
    {
        return false;
    }
    // Works while the banner is still loading too: DeliverLoad finds the flag down and drops the
    // answer.
    s.BannerRequested = false;
    s.Overlay.HideBanner();
    Record("destroyed", AdFormat::Banner, unit);
    return true;
}

void AdMediation::GrantConsent(double now)
{
    State().Now = now;
    // Kept for ConsentGranted and the record; the request and show methods here do not consult it.
    State().Consent = true;
    Record("consent", std::nullopt, "", Json{{"granted", true}});
}

void AdMediation::RevokeConsent(double now)
{
    State().Now = now;
    State().Consent = false;
    Record("consent", std::nullopt, "", Json{{"granted", false}});
}

bool AdMediation::ConsentGranted()
{
    return State().Consent;
}

std::optional<AdFormat> AdMediation::FullScreenAdOnScreen()
{
    // Still set between the press of the close button and the Update that delivers the close.
    const auto& showing = State().OnScreen;
    return showing ? std::optional<AdFormat>(showing->Format) : std::nullopt;
}

bool AdMediation::BannerOnScreen()
{
    return State().Overlay.BannerShown();
}

std::optional<Engine::UiRect> AdMediation::BannerScreenRect()
{
    return State().Overlay.BannerRect();
}

void AdMediation::DeliverImpression(const std::string& unit, const std::string& impressionJson)
{
    // Goes straight to the listener, with no line in the record and no step of the impression
    // count.
    if (State().Events.ImpressionTracked)
    {
        State().Events.ImpressionTracked(unit, impressionJson);
    }
}

bool AdMediation::ReportLostClose(double now)
{
    MediationState& s = State();
    if (!s.LostClose)
    {
        return false;
    }
    const Pending due = *s.LostClose;
    // Emptied before the listener is called, so one lost close is reported at most once. The ad
    // itself left the screen back in DeliverClose.
    s.LostClose.reset();
    s.Now = now;
    Record("late_close", due.Format, due.Unit);
    const auto& closed =
        due.Format == AdFormat::Interstitial ? s.Events.InterstitialDismissed : s.Events.RewardedClosed;
    if (closed)
    {
        closed(due.Unit);
    }
    return true;
}

std::filesystem::path AdMediation::RecordFile()
{
    // Names the place even when the file could not be opened; empty when Initialize found no data
    // directory, and after Shutdown.
    return State().File;
}

} // namespace Sdk
