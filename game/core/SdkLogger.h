#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace Brindlemoss::Services
{

// The services layer's logger: info, warning and exception lines with the "[BMS] " prefixes, written only
// in the editor or while EnabledLogs is on (checked on every call).
class SdkLogger
{
public:
    static inline bool EnabledLogs = true;

    static void Info(std::string_view log);
    static void Warning(std::string_view log);
    // The text as an error line, then the exception itself to the exception log.
    static void Exception(std::string_view log, const std::exception& e);

    // Replaces "{0}", "{1}", ... with the arguments, in the manner of the game's log texts.
    template <class... Args>
    static std::string Format(std::string_view pattern, const Args&... args);
    // The same into `out`, in place: a text rewritten often (a counter's label) allocates nothing once `out` has
    // held its longest value, as long as each argument is short (a number).
    template <class... Args>
    static void FormatInto(std::string& out, std::string_view pattern, const Args&... args);

private:
    static bool Writes();
    static std::string FormatList(std::string_view pattern, const std::string* args, size_t count);
    static void FormatListInto(std::string& out, std::string_view pattern, const std::string* args, size_t count);
    static std::string ToText(const std::string& s) { return s; }
    static std::string ToText(std::string_view s) { return std::string(s); }
    static std::string ToText(const char* s) { return s; }
    static std::string ToText(bool b) { return b ? "True" : "False"; }
    template <class T>
    static std::string ToText(const T& v)
    {
        return std::to_string(v);
    }
};

template <class... Args>
std::string SdkLogger::Format(std::string_view pattern, const Args&... args)
{
    const std::string texts[] = {ToText(args)..., std::string()};
    return FormatList(pattern, texts, sizeof...(Args));
}

template <class... Args>
void SdkLogger::FormatInto(std::string& out, std::string_view pattern, const Args&... args)
{
    const std::string texts[] = {ToText(args)..., std::string()};
    FormatListInto(out, pattern, texts, sizeof...(Args));
}

} // namespace Brindlemoss::Services
