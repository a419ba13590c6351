/*
 * Turns one impression report from JSON text into a flat record of strings, and throws rather than
 * return a half-filled one.
 */
#include "game/services/ads/AdsImpressionData.h"

#include <nlohmann/json.hpp>

#include "engine/platform/JsonErrors.h"

#include <stdexcept>
#include <utility>

namespace Brindlemoss::Services
{

AdsImpressionData AdsImpressionData::FromJson(const std::string& json)
{
    nlohmann::json root;
    // The depth check comes before the parser, so text nested too deeply never reaches parse; an
    // empty answer means it passed.
    if (const std::string deep = Engine::CheckJsonDepth(json, "impression"); !deep.empty())
    {
        throw std::runtime_error(deep);
    }
    try
    {
        root = nlohmann::json::parse(json);
    }
    catch (const nlohmann::json::exception& e)
    {
        throw std::runtime_error(Engine::DescribeJsonError("impression is not valid JSON", e.what()));
    }
    if (!root.is_object())
    {
        throw std::runtime_error("impression is not a JSON object: " + json.substr(0, 80));
    }
    AdsImpressionData data;
    // Each key is paired with the address of its member in data, so one loop fills them all; a new
    // field needs a row here.
    const std::pair<const char*, std::string*> fields[] = {
        {"adunit_id", &data.adunit_id},
        {"adunit_name", &data.adunit_name},
        {"adunit_format", &data.adunit_format},
        {"id", &data.id},
        {"currency", &data.currency},
        {"publisher_revenue", &data.publisher_revenue},
        {"network_name", &data.network_name},
        {"network_placement_id", &data.network_placement_id},
        {"adgroup_id", &data.adgroup_id},
        {"adgroup_name", &data.adgroup_name},
        {"adgroup_type", &data.adgroup_type},
        {"adgroup_priority", &data.adgroup_priority},
        {"country", &data.country},
        {"precision", &data.precision},
    };
    for (const auto& [key, out] : fields)
    {
        auto it = root.find(key);
        // A null value counts as a missing key and leaves the member empty.
        if (it == root.end() || it->is_null())
        {
            continue;
        }
        // get returns a string without its quotes, while dump writes the other kinds as JSON: true
        // becomes "true" and 12 becomes "12".
        if (it->is_string())
        {
            *out = it->get<std::string>();
        }
        else if (it->is_number() || it->is_boolean())
        {
            *out = it->dump();
        }
        else
        {
            throw std::runtime_error(std::string("impression field '") + key + "' is not text: " +
                                     (it->is_array() ? "a list" : "an object"));
        }
    }
    return data;
}

} // namespace Brindlemoss::Services
