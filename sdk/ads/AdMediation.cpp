#include "sdk/ads/AdMediation.h"

#include <algorithm>
#include <memory>

#include "engine/platform/Random.h"

namespace Sdk
{

namespace
{

enum class Kind
{
    Interstitial,
    Rewarded,
};

struct Pending
{
    enum class What
    {
        Load,
        Show,
    };
    What Action;
    Kind Type;
    std::string Unit;
    double Due;
    bool Fails;
};

struct MediationState
{
    bool Started = false;
    bool Initialized = false;
    double InitializedAt = 0.0;
    AdMediation::Settings Config;
    AdMediation::Listener Events;
    std::vector<Pending> Queue;
    std::vector<std::string> LoadedInterstitials;
    std::vector<std::string> LoadedRewarded;
    bool Consent = false;
    bool OnScreen = false;
    int Impressions = 0;
    std::unique_ptr<Engine::Random> Rng;
};

MediationState& State()
{
    static MediationState state;
    return state;
}

std::vector<std::string>& LoadedList(Kind kind)
{
    return kind == Kind::Interstitial ? State().LoadedInterstitials : State().LoadedRewarded;
}

void Request(Kind kind, const std::string& unit, double now)
{
    MediationState& s = State();
    if (!s.Initialized || unit.empty())
    {
        return;
    }
    const bool fails = s.Rng->NextValue() < s.Config.FailureRate;
    s.Queue.push_back({Pending::What::Load, kind, unit, now + s.Config.LoadSeconds, fails});
}

bool Show(Kind kind, const std::string& unit, double now)
{
    MediationState& s = State();
    auto& loaded = LoadedList(kind);
    auto it = std::find(loaded.begin(), loaded.end(), unit);
    if (!s.Initialized || it == loaded.end() || s.OnScreen)
    {
        return false;
    }
    loaded.erase(it);
    s.OnScreen = true;
    s.Queue.push_back({Pending::What::Show, kind, unit, now + s.Config.ShowSeconds, false});
    ++s.Impressions;
    if (s.Events.ImpressionTracked)
    {
        const std::string json = std::string("{\"adunit_id\":\"") + unit + "\",\"adunit_format\":\"" +
                                 (kind == Kind::Interstitial ? "Fullscreen" : "Rewarded Video") +
                                 "\",\"id\":\"stand-in-" + std::to_string(s.Impressions) +
                                 "\",\"currency\":\"USD\",\"publisher_revenue\":\"0.0012\",\"network_name\":"
                                 "\"stand-in\",\"precision\":\"estimated\"}";
        s.Events.ImpressionTracked(unit, json);
    }
    return true;
}

} // namespace

void AdMediation::Initialize(const Settings& settings, Listener listener, double now)
{
    MediationState& s = State();
    s = MediationState{};
    s.Started = true;
    s.Config = settings;
    s.Events = std::move(listener);
    s.InitializedAt = now + settings.InitializeSeconds;
    s.Rng = std::make_unique<Engine::Random>(settings.Seed);
}

void AdMediation::Shutdown()
{
    State() = MediationState{};
}

bool AdMediation::IsInitialized()
{
    return State().Initialized;
}

void AdMediation::Update(double now)
{
    MediationState& s = State();
    if (!s.Started)
    {
        return;
    }
    if (!s.Initialized && now >= s.InitializedAt)
    {
        s.Initialized = true;
        if (s.Events.Initialized)
        {
            s.Events.Initialized();
        }
    }
    // Deliver what is due, in the order it became due; handlers may queue more.
    for (;;)
    {
        auto it = std::min_element(s.Queue.begin(), s.Queue.end(),
                                   [](const Pending& a, const Pending& b) { return a.Due < b.Due; });
        if (it == s.Queue.end() || it->Due > now)
        {
            break;
        }
        const Pending due = *it;
        s.Queue.erase(it);
        const bool interstitial = due.Type == Kind::Interstitial;
        if (due.Action == Pending::What::Load)
        {
            if (due.Fails)
            {
                const auto& failed = interstitial ? s.Events.InterstitialFailed : s.Events.RewardedFailed;
                if (failed)
                {
                    failed(due.Unit, "No fill");
                }
            }
            else
            {
                LoadedList(due.Type).push_back(due.Unit);
                const auto& loaded = interstitial ? s.Events.InterstitialLoaded : s.Events.RewardedLoaded;
                if (loaded)
                {
                    loaded(due.Unit);
                }
            }
        }
        else
        {
            s.OnScreen = false;
            const auto& closed = interstitial ? s.Events.InterstitialDismissed : s.Events.RewardedClosed;
            if (closed)
            {
                closed(due.Unit);
            }
        }
    }
}

void AdMediation::RequestInterstitial(const std::string& unit, double now)
{
    Request(Kind::Interstitial, unit, now);
}

bool AdMediation::ShowInterstitial(const std::string& unit, double now)
{
    return Show(Kind::Interstitial, unit, now);
}

void AdMediation::RequestRewarded(const std::string& unit, double now)
{
    Request(Kind::Rewarded, unit, now);
}

bool AdMediation::ShowRewarded(const std::string& unit, double now)
{
    return Show(Kind::Rewarded, unit, now);
}

void AdMediation::SetConsent(bool granted)
{
    State().Consent = granted;
}

bool AdMediation::ConsentGranted()
{
    return State().Consent;
}

bool AdMediation::AdOnScreen()
{
    return State().OnScreen;
}

} // namespace Sdk
