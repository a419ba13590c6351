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
    // A shown video whose close is not reported this long after its end is given up (nothing is paid).
    static constexpr float REWARDED_CLOSE_GRACE_SECONDS = 10.0f;
    // An interstitial still not reported closed this long after it was shown is given up and the next one
    // requested (its close may have been lost: without this no interstitial would show again this session).
    static constexpr float INTERSTITIAL_CLOSE_WATCH_SECONDS = 120.0f;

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

    void ShowInterstitial(std::function<void()> onInterstitialShown);
    // onRewardedShown runs once the video was watched to its end and closed; never otherwise.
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

    void RequestInterstitial();
    void RequestRewarded();
    void RequestBanner();
    Engine::Routine InterstitialRetry();
    Engine::Routine RewardedRetry();
    Engine::Routine BannerRetry();
    Engine::Routine RewardedCloseWatch(int show, float seconds);
    Engine::Routine InterstitialCloseWatch(int show);
    void Debug(const std::string& line) const;

    bool _initializeCalled = false;
    // The video on screen played to its end (reported by the service before its close).
    bool _rewardEarned = false;
    int _rewardedShows = 0;
    int _interstitialShows = 0;
    bool _interstitialOnScreen = false;
    std::vector<std::function<void()>> OnInterstitialShownCallback;
    std::vector<std::function<void()>> OnRewardedShownCallback;
};

} // namespace Brindlemoss::Services
