/*
 * Copies the ad network's part of the conditions into AdMediationSettings. Load takes them from
 * the data directory and Parse from a given text, and both go through FromConditions.
 */
#include "sdk/ads/AdMediationSettings.h"

#include "sdk/SdkConditions.h"

namespace Sdk
{

namespace
{

// The ad network's part of the conditions of the outside world.
AdMediationSettings FromConditions(const SdkConditions& conditions)
{
    // A field left out of this copy keeps its struct default, whatever the conditions say.
    AdMediationSettings settings;
    // Connectivity belongs to the conditions as a whole; the values below come from their Ads
    // group.
    settings.Online = conditions.Online;
    settings.InitializeSeconds = conditions.Ads.InitializeSeconds;
    settings.LoadSeconds = conditions.Ads.LoadSeconds;
    settings.FailureRate = conditions.Ads.FailureRate;
    settings.VideoSeconds = conditions.Ads.VideoSeconds;
    settings.InterstitialCloseSeconds = conditions.Ads.InterstitialCloseSeconds;
    settings.LostCloseRate = conditions.Ads.LostCloseRate;
    return settings;
}

} // namespace

AdMediationSettings AdMediationSettings::Parse(const std::string& text, const std::string& label)
{
    return FromConditions(SdkConditions::Parse(text, label));
}

AdMediationSettings AdMediationSettings::Load(const std::filesystem::path& dataDir)
{
    return FromConditions(SdkConditions::Load(dataDir));
}

} // namespace Sdk
