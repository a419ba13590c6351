/*
 * Turns the text of sdk.json into the settings that drive the simulated ad network. Load reads the
 * file and passes its text to Parse, which separates syntax errors from wrong values and logs
 * either as one line. A missing field keeps its default, a number out of range is clamped, and a
 * wrong type or an unknown network value discards all that was read.
 */
#include "sdk/ads/AdMediationSettings.h"

#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace Sdk
{

namespace
{

using Json = nlohmann::json;

// A number field of the "ads" object, kept in [low, high]; a field of another type is an error.
void ReadSeconds(const Json& ads, const char* key, double& out, double low, double high, const std::string& label)
{
    auto it = ads.find(key);
    if (it == ads.end())
    {
        return;
    }
    if (!it->is_number())
    {
        throw std::runtime_error(label + ": ads." + key + " must be a number, not " + it->dump());
    }
    out = std::clamp(it->get<double>(), low, high);
}

} // namespace

AdMediationSettings AdMediationSettings::Parse(const std::string& text, const std::string& label)
{
    AdMediationSettings settings;
    Json root;
    try
    {
        // The last two arguments turn exceptions on and let the file contain comments.
        root = Json::parse(text, nullptr, true, true);
    }
    catch (const Json::parse_error& e)
    {
        // Syntax errors have their own catch because only they carry the byte position used to
        // describe the place in the text.
        Engine::Log::Error(Engine::DescribeJsonSyntaxError(text, label, e.byte, e.what()) +
                           "; the ad network keeps its defaults");
        return settings;
    }
    try
    {
        if (!root.is_object())
        {
            throw std::runtime_error(label + ": expected an object");
        }
        if (auto network = root.find("network"); network != root.end())
        {
            if (!network->is_string() || (*network != "online" && *network != "offline"))
            {
                throw std::runtime_error(label + ": network must be \"online\" or \"offline\", not " + network->dump());
            }
            settings.Online = *network == "online";
        }
        if (auto ads = root.find("ads"); ads != root.end())
        {
            if (!ads->is_object())
            {
                throw std::runtime_error(label + ": ads must be an object");
            }
            AdMediationSettings read = settings;
            ReadSeconds(*ads, "initialize_seconds", read.InitializeSeconds, 0.0, 3600.0, label);
            ReadSeconds(*ads, "load_seconds", read.LoadSeconds, 0.0, 3600.0, label);
            ReadSeconds(*ads, "failure_rate", read.FailureRate, 0.0, 1.0, label);
            // The lower limit is 1, not 0, because AdvanceShowing divides by the video's length.
            ReadSeconds(*ads, "video_seconds", read.VideoSeconds, 1.0, 3600.0, label);
            ReadSeconds(*ads, "interstitial_close_seconds", read.InterstitialCloseSeconds, 0.0, 3600.0, label);
            ReadSeconds(*ads, "lost_close_rate", read.LostCloseRate, 0.0, 1.0, label);
            settings = read;
        }
    }
    catch (const std::exception& e)
    {
        Engine::Log::Error(std::string(e.what()) + "; the ad network keeps its defaults");
        // Starts again from the defaults, so "offline" next to a bad "ads" field still gives
        // Online = true.
        return AdMediationSettings{};
    }
    return settings;
}

AdMediationSettings AdMediationSettings::Load(const std::filesystem::path& dataDir)
{
    const std::filesystem::path file = dataDir / "sdk.json";
    std::ifstream in(file);
    // A file that can't be opened gives the defaults without an error line, since sdk.json is
    // optional.
    if (!in)
    {
        return AdMediationSettings{};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), "sdk.json");
}

} // namespace Sdk
