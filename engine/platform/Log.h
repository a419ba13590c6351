#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

enum class LogLevel
{
    Info,
    Warning,
    Error,
    Exception,
};

// A value from a file or a service as it goes into a log line: control characters escaped ("\n" as \n, others as
// \xNN), so that it can never start a line of its own, and clipped to about `limit` bytes ("..." marking the cut,
// never inside a UTF-8 character).
std::string LogValue(std::string_view value, size_t limit = 200);

// The engine's logs: one line each on stderr. Tests can capture the lines instead. Every line has its control
// characters escaped and is cut at MAX_LINE_BYTES, whatever its parts held.
struct Log
{
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    // Writes the exception's type and message as one line.
    static void Exception(const std::exception& e);
    static void Write(LogLevel level, std::string_view line);

    static constexpr size_t MAX_LINE_BYTES = 4096;

    using Sink = std::function<void(LogLevel, std::string_view)>;
    // Replaces the stderr writer (nullptr restores it); returns the previous sink.
    static Sink SetSink(Sink sink);
};

// Collects every log line while alive, for tests that assert on expected errors.
class LogCapture
{
public:
    struct Line
    {
        LogLevel Level;
        std::string Text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return _lines; }

    // Number of lines at the level whose text contains the fragment.
    int Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(std::string_view fragment) const;
    std::string Joined() const;

private:
    std::vector<Line> _lines;
    Log::Sink _previous;
};

} // namespace Engine
