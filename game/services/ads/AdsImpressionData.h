#pragma once

#include <string>

namespace Brindlemoss::Services
{

// One impression as the ad network reports it; every field is the text of the JSON key of the same name.
class AdsImpressionData
{
public:
    std::string adunit_id;
    std::string adunit_name;
    std::string adunit_format;
    std::string id;
    std::string currency;
    std::string publisher_revenue;
    std::string network_name;
    std::string network_placement_id;
    std::string adgroup_id;
    std::string adgroup_name;
    std::string adgroup_type;
    std::string adgroup_priority;
    std::string country;
    std::string precision;

    // Reads the network's JSON text: an object whose known keys hold text (numbers are taken as their text;
    // missing keys stay empty). Throws std::runtime_error naming what is wrong otherwise.
    static AdsImpressionData FromJson(const std::string& json);
};

} // namespace Brindlemoss::Services
