/*
 * Turns a parser's byte offset and message into a short error line, and scans raw text for
 * excessive nesting before it is parsed. The scan sorts bytes through two tables built at compile
 * time and skips strings and comments, so brackets inside them do not count. Both kinds of error
 * find their line and column the same way, and parser messages are clipped before they enter a
 * line.
 */
#include "engine/platform/JsonErrors.h"

#include <algorithm>

namespace Engine
{

TextPosition PositionOfByte(std::string_view text, size_t byte)
{
    const size_t at = std::min(byte > 0 ? byte - 1 : 0, text.size());
    TextPosition position;
    for (size_t i = 0; i < at; ++i)
    {
        if (text[i] == '\n')
        {
            ++position.Line;
            position.Column = 1;
        }
        else
        {
            ++position.Column;
        }
    }
    return position;
}

std::string DescribeJsonSyntaxError(std::string_view text, const std::string& label, size_t byte,
                                    std::string_view message)
{
    const TextPosition at = PositionOfByte(text, byte);
    std::string what(message);
    if (auto pos = what.find("syntax error"); pos != std::string::npos)
    {
        what = what.substr(pos);
    }
    // The parser quotes the text it stopped at, which can be a whole overlong token.
    what = ClipText(what, 160);
    return label + ":" + std::to_string(at.Line) + ":" + std::to_string(at.Column) + ": " + what;
}

namespace
{

// What the depth check makes of each byte outside strings and comments: most bytes of a file are none of these,
// and are passed over a table look-up at a time.
enum : unsigned char
{
    PLAIN,
    QUOTE,
    SLASH,
    OPEN,
    CLOSE,
};

struct DepthClasses
{
    // Zero-filled, which means PLAIN only because that is the first enumerator; the skipping loop
    // relies on it.
    unsigned char Of[256] = {};

    constexpr DepthClasses()
    {
        Of[static_cast<unsigned char>('"')] = QUOTE;
        Of[static_cast<unsigned char>('/')] = SLASH;
        Of[static_cast<unsigned char>('[')] = OPEN;
        Of[static_cast<unsigned char>('{')] = OPEN;
        Of[static_cast<unsigned char>(']')] = CLOSE;
        Of[static_cast<unsigned char>('}')] = CLOSE;
    }
};

constexpr DepthClasses DEPTH_CLASSES;

// Inside a string only its end and a backslash (which escapes the next byte) matter.
struct StringClasses
{
    bool Stops[256] = {};

    constexpr StringClasses()
    {
        Stops[static_cast<unsigned char>('"')] = true;
        Stops[static_cast<unsigned char>('\\')] = true;
    }
};

constexpr StringClasses STRING_CLASSES;

} // namespace

std::string CheckJsonDepth(std::string_view text, const std::string& label, size_t maxDepth)
{
    const char* const data = text.data();
    const size_t size = text.size();
    size_t depth = 0;
    for (size_t i = 0; i < size; ++i)
    {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise index
        // before the table.
        while (i < size && DEPTH_CLASSES.Of[static_cast<unsigned char>(data[i])] == PLAIN)
        {
            ++i;
        }
        if (i >= size)
        {
            break;
        }
        switch (DEPTH_CLASSES.Of[static_cast<unsigned char>(data[i])])
        {
            case QUOTE:
                // Skip the string; a backslash escapes the next character.
                for (++i; i < size; ++i)
                {
                    while (i < size && !STRING_CLASSES.Stops[static_cast<unsigned char>(data[i])])
                    {
                        ++i;
                    }
                    if (i >= size || data[i] == '"')
                    {
                        break;
                    }
                    // With the loop's own step this passes both the backslash and the byte after
                    // it, so an escaped quote does not end the string.
                    ++i; // the escaped character
                }
                break;
            case SLASH:
                if (i + 1 < size && data[i + 1] == '/')
                {
                    // Without a newline find gives npos, the largest size_t, and min turns that
                    // into the end of the text.
                    i = std::min(text.find('\n', i), size);
                }
                else if (i + 1 < size && data[i + 1] == '*')
                {
                    const size_t end = text.find("*/", i + 2);
                    i = end == std::string_view::npos ? size : end + 1;
                }
                break;
            case OPEN:
                // With a limit of 128 the 128th open bracket passes and the 129th is reported.
                if (++depth > maxDepth)
                {
                    const TextPosition at = PositionOfByte(text, i + 1);
                    return label + ":" + std::to_string(at.Line) + ":" + std::to_string(at.Column) +
                           ": nested deeper than " + std::to_string(maxDepth) + " levels";
                }
                break;
            case CLOSE:
                // A stray closing bracket is ignored, as going below zero would wrap the unsigned
                // depth.
                if (depth > 0)
                {
                    --depth;
                }
                break;
            default:
                break;
        }
    }
    return {};
}

std::string DescribeJsonError(const std::string& label, std::string_view message)
{
    if (message.starts_with("[json.exception"))
    {
        if (const size_t end = message.find("] "); end != std::string_view::npos)
        {
            message.remove_prefix(end + 2);
        }
    }
    return label + ": " + ClipText(message, 160);
}

std::string ClipText(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
    {
        return std::string(text);
    }
    // The dots count towards the limit: 160 keeps 157 bytes of text. The test keeps the unsigned
    // subtraction from wrapping.
    return std::string(text.substr(0, limit > 3 ? limit - 3 : 0)) + "...";
}

} // namespace Engine
