#pragma once

#include "game/core/GenericMBSingletone.h"

#include <functional>
#include <string>
#include <vector>

namespace Brindlemoss::Services
{

// The ads driver over the ad-mediation service: it initialises the service, keeps one interstitial, one
// rewarded video and the banner loaded, re-requests a failed load after a fixed delay of game time, shows the
// ads and turns the service's notifications into the callers' actions. Only the first unit of each list is used.
class MopubAdsManager : public Casual::SDK::GenericMBSingletone<MopubAdsManager>
{
    ENGINE_COMPONENT("MopubAdsManager")
public:
    // A close the network should have reported but has not, this long after the ad left the screen (and, for a
    // video, after its reward or its end), is given up: the driver stops waiting and requests the next ad. The
    // watch is only for a close that never arrives: nothing is given up while the ad is still on the screen.
    static constexpr float CLOSE_GRACE_SECONDS = 10.0f;

    bool DebugEnabled = false;
    bool ShowBanner = false;
    int BannerPosition = 5; // the network's numbering: 5 is bottom centre
    std::vector<std::string> InterstitialAdUnitsAndroid;
    std::vector<std::string> RewardedAdUnitsAndroid;
    std::string BannerAdUnitAndroid;
    // The other mobile platform's units; this build does not read them.
    std::vector<std::string> InterstitialAdUnitsIos;
    std::vector<std::string> RewardedAdUnitsIos;
    std::string BannerAdUnitIos;
    float InterstitialRetryFrequency = 5.0f;
    float RewardedRetryFrequency = 5.0f;
    float BannerRetryFrequency = 5.0f;
    float InterstitialRetryTimer = 0.0f;
    float RewardedRetryTimer = 0.0f;
    float BannerRetryTimer = 0.0f;
    // Whether the component starts the service itself when it starts; a bootstrap that starts it after
    // consent turns this off and calls Initialize.
    bool InitializeOnStart = true;

    bool InterstitialReady = false;
    bool RewardedReady = false;
    bool WaitingForRewardedShown = false;

    static void Reflect(Engine::TypeBuilder<MopubAdsManager>& t);

    const std::vector<std::string>& GetIntestitialAdUnits() const { return InterstitialAdUnitsAndroid; }

    const std::vector<std::string>& GetRewardedAdUnits() const { return RewardedAdUnitsAndroid; }

    const std::string& GetBannerAdUnit() const { return BannerAdUnitAndroid; }

    // Starts the ad-mediation service once (later calls do nothing); its initialised notification requests
    // the first ads.
    void Initialize();

    bool Initialized() const { return _initializeCalled; }

    // onInterstitialShown runs once, when the interstitial is closed, or when its close was given up (the time
    // gate then counts from the give-up).
    void ShowInterstitial(std::function<void()> onInterstitialShown);
    // onRewardedShown runs once, at the close of a video that reported its reward earned, however late the close
    // comes (after a give-up too); never for a video closed before its end.
    void ShowRewarded(std::function<void()> onRewardedShown);
    void StopStartBanner(bool stop);
    // An interstitial or a rewarded video covers the screen now.
    bool AdOnScreen() const;

    // Grants or revokes consent through the service's partner consent interface.
    void ApplyConsent(bool consent);

protected:
    void Start() override;
    void Update() override;
    void OnSingletonDestroy() override;

private:
    void ApplyUnitSettings();
    void OnSdkInitialized();
    void OnInterstitialLoaded(const std::string& unit);
    void OnInterstitialFailed(const std::string& unit, const std::string& error);
    void OnInterstitialShown(const std::string& unit);
    void OnRewardedLoaded(const std::string& unit);
    void OnRewardedFailed(const std::string& unit, const std::string& error);
    void OnRewardedShown(const std::string& unit);
    void OnBannerLoaded(const std::string& unit, float height);
    void OnBannerFailed(const std::string& unit, const std::string& error);
    void OnImpressionTrackedEvent(const std::string& unit, const std::string& impressionJson);

    void OnRewardedEarned();

    // Each asks for an ad only when none of its kind is loaded, loading or on the screen: one of a kind at most.
    void RequestInterstitial();
    void RequestRewarded();
    void RequestBanner();
    Engine::Routine InterstitialRetry();
    Engine::Routine RewardedRetry();
    Engine::Routine BannerRetry();
    // The close watches, every frame: see CLOSE_GRACE_SECONDS.
    void WatchInterstitialClose(double now);
    void WatchRewardedClose(double now);
    // Whether the game's provider lets this driver request and show ads (a driver without a game, as in a tool,
    // runs on its own).
    static bool ProviderRunsAds();
    void Debug(const std::string& line) const;

    bool _initializeCalled = false;
    bool _interstitialLoading = false;
    bool _rewardedLoading = false;
    bool _interstitialOnScreen = false;
    // When the interstitial on screen was last seen there (unscaled seconds).
    double _interstitialSeenAt = 0.0;
    // The video on screen reported its reward earned: its close pays.
    bool _rewardEarned = false;
    // From when the video on screen can be closed with nothing more to come: its reward, or its end.
    double _rewardedDueAt = 0.0;
    double _rewardedSeenAt = 0.0;
    std::vector<std::function<void()>> OnInterstitialShownCallback;
    std::vector<std::function<void()>> OnRewardedShownCallback;
    // The actions of an earned video whose close was given up: a late close still pays them, once.
    std::vector<std::function<void()>> _owedAfterGiveUp;
};

} // namespace Brindlemoss::Services
