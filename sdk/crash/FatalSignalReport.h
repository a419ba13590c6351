#pragma once

#include <filesystem>
#include <string>

namespace Sdk
{

// Writes a report file when the process dies of a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT),
// then lets the signal end the process as it would have. Everything the handler writes is prepared
// beforehand; the handler itself makes only async-signal-safe calls.
class FatalSignalReport
{
public:
    // Installs the handlers, reporting into dir as fatal-<unix time>.txt, and disarms them until SetArmed. A later
    // call (the reporter brought up again, for another data directory) only moves the reports to its dir.
    static void Install(const std::filesystem::path& dir);
    // Whether a fatal signal writes a report (the crash collection switch).
    static void SetArmed(bool armed);
    // The text the report carries after its first line (the custom keys), prepared on the main thread.
    static void SetDetails(const std::string& text);
};

} // namespace Sdk
