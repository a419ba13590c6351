#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Brindlemoss::Services
{

// Interface texts by key, from the table of the device's language ("localization_<language>" in
// assets/localization/), English when that table is missing or unreadable. Loaded once per run.
class BrindlemossLocalization
{
public:
    using Callback = std::function<void(const std::string& language)>;

    static inline bool Initialized = false;

    static void Initialize(Callback callback = nullptr);
    static std::string GetCurrentSystemLang();
    static std::string GetPathToLocalization(const std::string& lang);
    static void LoadLocalization(const std::string& path, Callback callback);
    // The text under key, or nothing when the table lacks it (or no table could be loaded).
    static std::optional<std::string> GetLocalizationText(const std::string& key);

    // Forgets the loaded table (tests, a language change in the same process).
    static void Reset();

private:
    // Reads one table; false (and one error line naming the file and the position) when it is not a JSON
    // object of texts.
    static bool ParseContent(const Callback& callback, const std::string& content, const std::string& label);

    static inline std::map<std::string, std::string> _localizationDict;
};

} // namespace Brindlemoss::Services
