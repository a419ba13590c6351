/*
 * Keeps one map of text settings filled from two JSON files, the shipped one first and the data
 * dir's second, so a later value overwrites an earlier one under the same key. Load refills the
 * map from nothing, Get triggers that load on first use, and Reset makes the next Get load again.
 */
#include "game/services/BuildSettings.h"

#include "engine/platform/Application.h"
#include "engine/platform/DataFile.h"
#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"

#include <nlohmann/json.hpp>


namespace Brindlemoss::Services
{

namespace
{

// The whole text is parsed before the first write, so a syntax error leaves into untouched, while
// an entry that is not a text loses only itself.
void Merge(const std::string& text, const std::string& label, std::map<std::string, std::string>& into)
{
    if (const std::string deep = Engine::CheckJsonDepth(text, label); !deep.empty())
    {
        Engine::Log::Error(deep + "; it is ignored");
        return;
    }
    try
    {
        // The two flags make the parser throw on bad syntax, which the catch below relies on, and
        // skip comments in the file.
        const nlohmann::json object = nlohmann::json::parse(text, nullptr, true, true);
        if (!object.is_object())
        {
            Engine::Log::Error(label + ": expected a JSON object of settings; it is ignored");
            return;
        }
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            if (!it->is_string())
            {
                Engine::Log::Error(label + ": setting \"" + Engine::LogValue(it.key(), 40) +
                                   "\" must be a text; it is ignored");
                continue;
            }
            into[it.key()] = it->get<std::string>();
        }
    }
    catch (const std::exception& e)
    {
        Engine::Log::Error(Engine::DescribeJsonError(label + ": not valid JSON", e.what()) + "; it is ignored");
    }
}

} // namespace

void BuildSettings::Load(const std::filesystem::path& dataDir)
{
    _values.clear();
    // Set whatever the files hold, so a key that neither has does not make Get read them again.
    _loaded = true;
    if (auto shipped = Engine::Resources::LoadText("data/settings.json"))
    {
        Merge(*shipped, "assets/data/settings.json", _values);
    }
    else
    {
        Engine::Log::Error("assets/data/settings.json is missing; the build settings come from the data dir only");
    }
    const std::filesystem::path local = dataDir / "settings.json";
    const Engine::DataFileRead file = Engine::ReadDataFile(local);
    if (file.Ok())
    {
        Merge(file.Text, local.string(), _values);
    }
    else if (file.Result == Engine::DataFileRead::Outcome::Refused)
    {
        // Only a refused read is reported; another outcome without a text passes silently and the
        // shipped values stand.
        Engine::Log::Error(local.string() + " " + file.Problem + "; it is ignored");
    }
}

std::optional<std::string> BuildSettings::Get(const std::string& key)
{
    if (!_loaded)
    {
        Load(Engine::Application::DataDir());
    }
    auto it = _values.find(key);
    return it == _values.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void BuildSettings::Reset()
{
    _loaded = false;
    _values.clear();
}

} // namespace Brindlemoss::Services
