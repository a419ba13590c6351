/*
 * Lays out label text inside a pixel box by breaking it into lines and searching for a font size.
 * Fit looks a request up in the cache and on a miss runs Compute, which calls TryAt once per
 * candidate size. TryAt wraps the text if asked, then measures the result. Wrapping splits each
 * paragraph into pieces and joins them greedily until the measured width passes the limit. The
 * pieces stay views into the caller's text, so break positions can be read off as byte offsets,
 * and phrase marks are removed only for measuring and output.
 */
#include "engine/render/TextFitter.h"

#include <algorithm>
#include <vector>

namespace Engine
{

namespace
{

// Past this many layouts the cache starts over: counters and timers would otherwise pile entries up.
constexpr size_t MAX_FITS = 4096;

} // namespace

uint32_t TextFitter::CodePointAt(std::string_view text, size_t i, size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    // A byte that cannot start a sequence counts as one byte long, so a walk over malformed text
    // still advances. The next line shortens a sequence cut off by the end of the text; i must lie
    // inside the text.
    length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    length = std::min(length, text.size() - i);
    // The mask keeps the lead byte's payload bits: for length 3, 0x7F >> 3 is 0x0F, so E2 80 8B
    // gives 0x2, then 0x80, then 0x200B.
    uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
    {
        value = value << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    return value;
}

namespace
{

constexpr uint32_t ZERO_WIDTH_SPACE = 0x200B;

uint32_t CodePointAt(std::string_view text, size_t i, size_t& length)
{
    return TextFitter::CodePointAt(text, i, length);
}

// Scripts written without spaces: a line may break between any two of their characters.
bool IsCjk(uint32_t cp)
{
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Punctuation that must not start a line (Chinese and Japanese line-breaking rules).
bool NoBreakBefore(uint32_t cp)
{
    switch (cp)
    {
        case 0x3001: // 、
        case 0x3002: // 。
        case 0xFF0C: // ，
        case 0xFF0E: // ．
        case 0xFF01: // ！
        case 0xFF1F: // ？
        case 0xFF1A: // ：
        case 0xFF1B: // ；
        case 0xFF09: // ）
        case 0x300D: // 」
        case 0x300F: // 』
        case 0x30FC: // ー
        case '!':
        case '?':
        case '.':
        case ',':
        case ':':
        case ')':
            return true;
        default:
            return false;
    }
}

// Punctuation after which a phrase-marked paragraph may break.
bool BreakAfter(uint32_t cp)
{
    switch (cp)
    {
        case 0x3001: // 、
        case 0x3002: // 。
        case 0xFF0C: // ，
        case 0xFF01: // ！
        case 0xFF1F: // ？
        case 0xFF1A: // ：
        case 0xFF1B: // ；
        case 0xFF09: // ）
        case 0x300D: // 」
        case 0x300F: // 』
            return true;
        default:
            return false;
    }
}

// Pieces of a paragraph between which a line may break; a piece keeps the space (or phrase mark) that ends it.
std::vector<std::string_view> BreakPieces(std::string_view paragraph)
{
    std::vector<std::string_view> pieces;
    const bool phrases = paragraph.find(TextFitter::PHRASE_MARK) != std::string_view::npos;
    size_t start = 0;
    size_t i = 0;
    uint32_t previous = 0;
    while (i < paragraph.size())
    {
        size_t length = 1;
        const uint32_t cp = CodePointAt(paragraph, i, length);
        // One mark changes the rule for the whole paragraph: neighbouring CJK characters no longer
        // allow a break by themselves.
        const bool between = phrases ? previous == ZERO_WIDTH_SPACE || BreakAfter(previous)
                                     : IsCjk(previous) || IsCjk(cp);
        // A phrase mark never starts a piece, so it stays at the end of the phrase before it.
        // Closing punctuation holds even after a space: "a !" is one piece.
        const bool breakBefore = i > start && !NoBreakBefore(cp) && cp != ZERO_WIDTH_SPACE &&
                                 (previous == ' ' || between);
        // A run of spaces stays with the piece before it: "ab  cd" gives "ab  " and "cd".
        if (breakBefore && cp != ' ')
        {
            pieces.push_back(paragraph.substr(start, i - start));
            start = i;
        }
        previous = cp;
        i += length;
    }
    if (start < paragraph.size())
    {
        pieces.push_back(paragraph.substr(start));
    }
    return pieces;
}

std::string_view TrimEnd(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
    {
        s.remove_suffix(1);
    }
    return s;
}

// The text as drawn: without its phrase marks.
std::string WithoutMarks(std::string_view s)
{
    std::string out(s);
    // The search resumes at the erased position, so marks in a row are all removed.
    for (size_t at = out.find(TextFitter::PHRASE_MARK); at != std::string::npos;
         at = out.find(TextFitter::PHRASE_MARK, at))
    {
        out.erase(at, TextFitter::PHRASE_MARK.size());
    }
    return out;
}

} // namespace

TextFitter::TextFitter(TextRasterizer& rasterizer)
    : _rasterizer(rasterizer)
{}

std::string TextFitter::Wrap(std::string_view text, int pixels, bool bold, int maxWidth)
{
    return Wrap(text, pixels, bold, maxWidth, nullptr);
}

std::string TextFitter::Wrap(std::string_view text, int pixels, bool bold, int maxWidth, TextFit* breaks)
{
    std::string out;
    size_t begin = 0;
    while (begin <= text.size())
    {
        const size_t end = std::min(text.find('\n', begin), text.size());
        const std::string_view paragraph = text.substr(begin, end - begin);
        std::string line;
        for (std::string_view piece : BreakPieces(paragraph))
        {
            std::string candidate = line + std::string(piece);
            // The first piece of a line is taken unmeasured, so one wider than maxWidth gets its
            // own line and no empty line comes before it. Trailing spaces do not count towards the
            // width.
            if (!line.empty() &&
                _rasterizer.Measure(WithoutMarks(TrimEnd(candidate)), pixels, bold).Width > maxWidth)
            {
                out += WithoutMarks(TrimEnd(line));
                out += '\n';
                line = std::string(piece);
                if (breaks && breaks->BreakCount < static_cast<int>(TextFit::MAX_BREAKS))
                {
                    // For "ab cd" broken before "cd" this records 3. Offsets stop at 0xFFFF, and
                    // breaks past MAX_BREAKS still go into the output but are not recorded.
                    breaks->Breaks[static_cast<size_t>(breaks->BreakCount++)] =
                        static_cast<uint16_t>(std::min<size_t>(piece.data() - text.data(), 0xFFFF));
                }
            }
            else
            {
                line = std::move(candidate);
            }
        }
        out += WithoutMarks(TrimEnd(line));
        if (end >= text.size())
        {
            break;
        }
        out += '\n';
        begin = end + 1;
    }
    return out;
}

TextFit TextFitter::TryAt(const TextFitRequest& request, int pixels)
{
    TextFit fit;
    fit.Pixels = pixels;
    fit.Lines = request.Wrap ? Wrap(request.Text, pixels, request.Bold, request.BoxWidth, &fit)
                             : WithoutMarks(request.Text);
    const TextSize size = _rasterizer.Measure(fit.Lines, pixels, request.Bold);
    fit.Width = size.Width;
    fit.Height = size.Height;
    fit.Fits = size.Width <= request.BoxWidth && size.Height <= request.BoxHeight;
    return fit;
}

TextFit TextFitter::Compute(const TextFitRequest& request)
{
    TextFit best = TryAt(request, request.Pixels);
    // With no room to shrink, the first layout is returned even if it overflows.
    if (best.Fits || request.MinPixels >= request.Pixels)
    {
        return best;
    }
    TextFit smallest = TryAt(request, request.MinPixels);
    if (!smallest.Fits)
    {
        return smallest;
    }
    // The largest size that fits, between one that fits and one that does not; wider text at a larger size is
    // the rule, so halving the interval finds it in a few measurements.
    int low = request.MinPixels;
    int high = request.Pixels;
    best = std::move(smallest);
    // low always fits, high never does, and best is the layout at low. With sizes 10 to 20 and 13
    // the largest that fits, it tries 15, 12, 13 and 14, then returns 13.
    while (high - low > 1)
    {
        const int middle = (low + high) / 2;
        TextFit attempt = TryAt(request, middle);
        if (attempt.Fits)
        {
            low = middle;
            best = std::move(attempt);
        }
        else
        {
            high = middle;
        }
    }
    return best;
}

// The reference points into the cache and lasts until a later miss finds the cache full and clears
// it, so copy the result to keep it longer.
const TextFit& TextFitter::Fit(const TextFitRequest& request)
{
    // The key owns a copy of the text, since the request only views it and the entry may outlive
    // that storage.
    Key key{std::string(request.Text), request.Pixels,   request.MinPixels, request.Wrap, request.Bold,
            request.BoxWidth,          request.BoxHeight};
    auto it = _fits.find(key);
    if (it == _fits.end())
    {
        if (_fits.size() >= MAX_FITS)
        {
            _fits.clear();
        }
        it = _fits.emplace(std::move(key), Compute(request)).first;
    }
    return it->second;
}

} // namespace Engine
