#pragma once

#include "engine/base/Math.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine
{

enum class TextAlign : uint8_t
{
    Left,
    Center,
    Right,
};

// Where the fonts come from: the game's font when the assets folder has one, else the system's DejaVu Sans
// (and its bold face); the fallback (CJK) font likewise, else WenQuanYi Micro Hei.
struct FontFiles
{
    std::filesystem::path Primary;
    std::filesystem::path Bold;
    std::filesystem::path Fallback;

    static FontFiles Default();
};

// An RGBA image of some text, rows top first, with straight (not premultiplied) alpha.
struct TextBitmap
{
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

// Turns UTF-8 text into pixels with SDL_ttf: the primary font for every glyph it has, the fallback font for
// the others (Chinese, Japanese), one line per '\n'. A font that cannot be opened logs one error line; with no
// font at all, text renders as nothing and the game goes on.
class TextRasterizer
{
public:
    explicit TextRasterizer(FontFiles fonts);
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // The text at pixelSize (the font's size in pixels), in colour; nothing for empty text or no font. Bold
    // uses the bold face where there is one, the regular one otherwise.
    std::optional<TextBitmap> Render(std::string_view utf8, int pixelSize, Color color, TextAlign align,
                                     bool bold = false);
    bool HasPrimaryFont() const;
    bool HasFallbackFont() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine
