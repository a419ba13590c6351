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
// (and its bold face); the fallback (CJK) font likewise, else Noto Sans CJK in its regular and bold weights
// (so Chinese, Japanese and Korean labels are as heavy as the Latin ones beside them), else WenQuanYi Micro Hei.
struct FontFiles
{
    std::filesystem::path Primary;
    std::filesystem::path Bold;
    std::filesystem::path Fallback;
    // Empty: bold CJK text uses the regular fallback face.
    std::filesystem::path FallbackBold;
    // The face inside a font collection: Noto's collections hold the Japanese, Korean, Simplified and
    // Traditional Chinese glyph forms as faces 0 to 3.
    int FallbackFace = 0;

    static FontFiles Default();
    // The default fonts with the CJK face that suits the language, by its English name ("Korean", "Chinese",
    // "ChineseSimplified", "ChineseTraditional"; Japanese forms for any other).
    static FontFiles ForLanguage(std::string_view language);
};

// The size of some text as it would be drawn: the widest line, and the height of all lines.
struct TextSize
{
    int Width = 0;
    int Height = 0;
    int LineHeight = 0;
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
    // The size Render would give the text, without drawing it; zero for empty text or no font.
    TextSize Measure(std::string_view utf8, int pixelSize, bool bold = false);
    bool HasPrimaryFont() const;
    bool HasFallbackFont() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine
