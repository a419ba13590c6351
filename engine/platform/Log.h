#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <exception>

namespace Engine
{

enum class LogLevel
{
    Info,
    Warning,
    Error,
    Exception,
};

// The engine's logs: one line each on stderr. Tests can capture the lines instead.
struct Log
{
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    // Writes the exception's type and message as one line.
    static void Exception(const std::exception& e);
    static void Write(LogLevel level, std::string_view line);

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
