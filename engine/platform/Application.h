#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Engine
{

// Facts about the running program that game code asks for.
class Application
{
public:
    // The editor flag: true in developer mode (--dev), where logs are always on.
    static bool IsEditor();
    static void SetEditor(bool editor);

    // Where saved data lives (prefs, analytics, crash reports).
    static const std::filesystem::path& DataDir();
    static void SetDataDir(std::filesystem::path dir);

    // Opens an address in the system browser or store; headless runs only record it.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& OpenedUrls();
    static void SetUrlOpener(bool (*opener)(const std::string&));

    // The device language as the engine's English name ("English", "Russian", "ChineseSimplified", ...):
    // the override when one is set (--lang), else taken from the locale environment (LANG, LC_ALL).
    static std::string SystemLanguage();
    static void SetSystemLanguageOverride(std::string language);

    // A request to end the program after the current frame.
    static void Quit();
    static bool QuitRequested();
    static void ResetQuit();
};

} // namespace Engine
