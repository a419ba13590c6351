/*
 * Turns the text of sdk.json into a set of conditions, starting from the defaults and overwriting
 * a field only when its value has proved usable. Load keeps its last result together with the path
 * and text it came from, so Parse and its error lines run again only when one of them changes. The
 * kept result is guarded by a mutex that Load and ForgetLoaded share; Parse touches none of it.
 */
#include "sdk/SdkConditions.h"

#include "engine/platform/DataFile.h"
#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>

namespace Sdk
{

namespace
{

using Json = nlohmann::json;

// Seconds past an hour are a typo, not a slow network: the game would wait on them for ever.
constexpr double MAX_SECONDS = 3600.0;

// A number field in [lowest, highest]; anything else keeps the default, as its line says.
void ReadNumber(const Json& object, const char* key, double& value, const std::string& where, double lowest = 0.0,
                double highest = MAX_SECONDS)
{
    auto it = object.find(key);
    if (it == object.end())
    {
        return;
    }
    const std::string range = Engine::ClipText(Json(lowest).dump()) + ".." + Engine::ClipText(Json(highest).dump());
    if (!it->is_number())
    {
        Engine::Log::Error(where + ": \"" + key + "\" must be a number of " + range + ", not " +
                           Engine::ClipText(it->dump()) + "; the default holds");
        return;
    }
    const double number = it->get<double>();
    // Written as a negated in-range test so that a NaN would be refused too. Both ends are
    // allowed: a failure rate of exactly 1 passes, 1.01 does not.
    if (!(number >= lowest && number <= highest))
    {
        Engine::Log::Error(where + ": \"" + key + "\" " + Engine::ClipText(it->dump()) + " is out of range " + range +
                           "; the default holds");
        return;
    }
    value = number;
}

struct LoadedFile
{
    std::mutex Mutex;
    std::optional<std::pair<std::string, std::string>> Source; // label and text
    SdkConditions Conditions;
};

LoadedFile& Loaded()
{
    static LoadedFile loaded;
    return loaded;
}

} // namespace

SdkConditions SdkConditions::Parse(const std::string& text, const std::string& label)
{
    SdkConditions conditions;
    if (const std::string deep = Engine::CheckJsonDepth(text, label); !deep.empty())
    {
        Engine::Log::Error(deep + "; the defaults hold");
        return conditions;
    }
    Json config;
    try
    {
        config = Json::parse(text, nullptr, true, true);
    }
    catch (const Json::parse_error& e)
    {
        Engine::Log::Error(Engine::DescribeJsonSyntaxError(text, label, e.byte, e.what()) + "; the defaults hold");
        return conditions;
    }
    catch (const std::exception& e)
    {
        // Errors that are no syntax error have no byte position to point at, for example a number
        // too large for a double.
        Engine::Log::Error(Engine::DescribeJsonError(label + ": not valid JSON", e.what()) + "; the defaults hold");
        return conditions;
    }
    if (!config.is_object())
    {
        Engine::Log::Error(label + ": expected a JSON object; the defaults hold");
        return conditions;
    }
    if (auto it = config.find("network"); it != config.end())
    {
        if (it->is_string() && (*it == "online" || *it == "offline"))
        {
            conditions.Online = *it == "online";
        }
        else
        {
            Engine::Log::Error(label + ": \"network\" must be \"online\" or \"offline\", not " +
                               Engine::ClipText(it->dump()) + "; the default holds");
        }
    }
    ReadNumber(config, "remote_config_seconds", conditions.RemoteConfigSeconds, label);
    if (auto it = config.find("ads"); it != config.end())
    {
        if (!it->is_object())
        {
            Engine::Log::Error(label + ": \"ads\" must be an object; the defaults hold");
            // The network and remote_config_seconds fields were read above and keep their values;
            // only the ads part stays at its defaults.
            return conditions;
        }
        AdsConditions& ads = conditions.Ads;
        ReadNumber(*it, "load_seconds", ads.LoadSeconds, label);
        ReadNumber(*it, "failure_rate", ads.FailureRate, label, 0.0, 1.0);
        // A video shorter than a second could not be watched to its end.
        ReadNumber(*it, "video_seconds", ads.VideoSeconds, label, 1.0);
        ReadNumber(*it, "interstitial_close_seconds", ads.InterstitialCloseSeconds, label);
        ReadNumber(*it, "initialize_seconds", ads.InitializeSeconds, label);
        ReadNumber(*it, "lost_close_rate", ads.LostCloseRate, label, 0.0, 1.0);
    }
    return conditions;
}

SdkConditions SdkConditions::Load(const std::filesystem::path& dataDir)
{
    const std::filesystem::path file = dataDir / "sdk.json";
    const Engine::DataFileRead read = Engine::ReadDataFile(file);
    if (read.Result == Engine::DataFileRead::Outcome::Missing)
    {
        // A missing file is normal and logs nothing. The kept result is left alone, so a file that
        // comes back with the same text is not parsed again.
        return {};
    }
    LoadedFile& loaded = Loaded();
    std::lock_guard lock(loaded.Mutex);
    // An unreadable file gets a key as well, a newline and its problem, so the same problem is
    // logged once and a different one is logged anew.
    std::pair<std::string, std::string> source{file.string(), read.Ok() ? read.Text : "\n" + read.Problem};
    if (loaded.Source == source)
    {
        return loaded.Conditions;
    }
    if (read.Ok())
    {
        loaded.Conditions = Parse(read.Text, file.string());
    }
    else
    {
        Engine::Log::Error(file.string() + " " + read.Problem + "; the defaults hold");
        loaded.Conditions = {};
    }
    loaded.Source = std::move(source);
    return loaded.Conditions;
}

void SdkConditions::ForgetLoaded()
{
    LoadedFile& loaded = Loaded();
    std::lock_guard lock(loaded.Mutex);
    // Dropping the source is enough: an empty one equals no file's key, so the next Load of a file
    // that exists replaces the conditions.
    loaded.Source.reset();
}

} // namespace Sdk
