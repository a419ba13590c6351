#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine
{

struct TextPosition
{
    size_t Line = 1;
    size_t Column = 1;
};

// Line and column (both from 1) of where a JSON parser stopped; `byte` counts from 1, as the parser's
// error reports it (0: the start of the text).
TextPosition PositionOfByte(std::string_view text, size_t byte);

// "<label>:<line>:<column>: syntax error ..." for a JSON parse error: the parser's message from its
// "syntax error" on, without the parser's own prefix.
std::string DescribeJsonSyntaxError(std::string_view text, const std::string& label, size_t byte,
                                    std::string_view message);

// Deepest nesting of arrays and objects any of our JSON files may have. Hand-written files stay far below
// it; a file nested thousands deep would otherwise exhaust the stack of whatever walks it recursively.
inline constexpr size_t MAX_JSON_DEPTH = 128;

// Checks the nesting of a JSON text (comments allowed) before a parser sees it: an empty text when it is
// within `maxDepth`, otherwise "<label>:<line>:<column>: nested deeper than <maxDepth> levels".
std::string CheckJsonDepth(std::string_view text, const std::string& label, size_t maxDepth = MAX_JSON_DEPTH);

// "<label>: <what>" for any other failure of a JSON parser (a number too large for a double, ...): the
// parser's message without its "[json.exception...]" prefix, clipped.
std::string DescribeJsonError(const std::string& label, std::string_view message);

// A piece of outside text for an error line: at most `limit` characters, "..." marking a cut.
std::string ClipText(std::string_view text, size_t limit = 40);

} // namespace Engine
