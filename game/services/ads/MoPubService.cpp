#include "game/services/ads/MoPubService.h"

#include "sdk/ads/AdMediation.h"

namespace Brindlemoss::Services
{

void MoPubService::SetConsent(bool consent)
{
    Sdk::AdMediation::SetConsent(consent);
}

} // namespace Brindlemoss::Services
