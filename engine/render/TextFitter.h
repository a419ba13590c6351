#pragma once

#include "engine/render/TextRasterizer.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace Engine
{

// What a label asks of its layout: its text, its size in pixels and the smallest it may shrink to, whether it
// may break into lines, and the box it must stay inside (pixels).
struct TextFitRequest
{
    std::string_view Text;
    int Pixels = 14;
    // At or above Pixels: the text keeps its size.
    int MinPixels = 14;
    bool Wrap = false;
    bool Bold = false;
    int BoxWidth = 0;
    int BoxHeight = 0;
};

// The layout chosen: the text with the line breaks it got, the size it is drawn at, the size of the drawn
// block, and whether that block lies inside the box (false when even the smallest size overflows it).
struct TextFit
{
    // Where the wrapping broke the text into lines: byte offsets into the request's text of each line's start
    // after the first (the text's own line breaks are not counted); the first few only.
    static constexpr size_t MAX_BREAKS = 8;
    std::array<uint16_t, MAX_BREAKS> Breaks{};
    int BreakCount = 0;
    std::string Lines;
    int Pixels = 0;
    int Width = 0;
    int Height = 0;
    bool Fits = true;
};

// Fits labels into their boxes: the largest size between the label's own and its minimum at which the text,
// wrapped at spaces and between CJK characters where the label allows it, lies inside its box. A paragraph that
// marks its phrases with zero-width spaces (U+200B, as Japanese and Chinese texts do) breaks only there, at
// spaces and after punctuation, never inside a phrase; the marks are not drawn. Results are kept by request, so a
// label that does not change is laid out once.
class TextFitter
{
public:
    explicit TextFitter(TextRasterizer& rasterizer);

    const TextFit& Fit(const TextFitRequest& request);
    // Breaks text into lines no wider than maxWidth where it can (a word wider than that keeps a line of its
    // own); the text's own line breaks stay.
    std::string Wrap(std::string_view text, int pixels, bool bold, int maxWidth);

    // The code point at byte i of UTF-8 text, and its length in bytes.
    static uint32_t CodePointAt(std::string_view text, size_t i, size_t& length);

    // The zero-width space that marks where a phrase ends, in UTF-8.
    static constexpr std::string_view PHRASE_MARK = "\xE2\x80\x8B";

private:
    TextFit Compute(const TextFitRequest& request);
    TextFit TryAt(const TextFitRequest& request, int pixels);
    std::string Wrap(std::string_view text, int pixels, bool bold, int maxWidth, TextFit* breaks);

    using Key = std::tuple<std::string, int, int, bool, bool, int, int>;
    TextRasterizer& _rasterizer;
    std::map<Key, TextFit, std::less<>> _fits;
};

} // namespace Engine
