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
    return label + ":" + std::to_string(at.Line) + ":" + std::to_string(at.Column) + ": " + what;
}

} // namespace Engine
