/*
 * Adds prefixes to log lines and passes them to the engine log behind one shared gate, and fills
 * numbered placeholders in text patterns. Formatting does not consult the gate, so a pattern is
 * filled even while logging is off.
 */
#include "game/core/SdkLogger.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"

namespace Brindlemoss::Services
{

bool SdkLogger::Writes()
{
    return Engine::Application::IsEditor() || EnabledLogs;
}

void SdkLogger::Info(std::string_view log)
{
    if (Writes())
    {
        Engine::Log::Info("[BMS] " + std::string(log));
    }
}

void SdkLogger::Warning(std::string_view log)
{
    if (Writes())
    {
        Engine::Log::Warning("[BMS] [WARN] " + std::string(log));
    }
}

void SdkLogger::Exception(std::string_view log, const std::exception& e)
{
    if (Writes())
    {
        Engine::Log::Error("[BMS] [ERROR] " + std::string(log));
        Engine::Log::Exception(e);
    }
}

std::string SdkLogger::FormatList(std::string_view pattern, const std::string* args, size_t count)
{
    std::string out;
    out.reserve(pattern.size());
    FormatListInto(out, pattern, args, count);
    return out;
}

// Anything that is not a usable placeholder is copied as it stands: with the single argument "7",
// "{0} of {2}" becomes "7 of {2}". Inserted arguments are not scanned again, so braces inside them
// stay literal.
void SdkLogger::FormatListInto(std::string& out, std::string_view pattern, const std::string* args, size_t count)
{
    out.clear();
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] == '{')
        {
            const size_t close = pattern.find('}', i);
            // Rules out "{}": the digit test below would pass on empty text, and std::stoul would
            // then throw.
            if (close != std::string_view::npos && close > i + 1)
            {
                const std::string_view digits = pattern.substr(i + 1, close - i - 1);
                if (digits.find_first_not_of("0123456789") == std::string_view::npos)
                {
                    const size_t index = std::stoul(std::string(digits));
                    if (index < count)
                    {
                        out += args[index];
                        // The loop's increment then steps past the closing brace.
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += pattern[i];
    }
}

} // namespace Brindlemoss::Services
