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

} // namespace Engine
