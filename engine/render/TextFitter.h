#pragma once

#include "engine/render/TextRasterizer.h"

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
    std::string Lines;
    int Pixels = 0;
    int Width = 0;
    int Height = 0;
    bool Fits = true;
};

// Fits labels into their boxes: the largest size between the label's own and its minimum at which the text,
// wrapped at spaces and between CJK characters where the label allows it, lies inside its box. Results are kept
// by request, so a label that does not change is laid out once.
class TextFitter
{
public:
    explicit TextFitter(TextRasterizer& rasterizer);

    const TextFit& Fit(const TextFitRequest& request);
    // Breaks text into lines no wider than maxWidth where it can (a word wider than that keeps a line of its
    // own); the text's own line breaks stay.
    std::string Wrap(std::string_view text, int pixels, bool bold, int maxWidth);

private:
    TextFit Compute(const TextFitRequest& request);
    TextFit TryAt(const TextFitRequest& request, int pixels);

    using Key = std::tuple<std::string, int, int, bool, bool, int, int>;
    TextRasterizer& _rasterizer;
    std::map<Key, TextFit, std::less<>> _fits;
};

} // namespace Engine
