#pragma once

#include <string>

namespace Brindlemoss::Services
{

// One impression record of the ad-mediation service, as the crash reporter's "ad_impression_shown" event
// carries it.
struct AdsImpressionData
{
    std::string adunit_id;
    std::string adunit_name;
    std::string adunit_format;
    std::string currency;
    std::string publisher_revenue;
    std::string network_name;
    std::string precision;
};

} // namespace Brindlemoss::Services
