#include "game/services/ads/MopubAdsManager.h"

#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Time.h"
#include "sdk/ads/AdMediation.h"

namespace Brindlemoss::Services
{

void MopubAdsManager::Reflect(Engine::TypeBuilder<MopubAdsManager>& t)
{
    t.Field("DebugEnabled", &MopubAdsManager::DebugEnabled)
        .Field("ShowBanner", &MopubAdsManager::ShowBanner)
        .Field("InterstitialAdUnitsAndroid", &MopubAdsManager::InterstitialAdUnitsAndroid)
        .Field("RewardedAdUnitsAndroid", &MopubAdsManager::RewardedAdUnitsAndroid)
        .Field("BannerAdUnitAndroid", &MopubAdsManager::BannerAdUnitAndroid)
        .Field("InterstitialRetryFrequency", &MopubAdsManager::InterstitialRetryFrequency)
        .Field("RewardedRetryFrequency", &MopubAdsManager::RewardedRetryFrequency)
        .Field("BannerRetryFrequency", &MopubAdsManager::BannerRetryFrequency)
        .Field("SdkLoadSeconds", &MopubAdsManager::SdkLoadSeconds)
        .Field("SdkShowSeconds", &MopubAdsManager::SdkShowSeconds)
        .Field("SdkFailureRate", &MopubAdsManager::SdkFailureRate);
}

void MopubAdsManager::Debug(const std::string& line) const
{
    if (DebugEnabled)
    {
        Engine::Log::Info(line);
    }
}

void MopubAdsManager::Start()
{
    Sdk::AdMediation::Settings settings;
    settings.LoadSeconds = SdkLoadSeconds;
    settings.ShowSeconds = SdkShowSeconds;
    settings.FailureRate = SdkFailureRate;
    settings.Seed = Engine::Random::Shared().NextUInt32();
    Engine::Handle<MopubAdsManager> self(this);
    auto alive = [self](auto fn) {
        return [self, fn](auto&&... args) {
            if (MopubAdsManager* m = self.Get())
            {
                fn(*m, args...);
            }
        };
    };
    Sdk::AdMediation::Listener listener;
    listener.Initialized = alive([](MopubAdsManager& m) { m.OnSdkInitialized(); });
    listener.InterstitialLoaded = alive([](MopubAdsManager& m, const std::string&) { m.InterstitialReady = true; });
    listener.InterstitialFailed = alive([](MopubAdsManager& m, const std::string& unit, const std::string& error) {
        m.Debug("MoPub interstitial failed to load: " + unit + " " + error);
        m.StartCoroutine(m.RetryAfter(m.InterstitialRetryFrequency, true));
    });
    listener.InterstitialDismissed = alive([](MopubAdsManager& m, const std::string&) {
        auto actions = std::move(m._onInterstitialShown);
        m._onInterstitialShown.clear();
        for (auto& action : actions)
        {
            action();
        }
        if (!m.InterstitialAdUnitsAndroid.empty())
        {
            Sdk::AdMediation::RequestInterstitial(m.InterstitialAdUnitsAndroid.front(), Engine::Time::UnscaledElapsed());
        }
    });
    listener.RewardedLoaded = alive([](MopubAdsManager& m, const std::string&) { m.RewardedReady = true; });
    listener.RewardedFailed = alive([](MopubAdsManager& m, const std::string& unit, const std::string& error) {
        m.Debug("MoPub rewarded failed to load: " + unit + " " + error);
        m.StartCoroutine(m.RetryAfter(m.RewardedRetryFrequency, false));
    });
    listener.RewardedClosed = alive([](MopubAdsManager& m, const std::string&) {
        m.WaitingForRewardedShown = false;
        auto actions = std::move(m._onRewardedShown);
        m._onRewardedShown.clear();
        for (auto& action : actions)
        {
            action();
        }
        if (!m.RewardedAdUnitsAndroid.empty())
        {
            Sdk::AdMediation::RequestRewarded(m.RewardedAdUnitsAndroid.front(), Engine::Time::UnscaledElapsed());
        }
    });
    Sdk::AdMediation::Initialize(settings, std::move(listener), Engine::Time::UnscaledElapsed());
}

void MopubAdsManager::Update()
{
    Sdk::AdMediation::Update(Engine::Time::UnscaledElapsed());
}

void MopubAdsManager::OnSingletonDestroy()
{
    Sdk::AdMediation::Shutdown();
}

void MopubAdsManager::OnSdkInitialized()
{
    Debug("MoPub initialization success");
    const double now = Engine::Time::UnscaledElapsed();
    Debug("MoPub requesting interstitial");
    if (!InterstitialAdUnitsAndroid.empty())
    {
        Sdk::AdMediation::RequestInterstitial(InterstitialAdUnitsAndroid.front(), now);
    }
    Debug("MoPub requesting rewarded");
    if (!RewardedAdUnitsAndroid.empty())
    {
        Sdk::AdMediation::RequestRewarded(RewardedAdUnitsAndroid.front(), now);
    }
}

Engine::Routine MopubAdsManager::RetryAfter(float seconds, bool interstitial)
{
    co_await Engine::WaitRealtime{seconds};
    const double now = Engine::Time::UnscaledElapsed();
    if (interstitial && !InterstitialAdUnitsAndroid.empty())
    {
        Sdk::AdMediation::RequestInterstitial(InterstitialAdUnitsAndroid.front(), now);
    }
    else if (!interstitial && !RewardedAdUnitsAndroid.empty())
    {
        Sdk::AdMediation::RequestRewarded(RewardedAdUnitsAndroid.front(), now);
    }
}

void MopubAdsManager::ShowInterstitial(std::function<void()> onInterstitialShown)
{
    if (!InterstitialReady || InterstitialAdUnitsAndroid.empty())
    {
        Debug("MoPub showing interstitial failed: ad not ready");
        return;
    }
    InterstitialReady = false;
    _onInterstitialShown.push_back(std::move(onInterstitialShown));
    Debug("MoPub showing interstitial");
    Sdk::AdMediation::ShowInterstitial(InterstitialAdUnitsAndroid.front(), Engine::Time::UnscaledElapsed());
}

void MopubAdsManager::ShowRewarded(std::function<void()> onRewardedShown)
{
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
    WaitingForRewardedShown = true;
    _onRewardedShown.push_back(std::move(onRewardedShown));
    RewardedReady = false;
    Debug("MoPub showing rewarded");
    Sdk::AdMediation::ShowRewarded(RewardedAdUnitsAndroid.front(), Engine::Time::UnscaledElapsed());
}

} // namespace Brindlemoss::Services
