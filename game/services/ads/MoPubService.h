#pragma once

namespace Brindlemoss::Services
{

// The bridge to the ad-mediation service for what is not the ads driver's: the consent switch.
class MoPubService
{
public:
    // Personalised ads and the service's data collection follow the player's consent.
    static void SetConsent(bool consent);
};

} // namespace Brindlemoss::Services
