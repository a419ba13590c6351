/*
 * Runs the ad network through Sdk::AdMediation, keeping an interstitial, a rewarded video and, if
 * wanted, a banner on request. A full-screen ad goes round a cycle: a request, a load that sets
 * its ready flag, a show that clears the flag, and a close that runs the waiting actions and
 * requests the next ad. A failed load starts a coroutine that asks again after a delay. Each show
 * also starts a close watch, which frees the state if the network never reports the close.
 * Initialize must run before any of this, and Update keeps the network going afterwards.
 */
#include "game/services/ads/MopubAdsManager.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Time.h"

#include "game/core/SdkLogger.h"
#include "game/services/BrindlemossAnalytics.h"
#include "game/services/BuildSettings.h"
#include "game/services/ads/AdsImpressionData.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/ads/MoPubService.h"

#include "sdk/ads/AdMediation.h"

#include <sstream>

namespace Brindlemoss::Services
{

namespace
{

// All times handed to AdMediation here come from this one clock; a call using another clock would
// disagree with the rest.
double Now()
{
    return Engine::Time::UnscaledElapsed();
}

// Seconds as a person writes them: 5, 2.5.
std::string Seconds(float seconds)
{
    // A stream drops trailing zeros, where std::to_string would write 2.500000.
    std::ostringstream text;
    text << seconds;
    return text.str();
}

// The actions of a notification run once each, then are gone; they may add new ones while they run.
void Raise(std::vector<std::function<void()>>& callbacks)
{
    // The list is moved out before it is run, so an action can add to callbacks without disturbing
    // the loop. If A in [A, B] adds C, this call runs A and B, and C waits for the next one.
    auto actions = std::move(callbacks);
    callbacks.clear();
    for (auto& action : actions)
    {
        // The show methods store whatever they are given, and calling an empty std::function would
        // throw.
        if (action)
        {
            action();
        }
    }
}

} // namespace

void MopubAdsManager::Reflect(Engine::TypeBuilder<MopubAdsManager>& t)
{
    t.Field("DebugEnabled", &MopubAdsManager::DebugEnabled)
        .Field("ShowBanner", &MopubAdsManager::ShowBanner)
        .Field("BannerPosition", &MopubAdsManager::BannerPosition)
        .Field("InterstitialAdUnitsAndroid", &MopubAdsManager::InterstitialAdUnitsAndroid)
        .Field("RewardedAdUnitsAndroid", &MopubAdsManager::RewardedAdUnitsAndroid)
        .Field("BannerAdUnitAndroid", &MopubAdsManager::BannerAdUnitAndroid)
        .Field("InterstitialAdUnitsIos", &MopubAdsManager::InterstitialAdUnitsIos)
        .Field("RewardedAdUnitsIos", &MopubAdsManager::RewardedAdUnitsIos)
        .Field("BannerAdUnitIos", &MopubAdsManager::BannerAdUnitIos)
        .Field("InterstitialRetryFrequency", &MopubAdsManager::InterstitialRetryFrequency)
        .Field("RewardedRetryFrequency", &MopubAdsManager::RewardedRetryFrequency)
        .Field("BannerRetryFrequency", &MopubAdsManager::BannerRetryFrequency)
        .Field("InitializeOnStart", &MopubAdsManager::InitializeOnStart);
}

void MopubAdsManager::Debug(const std::string& line) const
{
    // Only the output depends on DebugEnabled; callers build the text either way.
    if (DebugEnabled)
    {
        Engine::Log::Info(line);
    }
}

void MopubAdsManager::Start()
{
    // With InitializeOnStart off, no ad is requested until other code calls Initialize.
    if (InitializeOnStart)
    {
        Initialize();
    }
}

void MopubAdsManager::Initialize()
{
    // A second call must not register a second listener. OnSingletonDestroy reads the same flag to
    // know whether there is a network to shut down.
    if (_initializeCalled)
    {
        return;
    }
    _initializeCalled = true;
    // The units must be settled before the network starts, because OnSdkInitialized builds its
    // requests from these lists.
    ApplyUnitSettings();
    // Every notification reaches this component only while it lives.
    Engine::Handle<MopubAdsManager> self(this);
    // One wrapper serves handlers of different shapes: a load's unit and a failure's unit and
    // error both pass through args.
    auto alive = [self](auto fn) {
        return [self, fn](const auto&... args) {
            if (MopubAdsManager* m = self.Get())
            {
                (m->*fn)(args...);
            }
        };
    };
    Sdk::AdMediation::Listener listener;
    listener.Initialized = alive(&MopubAdsManager::OnSdkInitialized);
    listener.InterstitialLoaded = alive(&MopubAdsManager::OnInterstitialLoaded);
    listener.InterstitialFailed = alive(&MopubAdsManager::OnInterstitialFailed);
    listener.InterstitialDismissed = alive(&MopubAdsManager::OnInterstitialShown);
    listener.RewardedLoaded = alive(&MopubAdsManager::OnRewardedLoaded);
    listener.RewardedFailed = alive(&MopubAdsManager::OnRewardedFailed);
    // The reward is only noted here and paid in OnRewardedShown, when the video closes. Copying
    // the waiting flag means that a reward arriving after the video was given up counts for
    // nothing.
    listener.RewardedReceivedReward = [self](const std::string&) {
        if (MopubAdsManager* m = self.Get())
        {
            m->_rewardEarned = m->WaitingForRewardedShown;
        }
    };
    listener.RewardedClosed = alive(&MopubAdsManager::OnRewardedShown);
    listener.BannerLoaded = alive(&MopubAdsManager::OnBannerLoaded);
    listener.BannerFailed = alive(&MopubAdsManager::OnBannerFailed);
    // TrackImpressions is asked for each impression, so a change of the setting takes effect
    // without registering again.
    listener.ImpressionTracked = [self](const std::string& unit, const std::string& json) {
        MopubAdsManager* m = self.Get();
        if (m && MoPubService::TrackImpressions())
        {
            m->OnImpressionTrackedEvent(unit, json);
        }
    };
    const Sdk::AdMediationSettings settings = Sdk::AdMediationSettings::Load(Engine::Application::DataDir());
    Sdk::AdMediation::Initialize(settings, std::move(listener), Engine::Random::Shared().NextUInt32(),
                                 Engine::Application::DataDir(), Now());
}

void MopubAdsManager::ApplyUnitSettings()
{
    // A build names its units in settings.json; the scene's lists stand where it names none. An empty name
    // turns that kind of ad off.
    auto unit = [](const char* key) {
        return BuildSettings::Get(key);
    };
    // A named unit replaces the scene's list and does not join it: {"a", "b"} with the setting "x"
    // becomes {"x"}.
    if (auto name = unit(BuildSettings::AD_UNIT_INTERSTITIAL))
    {
        InterstitialAdUnitsAndroid = name->empty() ? std::vector<std::string>{} : std::vector<std::string>{*name};
    }
    if (auto name = unit(BuildSettings::AD_UNIT_REWARDED))
    {
        RewardedAdUnitsAndroid = name->empty() ? std::vector<std::string>{} : std::vector<std::string>{*name};
    }
    if (auto name = unit(BuildSettings::AD_UNIT_BANNER))
    {
        // An empty name is stored as it is; OnSdkInitialized and BannerRetry test for it before
        // they ask for a banner.
        BannerAdUnitAndroid = *name;
    }
}

void MopubAdsManager::Update()
{
    Sdk::AdMediation::Update(Now());
}

void MopubAdsManager::OnSingletonDestroy()
{
    if (_initializeCalled)
    {
        Sdk::AdMediation::Shutdown();
    }
}

// Runs when the network reports that it is up. For each kind of ad the adapters are loaded before
// the first request, and a kind without units is left out.
void MopubAdsManager::OnSdkInitialized()
{
    Debug("MoPub initialization success");
    const double now = Now();
    if (!InterstitialAdUnitsAndroid.empty())
    {
        Sdk::AdMediation::LoadAdapters(Sdk::AdFormat::Interstitial, InterstitialAdUnitsAndroid, now);
    }
    if (!RewardedAdUnitsAndroid.empty())
    {
        Sdk::AdMediation::LoadAdapters(Sdk::AdFormat::Rewarded, RewardedAdUnitsAndroid, now);
    }
    const bool banner = ShowBanner && !BannerAdUnitAndroid.empty();
    if (banner)
    {
        Sdk::AdMediation::LoadAdapters(Sdk::AdFormat::Banner, {BannerAdUnitAndroid}, now);
    }
    Debug("MoPub requesting interstitial");
    RequestInterstitial();
    if (banner)
    {
        Debug("MoPub requesting banner");
        RequestBanner();
    }
    Debug("MoPub requesting rewarded");
    RequestRewarded();
    // A consent choice made before the network was up reaches it here: SetConsent stores the same
    // value again and calls ApplyConsent on this component.
    MoPubService::SetConsent(MoPubService::ConsentGiven());
    // This only writes a log line; the impression handler was registered in Initialize.
    if (MoPubService::TrackImpressions())
    {
        SdkLogger::Info("Subscribe OnImpressionTrackedEvent");
    }
}

void MopubAdsManager::RequestInterstitial()
{
    // Adapters are loaded for the whole list, but only its first unit is requested and shown.
    if (!InterstitialAdUnitsAndroid.empty())
    {
        Sdk::AdMediation::RequestInterstitial(InterstitialAdUnitsAndroid.front(), Now());
    }
}

void MopubAdsManager::RequestRewarded()
{
    if (!RewardedAdUnitsAndroid.empty())
    {
        Sdk::AdMediation::RequestRewarded(RewardedAdUnitsAndroid.front(), Now());
    }
}

void MopubAdsManager::RequestBanner()
{
    // The cast is unchecked, so the number in BannerPosition has to match a value of
    // Sdk::BannerPosition.
    Sdk::AdMediation::RequestBanner(BannerAdUnitAndroid, static_cast<Sdk::BannerPosition>(BannerPosition), 320.0f,
                                    50.0f, Now());
}

void MopubAdsManager::OnInterstitialLoaded(const std::string& unit)
{
    Debug("MoPub interstitial loaded");
    // Stays true until ShowInterstitial uses the ad up.
    InterstitialReady = true;
    BrindlemossAdsManager::SetLastAdsUnitId(unit);
}

void MopubAdsManager::OnRewardedLoaded(const std::string& unit)
{
    Debug("MoPub rewarded loaded");
    RewardedReady = true;
    BrindlemossAdsManager::SetLastAdsUnitId(unit);
}

void MopubAdsManager::OnBannerLoaded(const std::string& unit, float height)
{
    Debug(SdkLogger::Format("MoPub banner loaded: {0} - {1}", unit, Seconds(height)));
    BrindlemossAdsManager::SetLastAdsUnitId(unit);
}

void MopubAdsManager::OnInterstitialFailed(const std::string& unit, const std::string& error)
{
    Debug(SdkLogger::Format("MoPub interstitial failed {0} : {1}. Retrying interstitial request in {2} sec", unit,
                            error, Seconds(InterstitialRetryFrequency)));
    // Retries have no limit: every failure starts one wait, and the request after it may fail and
    // start another. Without units there is nothing to ask for, and the failure is only recorded.
    if (!InterstitialAdUnitsAndroid.empty())
    {
        StartCoroutine(InterstitialRetry());
    }
    BrindlemossAdsManager::SetLastAdsError(unit, error);
}

void MopubAdsManager::OnRewardedFailed(const std::string& unit, const std::string& error)
{
    Debug(SdkLogger::Format("MoPub rewarded failed {0} : {1}. Retrying rewarded request in {2} sec", unit, error,
                            Seconds(RewardedRetryFrequency)));
    if (!RewardedAdUnitsAndroid.empty())
    {
        StartCoroutine(RewardedRetry());
    }
    BrindlemossAdsManager::SetLastAdsError(unit, error);
}

void MopubAdsManager::OnBannerFailed(const std::string& unit, const std::string& error)
{
    Debug(SdkLogger::Format("MoPub banner failed {0} : {1}. Retrying banner request in {2} sec", unit, error,
                            Seconds(BannerRetryFrequency)));
    StartCoroutine(BannerRetry());
    BrindlemossAdsManager::SetLastAdsError(unit, error);
}

Engine::Routine MopubAdsManager::InterstitialRetry()
{
    co_await Engine::WaitSeconds{InterstitialRetryFrequency};
    RequestInterstitial();
}

Engine::Routine MopubAdsManager::RewardedRetry()
{
    // The wait is a coroutine, so the failure handler returns at once; RequestRewarded checks the
    // list again afterwards.
    co_await Engine::WaitSeconds{RewardedRetryFrequency};
    RequestRewarded();
}

Engine::Routine MopubAdsManager::BannerRetry()
{
    co_await Engine::WaitSeconds{BannerRetryFrequency};
    // Tested after the wait, so turning ShowBanner off in the meantime cancels the retry.
    if (ShowBanner && !BannerAdUnitAndroid.empty())
    {
        RequestBanner();
    }
}

// Bound to the network's dismissal event, so it runs when the interstitial closes, not when it
// opens. Clearing _interstitialOnScreen makes the pending close watch end without doing anything.
void MopubAdsManager::OnInterstitialShown(const std::string& unit)
{
    Debug("MoPub interstitial shown");
    _interstitialOnScreen = false;
    Raise(OnInterstitialShownCallback);
    Debug("MoPub requesting interstitial");
    RequestInterstitial();
    BrindlemossAdsManager::SetLastAdsUnitId(unit);
}

// Bound to the network's close event, which comes whether or not the video was watched to its end;
// _rewardEarned tells the two apart.
void MopubAdsManager::OnRewardedShown(const std::string& unit)
{
    if (!WaitingForRewardedShown)
    {
        // Its close came after it had been given up; a new video is already on its way.
        Debug("MoPub rewarded closed after it was given up: no reward");
        BrindlemossAdsManager::SetLastAdsUnitId(unit);
        return;
    }
    Debug("MoPub rewarded shown");
    // Paid only for a video watched to its end: closing it early or a video that failed to play earns nothing.
    std::vector<std::function<void()>> actions = std::move(OnRewardedShownCallback);
    OnRewardedShownCallback.clear();
    // All state is reset before the actions run, so they already see WaitingForRewardedShown as
    // false, and an action they add goes into the emptied member list.
    const bool earned = _rewardEarned;
    _rewardEarned = false;
    WaitingForRewardedShown = false;
    if (earned)
    {
        Raise(actions);
    }
    else
    {
        Debug("MoPub rewarded closed before its end: no reward");
    }
    Debug("MoPub requesting rewarded");
    RequestRewarded();
    BrindlemossAdsManager::SetLastAdsUnitId(unit);
}

void MopubAdsManager::OnImpressionTrackedEvent(const std::string& /*unit*/, const std::string& impressionJson)
{
    if (impressionJson.empty())
    {
        return;
    }
    try
    {
        // Parsing finishes before anything is stored, so a malformed report leaves the last
        // impression as it was. The exception is reported below and does not travel back into the
        // network's callback.
        BrindlemossAdsManager::SetLastImpression(AdsImpressionData::FromJson(impressionJson));
    }
    catch (const std::exception& e)
    {
        BrindlemossAnalytics::SendException(BrindlemossErrorType::ads_parse_impression_error, e);
    }
}

void MopubAdsManager::ShowInterstitial(std::function<void()> onInterstitialShown)
{
    // When no ad is ready the callback is dropped without being run, so the caller must not count
    // on it.
    if (!InterstitialReady || InterstitialAdUnitsAndroid.empty())
    {
        Debug("MoPub showing interstitial failed: ad not ready");
        return;
    }
    // A loaded ad serves for one show; the next load sets the flag again.
    InterstitialReady = false;
    OnInterstitialShownCallback.push_back(std::move(onInterstitialShown));
    Debug("MoPub showing interstitial");
    if (!Sdk::AdMediation::ShowInterstitial(InterstitialAdUnitsAndroid.front(), Now()))
    {
        // The network refused (another ad covers the screen): no dismissal will come, so nothing waits for one.
        Debug("MoPub showing interstitial failed: the network refused");
        OnInterstitialShownCallback.clear();
        RequestInterstitial();
        return;
    }
    _interstitialOnScreen = true;
    // Each show gets its own number, by which its watch can tell it from later shows.
    StartCoroutine(InterstitialCloseWatch(++_interstitialShows));
}

Engine::Routine MopubAdsManager::InterstitialCloseWatch(int show)
{
    co_await Engine::WaitSeconds{INTERSTITIAL_CLOSE_WATCH_SECONDS};
    // If show 1 closes and show 2 opens during the wait, the first watch finds an ad on screen,
    // but 1 is not 2, so it leaves the second ad alone.
    if (!_interstitialOnScreen || show != _interstitialShows)
    {
        co_return;
    }
    Debug(SdkLogger::Format("MoPub interstitial close not reported in {0} sec: treated as closed",
                            Seconds(INTERSTITIAL_CLOSE_WATCH_SECONDS)));
    _interstitialOnScreen = false;
    // The waiting actions are dropped, not run, because the close was never reported.
    OnInterstitialShownCallback.clear();
    if (!InterstitialAdUnitsAndroid.empty())
    {
        BrindlemossAdsManager::SetLastAdsError(InterstitialAdUnitsAndroid.front(), "close not reported");
    }
    Debug("MoPub requesting interstitial");
    RequestInterstitial();
}

void MopubAdsManager::ShowRewarded(std::function<void()> onRewardedShown)
{
    // Both early returns drop the callback without running it. The caller can tell by
    // WaitingForRewardedShown, as ShowRewardedVideo does before and after the call.
    if (!RewardedReady || RewardedAdUnitsAndroid.empty())
    {
        Debug("MoPub showing rewarded failed: ad not ready");
        return;
    }
    if (WaitingForRewardedShown)
    {
        Debug("MoPub prevented from showing rewarded multiple times");
        return;
    }
    // The state is set before the network is asked to show, so an event raised during that call
    // already finds it. A close that found this flag false would be taken for a late one and pay
    // nothing.
    WaitingForRewardedShown = true;
    _rewardEarned = false;
    OnRewardedShownCallback.push_back(std::move(onRewardedShown));
    RewardedReady = false;
    Debug("MoPub showing rewarded");
    if (!Sdk::AdMediation::ShowRewarded(RewardedAdUnitsAndroid.front(), Now()))
    {
        Debug("MoPub showing rewarded failed: the network refused");
        // Undoes the state set above, so that the next offer is not refused.
        WaitingForRewardedShown = false;
        OnRewardedShownCallback.clear();
        RequestRewarded();
        return;
    }
    // The watch depends on the configured length: with VideoSeconds at 30 it fires 30 seconds plus
    // the grace period after the show.
    const float watch = static_cast<float>(Sdk::AdMediation::Settings().VideoSeconds) + REWARDED_CLOSE_GRACE_SECONDS;
    StartCoroutine(RewardedCloseWatch(++_rewardedShows, watch));
}

// A shown video whose close never arrives would hold WaitingForRewardedShown for ever and refuse every later
// offer: past the video's length and a grace period it counts as failed.
Engine::Routine MopubAdsManager::RewardedCloseWatch(int show, float seconds)
{
    co_await Engine::WaitSeconds{seconds};
    // Ends quietly if the video has closed or a newer one is showing, told apart by number as in
    // InterstitialCloseWatch.
    if (!WaitingForRewardedShown || show != _rewardedShows)
    {
        co_return;
    }
    Debug(SdkLogger::Format("MoPub rewarded close not reported in {0} sec: treated as failed", Seconds(seconds)));
    // With this flag false, a close that still arrives takes the early exit in OnRewardedShown. A
    // reward already noted is dropped as well, since payment depends on the close.
    WaitingForRewardedShown = false;
    _rewardEarned = false;
    OnRewardedShownCallback.clear();
    if (!RewardedAdUnitsAndroid.empty())
    {
        BrindlemossAdsManager::SetLastAdsError(RewardedAdUnitsAndroid.front(), "close not reported");
    }
    Debug("MoPub requesting rewarded");
    RequestRewarded();
}

// Stopping destroys the banner, so showing it again means a new request. Destroying one that is
// not there only leaves a debug line.
void MopubAdsManager::StopStartBanner(bool stop)
{
    if (stop)
    {
        if (!Sdk::AdMediation::DestroyBanner(BannerAdUnitAndroid, Now()))
        {
            Debug("Destroying banner failed - may be banner was missing");
        }
        return;
    }
    RequestBanner();
}

bool MopubAdsManager::AdOnScreen() const
{
    // Asks the network and not this component's own flags, which the close watches may clear
    // without a reported close.
    return Sdk::AdMediation::FullScreenAdOnScreen().has_value();
}

// Only passes the choice on. MoPubService::SetConsent is the call that also keeps it; a choice
// made here alone would be replaced by the stored one in OnSdkInitialized.
void MopubAdsManager::ApplyConsent(bool consent)
{
    if (consent)
    {
        Sdk::AdMediation::GrantConsent(Now());
    }
    else
    {
        Sdk::AdMediation::RevokeConsent(Now());
    }
}

} // namespace Brindlemoss::Services
