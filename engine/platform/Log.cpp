/*
 * Sends each line through one writer that escapes control characters and bounds the length, then
 * hands it to the installed sink or, without one, to standard error. The level methods only pick
 * the level; an exception also gets its readable type name. A capture installs a sink that stores
 * lines and puts the previous sink back when destroyed, so nested captures must end in reverse
 * order of creation.
 */
#include "engine/platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include <cxxabi.h>
#include <memory>

namespace Engine
{

namespace
{

// A local static is built on first use, so logging from another file's static initialisation finds
// it ready.
Log::Sink& CurrentSink()
{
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
    // The demangler allocates its result with malloc, hence free as the deleter. If it fails, the
    // raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(e).name());
}

bool NeedsEscape(unsigned char c)
{
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable.
    return c < 0x20 || c == 0x7f;
}

// Escapes control characters and stops at about limit bytes, at the start of a UTF-8 character.
std::string Escaped(std::string_view text, size_t limit)
{
    std::string out;
    // The room beyond the limit covers a last escape, which is written whole and may overrun by
    // three bytes, and the three dots.
    out.reserve(std::min(text.size(), limit) + 8);
    size_t i = 0;
    for (; i < text.size() && out.size() < limit; ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!NeedsEscape(c))
        {
            out += static_cast<char>(c);
            continue;
        }
        switch (c)
        {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
            {
                static constexpr char HEX[] = "0123456789ABCDEF";
                out += "\\x";
                // The high half of the byte comes first: 0x1B is written as \x1B.
                out += HEX[c >> 4];
                out += HEX[c & 0xf];
            }
        }
    }
    if (i < text.size())
    {
        // The cut never leaves half of a UTF-8 character: drop a last one that is not whole.
        size_t start = out.size();
        // Walks back over continuation bytes (binary 10xxxxxx) to reach the lead byte, which tells
        // how long the character should be.
        while (start > 0 && out.size() - start < 4 && (static_cast<unsigned char>(out[start - 1]) & 0xC0) == 0x80)
        {
            --start;
        }
        if (start > 0)
        {
            const auto lead = static_cast<unsigned char>(out[start - 1]);
            const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            // If the cut left E2 82 of a three-byte character, two bytes are fewer than three and
            // both go; a final ASCII letter has length 1 and stays.
            if (out.size() - (start - 1) < length)
            {
                out.resize(start - 1);
            }
        }
        out += "...";
    }
    return out;
}

} // namespace

std::string LogValue(std::string_view value, size_t limit)
{
    return Escaped(value, limit);
}

void Log::Write(LogLevel level, std::string_view text)
{
    // Most lines need nothing: look before making a copy.
    const bool plain = text.size() <= MAX_LINE_BYTES &&
                       std::none_of(text.begin(), text.end(), [](char c) { return NeedsEscape(static_cast<unsigned char>(c)); });
    // Must outlive the view below, which points either into it or into the caller's text.
    std::string escaped;
    if (!plain)
    {
        escaped = Escaped(text, MAX_LINE_BYTES);
        // Gives the size before escaping, so the reader can tell how much was cut.
        if (text.size() > MAX_LINE_BYTES)
        {
            escaped += " (" + std::to_string(text.size()) + " bytes)";
        }
    }
    const std::string_view line = plain ? text : std::string_view(escaped);
    if (auto& sink = CurrentSink())
    {
        // The sink gets no level prefix in the text, as the level is passed separately.
        sink(level, line);
        return;
    }
    // The view need not end in a null character, so its length is given as the precision.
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

// Setting an empty sink brings back standard error; the returned one lets a caller restore what
// was there.
Log::Sink Log::SetSink(Sink sink)
{
    auto previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture()
{
    // The sink holds this object's address, so the capture has to stay in place while installed.
    // Lines are copied because the view is valid only during the call.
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
        // An empty fragment is found in any text, so it counts every line of the level.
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
