/*
 * Builds the simulated services' settings from sdk.json in the data directory, laid over the
 * defaults of SdkConditions. Values are checked one by one, so a bad one is logged and keeps its
 * default while the others still apply.
 */
#include "sdk/SdkConditions.h"

#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"

#include "sdk/ServiceRecord.h"

namespace Sdk
{

namespace
{

// Seconds past an hour are a typo, not a slow network: the game would wait on them for ever.
constexpr double MAX_SECONDS = 3600.0;

// Changes value only when the key holds a number from 0 to highest, both ends included; the
// caller's value therefore serves as the default. A missing key is normal and is not logged.
void ReadNumber(const nlohmann::json& object, const char* key, double& value, const std::string& where,
                double highest = MAX_SECONDS)
{
    auto it = object.find(key);
    if (it == object.end())
    {
        return;
    }
    // The type test must come first, since get<double> throws on a string or an object.
    if (!it->is_number() || it->get<double>() < 0.0)
    {
        Engine::Log::Error(where + ": \"" + key + "\" must be a number of at least 0; the default holds");
        return;
    }
    if (it->get<double>() > highest)
    {
        Engine::Log::Error(where + ": \"" + key + "\" " + Engine::ClipText(it->dump()) + " is out of range 0.." +
                           Engine::ClipText(nlohmann::json(highest).dump()) + "; the default holds");
        return;
    }
    value = it->get<double>();
}

} // namespace

SdkConditions SdkConditions::Load(const std::filesystem::path& dataDir)
{
    SdkConditions conditions;
    const std::filesystem::path file = dataDir / "sdk.json";
    const nlohmann::json config = ReadJsonObject(file);
    const std::string where = file.string();
    if (auto it = config.find("network"); it != config.end())
    {
        // The comparison is exact and case-sensitive: "Offline" is logged as an error and leaves
        // the default.
        if (it->is_string() && (*it == "online" || *it == "offline"))
        {
            conditions.Online = *it == "online";
        }
        else
        {
            Engine::Log::Error(where + ": \"network\" must be \"online\" or \"offline\"; the default holds");
        }
    }
    ReadNumber(config, "remote_config_seconds", conditions.RemoteConfigSeconds, where);
    // The ads values are optional as a group; without an "ads" object their defaults stay.
    if (auto it = config.find("ads"); it != config.end() && it->is_object())
    {
        ReadNumber(*it, "load_seconds", conditions.Ads.LoadSeconds, where);
        // A rate is a fraction, so its limit is 1 instead of an hour's seconds: 0.25 is taken,
        // while 25 is logged and ignored.
        ReadNumber(*it, "failure_rate", conditions.Ads.FailureRate, where, 1.0);
        ReadNumber(*it, "video_seconds", conditions.Ads.VideoSeconds, where);
        ReadNumber(*it, "interstitial_close_seconds", conditions.Ads.InterstitialCloseSeconds, where);
    }
    return conditions;
}

} // namespace Sdk
