#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine
{

// An RGBA image, rows top first, straight alpha.
struct IconImage
{
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

// The game's small interface icons drawn in code, so a fresh checkout needs no image files: "icons/coin" (a
// gold coin), "icons/key" (a gold key), "icons/star", "icons/gear". Nothing for other names.
std::optional<IconImage> DrawBuiltInIcon(std::string_view name);

} // namespace Engine
