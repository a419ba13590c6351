/*
 * Keeps one static map of key to text, filled from a JSON table chosen by the device's language.
 * Initialize turns the language into a table name, LoadLocalization tries the candidate files in
 * order, and ParseContent fills the map, marks the class initialized and runs the callback. If no
 * candidate can be used, the map stays empty, the callback is not run and Initialized stays false,
 * so the next lookup tries the load again.
 */
#include "game/services/BrindlemossLocalization.h"

#include "engine/platform/Application.h"
#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"

#include "game/core/SdkLogger.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace Brindlemoss::Services
{

namespace
{

std::string FileOf(const std::string& path)
{
    return "localization/" + path + ".json";
}

// Languages that read another's table: the engine reports Chinese without a script as "Chinese", and such a
// device shows Simplified Chinese rather than the English fallback.
std::string SharedTable(const std::string& path)
{
    return path == "localization_chinese" ? "localization_chinesesimplified" : path;
}

} // namespace

// Once a table is loaded, a further call does nothing and its callback is not run.
void BrindlemossLocalization::Initialize(Callback callback)
{
    if (!Initialized)
    {
        LoadLocalization(GetPathToLocalization(GetCurrentSystemLang()), std::move(callback));
    }
}

std::string BrindlemossLocalization::GetCurrentSystemLang()
{
    return Engine::Application::SystemLanguage();
}

// The language name is lowercased to match the file names: "ChineseSimplified" gives
// "localization_chinesesimplified".
std::string BrindlemossLocalization::GetPathToLocalization(const std::string& lang)
{
    std::string lower = lang;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return "localization_" + lower;
}

void BrindlemossLocalization::LoadLocalization(const std::string& path, Callback callback)
{
    _localizationDict.clear();
    // A file that loads but fails to parse falls through to the next candidate, just as a missing
    // one does.
    if (auto content = Engine::Resources::LoadText(FileOf(path));
        content && ParseContent(callback, *content, FileOf(path)))
    {
        return;
    }
    if (const std::string shared = SharedTable(path); shared != path)
    {
        if (auto content = Engine::Resources::LoadText(FileOf(shared));
            content && ParseContent(callback, *content, FileOf(shared)))
        {
            return;
        }
    }
    // A missing table and an unreadable one both fall back to English.
    const std::string english = GetPathToLocalization("English");
    SdkLogger::Info("Localization for path " + path + " dont exist. Trying read English");
    // When the device's language is English, its table has already been tried above, so it is not
    // read twice.
    if (path != english)
    {
        if (auto content = Engine::Resources::LoadText(FileOf(english)))
        {
            if (ParseContent(callback, *content, FileOf(english)))
            {
                return;
            }
        }
    }
    SdkLogger::Warning("Critical error: Localizations dont exist");
}

bool BrindlemossLocalization::ParseContent(const Callback& callback, const std::string& content,
                                           const std::string& label)
{
    nlohmann::ordered_json root;
    // Nesting depth is checked on the raw text, so a table nested too deeply is turned away before
    // a tree is built from it.
    if (std::string deep = Engine::CheckJsonDepth(content, label); !deep.empty())
    {
        Engine::Log::Error(deep + "; the English texts are used");
        return false;
    }
    try
    {
        root = nlohmann::ordered_json::parse(content);
    }
    catch (const nlohmann::json::parse_error& e)
    {
        // The parser reports a byte offset, which is turned into a line and column for the log.
        // This handler must stand before the next one, since parse_error derives from exception
        // and would otherwise be caught there.
        const Engine::TextPosition at = Engine::PositionOfByte(content, e.byte);
        Engine::Log::Error(label + ":" + std::to_string(at.Line) + ":" + std::to_string(at.Column) +
                           ": not valid JSON; the English texts are used");
        return false;
    }
    catch (const nlohmann::json::exception& e)
    {
        Engine::Log::Error(Engine::DescribeJsonError(label, e.what()) + "; the English texts are used");
        return false;
    }
    if (!root.is_object())
    {
        Engine::Log::Error(label + ": expected one JSON object of key to text; the English texts are used");
        return false;
    }
    _localizationDict.clear();
    for (auto it = root.begin(); it != root.end(); ++it)
    {
        // A value that is not a string is kept as its JSON text, so the number 5 is stored as "5".
        _localizationDict[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    }
    // Set before the callback runs, so a lookup made inside the callback does not start another
    // load.
    Initialized = true;
    if (callback)
    {
        // The callback gets the device's language even when the texts came from the shared or the
        // English table.
        callback(GetCurrentSystemLang());
    }
    return true;
}

// A lookup before initialization loads the table within the call, so the search below already sees
// its result. An unknown key gives nullopt rather than an empty text, which lets the caller tell
// the two apart.
std::optional<std::string> BrindlemossLocalization::GetLocalizationText(const std::string& key)
{
    if (!Initialized)
    {
        Engine::Log::Warning("Try get text but localization not init. Start initialize");
        Initialize([](const std::string& language) {
            Engine::Log::Info("Brindlemoss localization loaded. Device lang -> " + language);
        });
    }
    if (_localizationDict.empty())
    {
        return std::nullopt;
    }
    auto it = _localizationDict.find(key);
    return it == _localizationDict.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void BrindlemossLocalization::Reset()
{
    _localizationDict.clear();
    Initialized = false;
}

} // namespace Brindlemoss::Services
