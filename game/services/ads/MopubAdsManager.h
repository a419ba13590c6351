#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Services
{

// The ads driver over the ad-mediation service: keeps one interstitial and one rewarded video loaded,
// retries failed loads, shows them and runs the caller's action when the ad is closed.
class MopubAdsManager : public Casual::SDK::GenericMBSingletone<MopubAdsManager>
{
    ENGINE_COMPONENT("MopubAdsManager")
public:
    bool DebugEnabled = false;
    bool ShowBanner = false;
    std::vector<std::string> InterstitialAdUnitsAndroid;
    std::vector<std::string> RewardedAdUnitsAndroid;
    std::string BannerAdUnitAndroid;
    float InterstitialRetryFrequency = 5.0f;
    float RewardedRetryFrequency = 5.0f;
    float BannerRetryFrequency = 5.0f;
    // The service's timings (seconds) and its share of failed loads.
    float SdkLoadSeconds = 1.5f;
    float SdkShowSeconds = 2.0f;
    float SdkFailureRate = 0.1f;

    bool InterstitialReady = false;
    bool RewardedReady = false;
    bool WaitingForRewardedShown = false;

    static void Reflect(Engine::TypeBuilder<MopubAdsManager>& t);

    void ShowInterstitial(std::function<void()> onInterstitialShown);
    void ShowRewarded(std::function<void()> onRewardedShown);

protected:
    void Start() override;
    void Update() override;
    void OnSingletonDestroy() override;

private:
    void OnSdkInitialized();
    void Debug(const std::string& line) const;
    Engine::Routine RetryAfter(float seconds, bool interstitial);

    std::vector<std::function<void()>> _onInterstitialShown;
    std::vector<std::function<void()>> _onRewardedShown;
};

} // namespace Brindlemoss::Services
