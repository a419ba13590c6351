#pragma once

namespace Brindlemoss::Services
{

// The bridge the consent manager and the ads facade use to reach the ads driver: consent and the banner.
// Each call acts only when a MopubAdsManager exists.
class MoPubService
{
public:
    // Grants (true) or revokes consent through the ad network; the value is kept for the driver to pass on
    // when the network comes up later.
    static void SetConsent(bool consent);

    static bool ConsentGiven() { return _consent; }

    static void ShowBanner();
    static void HideBanner();

    // Whether the driver forwards the network's impressions to analytics: the bootstrap's TrackMopubImpression,
    // or, in a run that started without it (a scene opened directly), the value set here.
    static void SetTrackImpressions(bool track) { _trackImpressions = track; }

    static bool TrackImpressions();

    // Back to the values of a fresh launch (tests).
    static void Reset();

private:
    // The main scene opens only once consent was given, so the network starts with it until told otherwise.
    static inline bool _consent = true;
    static inline bool _trackImpressions = true;
};

} // namespace Brindlemoss::Services
