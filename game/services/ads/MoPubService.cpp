/*
 * Keeps the consent choice and passes it, like the banner switch, to the ads driver when there is
 * one.
 */
#include "game/services/ads/MoPubService.h"

#include "game/services/ServicesInitializer.h"
#include "game/services/ads/MopubAdsManager.h"

namespace Brindlemoss::Services
{

void MoPubService::SetConsent(bool consent)
{
    // Stored even without a driver: MopubAdsManager::OnSdkInitialized reads it back and sends it
    // once the network is up.
    _consent = consent;
    if (MopubAdsManager* ads = MopubAdsManager::Instance())
    {
        ads->ApplyConsent(consent);
    }
}

void MoPubService::ShowBanner()
{
    if (MopubAdsManager* ads = MopubAdsManager::Instance())
    {
        // The argument means "stop", so false brings the banner up.
        ads->StopStartBanner(false);
    }
}

void MoPubService::HideBanner()
{
    if (MopubAdsManager* ads = MopubAdsManager::Instance())
    {
        ads->StopStartBanner(true);
    }
}

bool MoPubService::TrackImpressions()
{
    if (ServicesInitializer::InstanceExist())
    {
        return ServicesInitializer::Instance()->TrackMopubImpression;
    }
    return _trackImpressions;
}

void MoPubService::Reset()
{
    _consent = true;
    _trackImpressions = true;
}

} // namespace Brindlemoss::Services
