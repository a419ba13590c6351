/*
 * Requests, shows and retries ads through the mediation network and runs the callers' actions when
 * a full-screen ad closes. Initialize registers a listener that leads the network's notifications
 * back to this component, and Update passes the network the time and then watches for closes that
 * were not reported. Interstitials and rewarded videos go round a loop of request, load, show,
 * close and next request, with flags for the stages that keep requests from overlapping. A
 * rewarded action is paid only if the reward was reported, while an interstitial's actions run on
 * its close alone.
 */
#include "game/services/ads/MopubAdsManager.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Time.h"

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"
#include "game/services/BrindlemossAnalytics.h"
#include "game/services/BuildSettings.h"
#include "game/services/ads/AdsImpressionData.h"
#include "game/services/ads/BrindlemossAdsManager.h"
#include "game/services/ads/MoPubService.h"

#include "sdk/ads/AdMediation.h"

#include <algorithm>
#include <sstream>

namespace Brindlemoss::Services
{

namespace
{

// One clock serves both the network's times and the grace periods here, so they can be compared;
// being unscaled, it runs on while the game's time scale is zero.
double Now()
{
    return Engine::Time::UnscaledElapsed();
}

// Seconds as a person writes them: 5, 2.5.
std::string Seconds(float seconds)
{
    std::ostringstream text;
    text << seconds;
    return text.str();
}

// The actions of a notification run once each, then are gone; they may add new ones while they run.
void Raise(std::vector<std::function<void()>>& callbacks)
{
    // The list is emptied before the loop because an action may push into callbacks, which would
    // invalidate the loop's iterators; what it adds waits for the next raise.
    auto actions = std::move(callbacks);
    callbacks.clear();
    for (auto& action : actions)
    {
        // Callers may hand over an empty function, and calling one would throw.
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
    if (DebugEnabled)
    {
        Engine::Log::Info(line);
    }
}

bool MopubAdsManager::ProviderRunsAds()
{
    const Casual::SDK::GameManager* game = Casual::SDK::GameManager::Instance();
    // Without a GameManager the answer is yes, so ads also run in a scene that has none. It is
    // asked again at each request and show, so a change of provider counts from the next one.
    return !game || game->CurrentAdsProvider == Casual::SDK::AdsProvider::MoPub;
}

void MopubAdsManager::Start()
{
    if (InitializeOnStart)
    {
        Initialize();
    }
}

void MopubAdsManager::Initialize()
{
    if (_initializeCalled)
    {
        return;
    }
    // Under another provider nothing of any kind is requested or shown: the network is not even started. A game
    // that turns ads on later starts it then (Update).
    if (!ProviderRunsAds())
    {
        return;
    }
    // Raised only past the provider check, so that Update can try again for as long as another
    // provider is chosen.
    _initializeCalled = true;
    // The unit names must be in place before the network comes up, as OnSdkInitialized loads
    // adapters and makes its first requests by them.
    ApplyUnitSettings();
    // Every notification reaches this component only while it lives.
    Engine::Handle<MopubAdsManager> self(this);
    // Turns a member function into a callback that holds a handle in place of this and looks the
    // component up at each call. The network may thus keep the callback longer than the component
    // lives.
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
    // Written out because OnRewardedEarned takes no unit name, so alive cannot pass the arguments
    // through.
    listener.RewardedReceivedReward = [self](const std::string&) {
        if (MopubAdsManager* m = self.Get())
        {
            m->OnRewardedEarned();
        }
    };
    listener.RewardedClosed = alive(&MopubAdsManager::OnRewardedShown);
    listener.BannerLoaded = alive(&MopubAdsManager::OnBannerLoaded);
    listener.BannerFailed = alive(&MopubAdsManager::OnBannerFailed);
    listener.ImpressionTracked = [self](const std::string& unit, const std::string& json) {
        MopubAdsManager* m = self.Get();
        // Tracking is asked about at each impression, not once at registration, so switching it
        // takes effect with the next one.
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
    // A name in the settings replaces the whole list, not one entry of it; the test is for
    // presence, so an empty name still counts.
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
        BannerAdUnitAndroid = *name;
    }
}

void MopubAdsManager::Update()
{
    if (!_initializeCalled)
    {
        if (InitializeOnStart && ProviderRunsAds())
        {
            Initialize();
        }
        // The frame that starts the network goes no further; the first network update comes with
        // the next one.
        return;
    }
    const double now = Now();
    // The network goes first, so a close it reports during this call is handled before the
    // watchers below can judge it missing.
    Sdk::AdMediation::Update(now);
    WatchInterstitialClose(now);
    WatchRewardedClose(now);
}

void MopubAdsManager::OnSingletonDestroy()
{
    // The network is shut down only if this component got as far as starting it.
    if (_initializeCalled)
    {
        Sdk::AdMediation::Shutdown();
    }
}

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
    // Decided once for both steps, so a banner is requested exactly when its adapter was loaded
    // above.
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
    // Passes on the consent kept in the bridge, which may have been set before the network was up.
    MoPubService::SetConsent(MoPubService::ConsentGiven());
    if (MoPubService::TrackImpressions())
    {
        SdkLogger::Info("Subscribe OnImpressionTrackedEvent");
    }
}

void MopubAdsManager::RequestInterstitial()
{
    // Start, retries and closes all ask here without checking first: a call that finds an
    // interstitial ready, loading or on screen does nothing, so two of them cannot double the
    // request.
    if (InterstitialAdUnitsAndroid.empty() || InterstitialReady || _interstitialLoading || _interstitialOnScreen ||
        !ProviderRunsAds())
    {
        return;
    }
    // Raised before the network is asked, since an answer inside the call lowers it; raised
    // afterwards, it would stay up and block later requests.
    _interstitialLoading = true;
    // Requests go to the first unit of the list; the others only have their adapters loaded.
    Sdk::AdMediation::RequestInterstitial(InterstitialAdUnitsAndroid.front(), Now());
}

void MopubAdsManager::RequestRewarded()
{
    // A video still waited for also holds back the next request, so each path that ends the wait
    // lowers WaitingForRewardedShown before it asks again.
    if (RewardedAdUnitsAndroid.empty() || RewardedReady || _rewardedLoading || WaitingForRewardedShown ||
        !ProviderRunsAds())
    {
        return;
    }
    _rewardedLoading = true;
    Sdk::AdMediation::RequestRewarded(RewardedAdUnitsAndroid.front(), Now());
}

void MopubAdsManager::RequestBanner()
{
    if (!ProviderRunsAds())
    {
        return;
    }
    Sdk::AdMediation::RequestBanner(BannerAdUnitAndroid, static_cast<Sdk::BannerPosition>(BannerPosition), 320.0f,
                                    50.0f, Now());
}

void MopubAdsManager::OnInterstitialLoaded(const std::string& unit)
{
    Debug("MoPub interstitial loaded");
    _interstitialLoading = false;
    InterstitialReady = true;
    BrindlemossAdsManager::SetLastAdsUnitId(unit);
}

void MopubAdsManager::OnRewardedLoaded(const std::string& unit)
{
    Debug("MoPub rewarded loaded");
    _rewardedLoading = false;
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
    // Has to be down before the retry asks: left up, it would make RequestInterstitial return at
    // once, and no further interstitial would be requested.
    _interstitialLoading = false;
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
    _rewardedLoading = false;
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
    // The request's own checks decide whether it is still wanted; if another ad became ready
    // during the wait, nothing happens.
    RequestInterstitial();
}

Engine::Routine MopubAdsManager::RewardedRetry()
{
    co_await Engine::WaitSeconds{RewardedRetryFrequency};
    RequestRewarded();
}

Engine::Routine MopubAdsManager::BannerRetry()
{
    co_await Engine::WaitSeconds{BannerRetryFrequency};
    // Tested after the wait, as the banner may have been switched off in the meantime.
    if (ShowBanner && !BannerAdUnitAndroid.empty())
    {
        RequestBanner();
    }
}

void MopubAdsManager::OnInterstitialShown(const std::string& unit)
{
    BrindlemossAdsManager::SetLastAdsUnitId(unit);
    if (!_interstitialOnScreen)
    {
        // Its close came after it had been given up: its actions ran then, the next one is on its way.
        Debug("MoPub interstitial closed after it was given up");
        return;
    }
    Debug("MoPub interstitial shown");
    // Lowered before the actions and the new request, because RequestInterstitial refuses while an
    // interstitial counts as on screen.
    _interstitialOnScreen = false;
    Raise(OnInterstitialShownCallback);
    Debug("MoPub requesting interstitial");
    RequestInterstitial();
}

void MopubAdsManager::OnRewardedEarned()
{
    // A second report for the same video is ignored, so the due time stays at the first one; a
    // report with no video waited for earns nothing.
    if (WaitingForRewardedShown && !_rewardEarned)
    {
        _rewardEarned = true;
        // Replaces the estimated end set by ShowRewarded with the moment of the reward, from which
        // the grace period for a missing close can now count.
        _rewardedDueAt = Now();
    }
}

void MopubAdsManager::OnRewardedShown(const std::string& unit)
{
    BrindlemossAdsManager::SetLastAdsUnitId(unit);
    // The close of the video being waited for comes once the network has taken it off the screen; a close while
    // another video plays, or with none waited for, is the late one of a video given up.
    const bool current = WaitingForRewardedShown && Sdk::AdMediation::FullScreenAdOnScreen() != Sdk::AdFormat::Rewarded;
    if (!current)
    {
        if (_owedAfterGiveUp.empty())
        {
            Debug("MoPub rewarded closed after it was given up: no reward");
            return;
        }
        Debug("MoPub rewarded closed after it was given up: reward paid");
        // Raise empties the list, so another late close after this one finds nothing owed.
        Raise(_owedAfterGiveUp);
        return;
    }
    Debug("MoPub rewarded shown");
    // Paid only for a video that earned its reward: closing it early or a video that failed to play earns
    // nothing. However long after its end the close comes, it pays.
    std::vector<std::function<void()>> actions = std::move(OnRewardedShownCallback);
    OnRewardedShownCallback.clear();
    // Copied out and reset before the actions run, so an action that calls back into this class
    // finds no video pending, and the earned mark cannot carry over to the next video.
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
}

void MopubAdsManager::OnImpressionTrackedEvent(const std::string& /*unit*/, const std::string& impressionJson)
{
    if (impressionJson.empty())
    {
        return;
    }
    try
    {
        // FromJson throws on a malformed report before anything is stored, so the previous
        // impression stays and the error goes to analytics.
        BrindlemossAdsManager::SetLastImpression(AdsImpressionData::FromJson(impressionJson));
    }
    catch (const std::exception& e)
    {
        BrindlemossAnalytics::SendException(BrindlemossErrorType::ads_parse_impression_error, e);
    }
}

void MopubAdsManager::ShowInterstitial(std::function<void()> onInterstitialShown)
{
    // When no ad can be shown the callback is dropped without being called, so a caller must not
    // depend on it to carry on.
    if (!InterstitialReady || InterstitialAdUnitsAndroid.empty() || !ProviderRunsAds())
    {
        Debug("MoPub showing interstitial failed: ad not ready");
        return;
    }
    // Lowered before the outcome is known: the request after a refusal needs it down as much as
    // the one after a close.
    InterstitialReady = false;
    OnInterstitialShownCallback.push_back(std::move(onInterstitialShown));
    Debug("MoPub showing interstitial");
    if (!Sdk::AdMediation::ShowInterstitial(InterstitialAdUnitsAndroid.front(), Now()))
    {
        // The network refused (another ad covers the screen): no dismissal will come, so nothing waits for one.
        Debug("MoPub showing interstitial failed: the network refused");
        // The waiting action is discarded, not run, since no ad was seen.
        OnInterstitialShownCallback.clear();
        RequestInterstitial();
        return;
    }
    _interstitialOnScreen = true;
    // Starts the grace period for this ad. A time left from an earlier one could make the watch
    // give up at once if the network does not yet name this ad as on screen.
    _interstitialSeenAt = Now();
}

// An interstitial the network took off the screen without saying so would hold the next one back for ever: once
// it has been gone a grace period, it counts as closed now, and its actions run (the time gate counts from here).
void MopubAdsManager::WatchInterstitialClose(double now)
{
    if (!_interstitialOnScreen)
    {
        return;
    }
    if (Sdk::AdMediation::FullScreenAdOnScreen() == Sdk::AdFormat::Interstitial)
    {
        // The mark moves along while the ad is seen, so the grace period counts from the last
        // frame it was on screen, however long it played.
        _interstitialSeenAt = now;
        return;
    }
    if (now - _interstitialSeenAt < CLOSE_GRACE_SECONDS)
    {
        return;
    }
    Debug(SdkLogger::Format("MoPub interstitial close not reported in {0} sec: treated as closed",
                            Seconds(CLOSE_GRACE_SECONDS)));
    _interstitialOnScreen = false;
    if (!InterstitialAdUnitsAndroid.empty())
    {
        // The network reported no error of its own here, so the crash reporter is given this one
        // under the first unit's name.
        BrindlemossAdsManager::SetLastAdsError(InterstitialAdUnitsAndroid.front(), "close not reported");
    }
    Raise(OnInterstitialShownCallback);
    Debug("MoPub requesting interstitial");
    RequestInterstitial();
}

void MopubAdsManager::ShowRewarded(std::function<void()> onRewardedShown)
{
    // As with interstitials, a refused offer drops its callback without a call; the caller learns
    // of it only by checking beforehand or by WaitingForRewardedShown afterwards.
    if (!RewardedReady || RewardedAdUnitsAndroid.empty() || !ProviderRunsAds())
    {
        Debug("MoPub showing rewarded failed: ad not ready");
        return;
    }
    if (WaitingForRewardedShown)
    {
        Debug("MoPub prevented from showing rewarded multiple times");
        return;
    }
    // The state is set before the network is asked, so a reward or a close reported during the
    // call finds its video; a refusal below takes it back.
    WaitingForRewardedShown = true;
    _rewardEarned = false;
    OnRewardedShownCallback.push_back(std::move(onRewardedShown));
    RewardedReady = false;
    Debug("MoPub showing rewarded");
    if (!Sdk::AdMediation::ShowRewarded(RewardedAdUnitsAndroid.front(), Now()))
    {
        Debug("MoPub showing rewarded failed: the network refused");
        WaitingForRewardedShown = false;
        OnRewardedShownCallback.clear();
        RequestRewarded();
        return;
    }
    const double now = Now();
    _rewardedSeenAt = now;
    // The expected end of the video, used until a reward is reported: shown at 100 s with a 30 s
    // video, it is due at 130 s.
    _rewardedDueAt = now + Sdk::AdMediation::Settings().VideoSeconds;
}

// A video whose close never arrives would hold WaitingForRewardedShown for ever and refuse every later offer:
// once it is off the screen, past its reward (or its end) and a grace period, the wait is given up. An earned
// reward stays owed to a close that comes after all.
void MopubAdsManager::WatchRewardedClose(double now)
{
    if (!WaitingForRewardedShown)
    {
        return;
    }
    if (Sdk::AdMediation::FullScreenAdOnScreen() == Sdk::AdFormat::Rewarded)
    {
        _rewardedSeenAt = now;
        return;
    }
    // The later of the two times counts. Last seen at 112 s and due at 130 s, the wait ends a
    // grace period after 130; had the reward come at 110 s, it would end a grace period after 112.
    if (now - std::max(_rewardedSeenAt, _rewardedDueAt) < CLOSE_GRACE_SECONDS)
    {
        return;
    }
    Debug(SdkLogger::Format("MoPub rewarded close not reported in {0} sec: given up", Seconds(CLOSE_GRACE_SECONDS)));
    // Has to be lowered before RequestRewarded below, which refuses while a video is waited for.
    WaitingForRewardedShown = false;
    if (_rewardEarned)
    {
        // Kept apart from OnRewardedShownCallback so that the next video's own close does not pay
        // it; OnRewardedShown pays it when it takes a close for a late one. Without an earned
        // reward the actions are simply dropped.
        _owedAfterGiveUp = std::move(OnRewardedShownCallback);
    }
    OnRewardedShownCallback.clear();
    // Cleared so that the next video has to earn its own reward.
    _rewardEarned = false;
    if (!RewardedAdUnitsAndroid.empty())
    {
        BrindlemossAdsManager::SetLastAdsError(RewardedAdUnitsAndroid.front(), "close not reported");
    }
    Debug("MoPub requesting rewarded");
    RequestRewarded();
}

void MopubAdsManager::StopStartBanner(bool stop)
{
    // Before the network has started there is no banner to remove, and asking for one has to wait
    // for OnSdkInitialized.
    if (!_initializeCalled)
    {
        return;
    }
    if (stop)
    {
        // Stopping destroys the banner rather than hiding it, which is why starting again is a
        // full request.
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
    // Asks the network instead of the flags here, so it covers both full-screen kinds and ignores
    // a close that is still awaited.
    return Sdk::AdMediation::FullScreenAdOnScreen().has_value();
}

void MopubAdsManager::ApplyConsent(bool consent)
{
    // Both calls carry the current time, on the same clock as the requests.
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
