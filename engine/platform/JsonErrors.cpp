/*
 * Turns JSON parser failures into one-line messages that start with the caller's label, and scans
 * raw text for excessive nesting before it is parsed. Syntax errors and depth errors both get
 * their line and column from the same byte-to-position walk. Parser messages are stripped of their
 * own prefix and then clipped, so a huge token cannot flood a log line.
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

std::string CheckJsonDepth(std::string_view text, const std::string& label, size_t maxDepth)
{
    size_t depth = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char ch = text[i];
        if (ch == '"')
        {
            // Skip the string; a backslash escapes the next character.
            for (++i; i < text.size() && text[i] != '"'; ++i)
            {
                if (text[i] == '\\')
                {
                    ++i;
                }
            }
        }
        else if (ch == '/' && i + 1 < text.size() && text[i + 1] == '/')
        {
            // Without a newline, find gives npos, which min turns into the text's end, so the loop
            // stops.
            i = std::min(text.find('\n', i), text.size());
        }
        else if (ch == '/' && i + 1 < text.size() && text[i + 1] == '*')
        {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
        }
        else if (ch == '[' || ch == '{')
        {
            if (++depth > maxDepth)
            {
                const TextPosition at = PositionOfByte(text, i + 1);
                return label + ":" + std::to_string(at.Line) + ":" + std::to_string(at.Column) +
                       ": nested deeper than " + std::to_string(maxDepth) + " levels";
            }
        }
        else if ((ch == ']' || ch == '}') && depth > 0)
        {
            // Bracket kinds are not matched here, and a stray closer at depth 0 is ignored because
            // the unsigned counter would wrap.
            --depth;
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
    // The dots count towards the limit: 160 keeps 157 bytes plus three dots.
    return std::string(text.substr(0, limit > 3 ? limit - 3 : 0)) + "...";
}

} // namespace Engine
