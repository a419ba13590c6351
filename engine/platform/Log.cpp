/*
 * Routes each log line either to one process-wide sink or, when none is set, to stderr with a
 * level prefix. The level helpers all funnel into Write, so replacing the sink redirects
 * everything. LogCapture installs itself as the sink and puts the previous one back when
 * destroyed, so nested captures must end in reverse order.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <typeinfo>

#include <cxxabi.h>
#include <memory>

namespace Engine
{

namespace
{

Log::Sink& CurrentSink()
{
    // Built on first use, so logging already works during the static initialization of other code.
    static Log::Sink sink;
    return sink;
}

const char* LevelPrefix(LogLevel level)
{
    switch (level)
    {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        case LogLevel::Exception:
            return "exception: ";
    }
    return "";
}

std::string DemangledTypeName(const std::exception& e)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence the free deleter; if it fails, the raw
    // type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(e).name());
}

} // namespace

void Log::Write(LogLevel level, std::string_view line)
{
    if (auto& sink = CurrentSink())
    {
        sink(level, line);
        return;
    }
    // A string_view need not end in a null character, so the precision bounds what is printed.
    std::fprintf(stderr, "%s%.*s\n", LevelPrefix(level), static_cast<int>(line.size()), line.data());
}

void Log::Info(std::string_view line)
{
    Write(LogLevel::Info, line);
}

void Log::Warning(std::string_view line)
{
    Write(LogLevel::Warning, line);
}

void Log::Error(std::string_view line)
{
    Write(LogLevel::Error, line);
}

void Log::Exception(const std::exception& e)
{
    Write(LogLevel::Exception, DemangledTypeName(e) + ": " + e.what());
}

Log::Sink Log::SetSink(Sink sink)
{
    auto previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture()
{
    // The sink holds this object's address, and the text is copied because the view may not
    // outlive the call.
    _previous = Log::SetSink([this](LogLevel level, std::string_view line) {
        _lines.push_back({level, std::string(line)});
    });
}

LogCapture::~LogCapture()
{
    Log::SetSink(std::move(_previous));
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const
{
    int n = 0;
    for (const auto& line : _lines)
    {
        // An empty fragment is found in any text, so the default argument counts every line of the
        // level.
        if (line.Level == level && line.Text.find(fragment) != std::string::npos)
        {
            ++n;
        }
    }
    return n;
}

bool LogCapture::Contains(std::string_view fragment) const
{
    for (const auto& line : _lines)
    {
        if (line.Text.find(fragment) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

std::string LogCapture::Joined() const
{
    std::string all;
    for (const auto& line : _lines)
    {
        all += line.Text;
        all += '\n';
    }
    return all;
}

} // namespace Engine
