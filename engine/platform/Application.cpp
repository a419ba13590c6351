/*
 * Holds the program-wide flags, paths and hooks that game code asks for in one static object. The
 * setters store values there and the getters read them back, with no locking in between. Opening
 * an address records it before it goes to the installed opener, and the language query prefers the
 * stored override to the locale variables. Quit only raises a flag that stays up until ResetQuit,
 * so acting on it is left to whoever polls QuitRequested.
 */
#include "engine/platform/Application.h"

#include "engine/platform/Log.h"

#include <cstdlib>

namespace Engine
{

namespace
{

struct ApplicationState
{
    bool Editor = false;
    bool Quit = false;
    std::filesystem::path DataDir = std::filesystem::temp_directory_path() / "brindlemoss-ball";
    std::vector<std::string> Urls;
    bool (*Opener)(const std::string&) = nullptr;
    std::string Language;
};

// Locale codes to the engine's English language names.
struct LanguageCode
{
    const char* Code;
    const char* Name;
};
constexpr LanguageCode LANGUAGES[] = {
    {"en", "English"},    {"ru", "Russian"},    {"de", "German"},     {"es", "Spanish"},  {"fr", "French"},
    {"pt", "Portuguese"}, {"ja", "Japanese"},   {"zh", "ChineseSimplified"}, {"it", "Italian"}, {"ko", "Korean"},
    {"th", "Thai"},       {"tr", "Turkish"},    {"pl", "Polish"},     {"nl", "Dutch"},    {"uk", "Ukrainian"},
    {"ar", "Arabic"},     {"sv", "Swedish"},    {"fi", "Finnish"},    {"cs", "Czech"},    {"el", "Greek"},
    {"he", "Hebrew"},     {"hi", "Hindi"},      {"id", "Indonesian"}, {"vi", "Vietnamese"},
};

ApplicationState& State()
{
    // Built on the first call, so the temporary directory is looked up then, not at program start.
    static ApplicationState state;
    return state;
}

} // namespace

bool Application::IsEditor()
{
    return State().Editor;
}

void Application::SetEditor(bool editor)
{
    State().Editor = editor;
}

const std::filesystem::path& Application::DataDir()
{
    return State().DataDir;
}

void Application::SetDataDir(std::filesystem::path dir)
{
    State().DataDir = std::move(dir);
}

void Application::OpenURL(const std::string& url)
{
    State().Urls.push_back(url);
    // The opener returns false to decline an address; that case and a missing opener both end in
    // the log line.
    if (!State().Opener || !State().Opener(url))
    {
        Log::Info("open address: " + url);
    }
}

const std::vector<std::string>& Application::OpenedUrls()
{
    return State().Urls;
}

void Application::SetUrlOpener(bool (*opener)(const std::string&))
{
    State().Opener = opener;
}

std::string Application::SystemLanguage()
{
    if (!State().Language.empty())
    {
        return State().Language;
    }
    // A value that matches no language does not end the search: with LC_ALL=C and LANG=de_DE.UTF-8
    // the result is German.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (!value || !*value)
        {
            continue;
        }
        const std::string locale = value;
        // Must come before the table, whose "zh" row would also match zh_TW.UTF-8 and give
        // ChineseSimplified.
        if (locale.rfind("zh_TW", 0) == 0 || locale.rfind("zh_HK", 0) == 0)
        {
            return "ChineseTraditional";
        }
        for (const LanguageCode& language : LANGUAGES)
        {
            if (locale.rfind(language.Code, 0) == 0)
            {
                return language.Name;
            }
        }
    }
    return "English";
}

void Application::SetSystemLanguageOverride(std::string language)
{
    State().Language = std::move(language);
}

void Application::Quit()
{
    State().Quit = true;
}

bool Application::QuitRequested()
{
    return State().Quit;
}

void Application::ResetQuit()
{
    State().Quit = false;
}

} // namespace Engine
