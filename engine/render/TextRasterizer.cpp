/*
 * Turns UTF-8 text into RGBA pixels through SDL_ttf, choosing between a main font and a fallback
 * font for each character. The constructor starts SDL_ttf and tries the fonts once; the flags it
 * sets decide which of them Lay may use later. Lay splits a text into lines and single-font runs
 * and measures them. Measure stops there, while Render goes on to draw the runs into one bitmap,
 * so both work from the same sizes. Opened fonts stay in the maps of Impl until it is destroyed,
 * and even Measure may add to them.
 */
#include "engine/render/TextRasterizer.h"

#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Engine
{

namespace
{

// When no candidate exists the first one is returned anyway, so the caller still has a path to
// name in its error. The list must hold at least one path.
std::filesystem::path FirstExisting(std::initializer_list<std::filesystem::path> candidates)
{
    std::error_code ec;
    for (const auto& path : candidates)
    {
        if (std::filesystem::exists(path, ec))
        {
            return path;
        }
    }
    return *candidates.begin();
}

// Code points of UTF-8 text with the byte range of each; a malformed byte stands for itself.
struct CodePoint
{
    uint32_t Value;
    size_t Begin;
    size_t End;
};

std::vector<CodePoint> Decode(std::string_view text)
{
    std::vector<CodePoint> out;
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the length of the sequence; a stray continuation
        // byte falls to the last case and takes one byte.
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 1;
        // The mask strips the length bits from the lead byte, and each following byte adds six
        // bits. For the bytes C3 A9, length is 2, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives 0xE9.
        uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
        size_t end = i + 1;
        for (; end < i + length && end < text.size(); ++end)
        {
            value = value << 6 | (static_cast<unsigned char>(text[end]) & 0x3F);
        }
        out.push_back({value, i, end});
        i = end;
    }
    return out;
}

struct SurfaceDeleter
{
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

} // namespace

FontFiles FontFiles::Default()
{
    const auto fonts = Resources::AssetsRoot() / "fonts";
    constexpr const char* NOTO = "/usr/share/fonts/opentype/noto/";
    FontFiles files;
    files.Primary = FirstExisting({fonts / "DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    files.Bold = FirstExisting({fonts / "DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    files.Fallback =
        FirstExisting({fonts / "NotoSansCJK-Regular.ttc", std::filesystem::path(NOTO) / "NotoSansCJK-Regular.ttc",
                       fonts / "wqy-microhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                       "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"});
    if (files.Fallback.filename() == "NotoSansCJK-Regular.ttc")
    {
        // The bold collection is looked for beside the regular one; whether it exists shows only
        // when the constructor opens it.
        files.FallbackBold = files.Fallback.parent_path() / "NotoSansCJK-Bold.ttc";
    }
    return files;
}

FontFiles FontFiles::ForLanguage(std::string_view language)
{
    FontFiles files = Default();
    if (files.Fallback.filename() != "NotoSansCJK-Regular.ttc")
    {
        return files;
    }
    // Names are compared exactly, so "Korean" gives face 1 but "korean" gives 0. FaceIndex uses
    // the number for the regular and the bold collection alike.
    files.FallbackFace = language == "Korean"                                       ? 1
                         : language == "Chinese" || language == "ChineseSimplified" ? 2
                         : language == "ChineseTraditional"                         ? 3
                                                                                    : 0;
    return files;
}

struct TextRasterizer::Impl
{
    FontFiles Files;
    bool TtfStarted = false;
    bool PrimaryOk = false;
    bool FallbackOk = false;
    bool BoldOk = false;
    bool FallbackBoldOk = false;
    // Fonts by pixel size; a size is opened on first use.
    std::map<int, TTF_Font*> Primary;
    std::map<int, TTF_Font*> Bold;
    std::map<int, TTF_Font*> Fallback;
    std::map<int, TTF_Font*> FallbackBold;

    struct Layout;
    std::optional<Layout> Lay(std::string_view utf8, int pixelSize, bool bold);

    // Fonts must be closed before TTF_Quit, and TTF_Quit may only answer a TTF_Init that
    // succeeded.
    ~Impl()
    {
        for (auto* fonts : {&Primary, &Bold, &Fallback, &FallbackBold})
        {
            for (auto& [size, font] : *fonts)
            {
                if (font)
                {
                    TTF_CloseFont(font);
                }
            }
        }
        if (TtfStarted)
        {
            TTF_Quit();
        }
    }

    long FaceIndex(const std::filesystem::path& file) const
    {
        return file == Files.Fallback || file == Files.FallbackBold ? Files.FallbackFace : 0;
    }

    // Gives the font of one size, opening it the first time. A failure is stored as null, so the
    // same size is not tried again at every draw. Callers must expect null even when the font's Ok
    // flag is set, since that flag only tells about size 32.
    TTF_Font* Open(std::map<int, TTF_Font*>& fonts, const std::filesystem::path& file, int size)
    {
        auto it = fonts.find(size);
        if (it == fonts.end())
        {
            it = fonts.emplace(size, TTF_OpenFontIndex(file.c_str(), size, FaceIndex(file))).first;
        }
        return it->second;
    }

    // Pixels of one run of text in one font, converted to RGBA bytes.
    Surface RenderRun(TTF_Font* font, const std::string& run, Color color)
    {
        // Rounded to the nearest byte, so 0.5 gives 128. Alpha is fixed at 255 and color.a goes
        // unused: the glyph shapes alone make the alpha.
        const SDL_Color c{static_cast<Uint8>(std::clamp(color.r, 0.0f, 1.0f) * 255.0f + 0.5f),
                          static_cast<Uint8>(std::clamp(color.g, 0.0f, 1.0f) * 255.0f + 0.5f),
                          static_cast<Uint8>(std::clamp(color.b, 0.0f, 1.0f) * 255.0f + 0.5f), 255};
        Surface rendered(TTF_RenderUTF8_Blended(font, run.c_str(), c));
        if (!rendered)
        {
            return nullptr;
        }
        // RGBA32 means the bytes R, G, B, A in memory order on any machine, four to a pixel, which
        // Render's row copy relies on.
        return Surface(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
};

TextRasterizer::TextRasterizer(FontFiles fonts)
    : _impl(std::make_unique<Impl>())
{
    _impl->Files = std::move(fonts);
    // When SDL_ttf does not start, the Ok flags all stay false, so Lay returns nothing before it
    // touches a font.
    if (TTF_Init() != 0)
    {
        Log::Error(std::string("text: SDL_ttf did not start (") + TTF_GetError() + "); no text is drawn");
        return;
    }
    _impl->TtfStarted = true;
    // Open once now so a font that is missing or damaged is reported at start-up, once, each on one line (a main
    // font and its bold face that both fail share theirs).
    _impl->PrimaryOk = _impl->Open(_impl->Primary, _impl->Files.Primary, 32) != nullptr;
    // Taken before the bold face is opened, as that call can replace SDL_ttf's last error.
    const std::string primaryError = _impl->PrimaryOk ? "" : TTF_GetError();
    _impl->BoldOk = _impl->Open(_impl->Bold, _impl->Files.Bold, 32) != nullptr;
    if (!_impl->PrimaryOk)
    {
        Log::Error("text: font " + _impl->Files.Primary.string() +
                   (_impl->BoldOk ? "" : " and its bold face " + _impl->Files.Bold.string()) + " cannot be opened (" +
                   primaryError + "); text uses the fallback font or is not drawn");
    }
    else if (!_impl->BoldOk)
    {
        Log::Error("text: bold font " + _impl->Files.Bold.string() + " cannot be opened (" + TTF_GetError() +
                   "); bold text is drawn regular");
    }
    _impl->FallbackOk = _impl->Open(_impl->Fallback, _impl->Files.Fallback, 32) != nullptr;
    if (!_impl->FallbackOk)
    {
        Log::Error("text: fallback font " + _impl->Files.Fallback.string() + " cannot be opened (" + TTF_GetError() +
                   "); characters the main font lacks show as boxes");
    }
    _impl->FallbackBoldOk = !_impl->Files.FallbackBold.empty() &&
                            _impl->Open(_impl->FallbackBold, _impl->Files.FallbackBold, 32) != nullptr;
    // Silent when the regular fallback failed too: that was logged above, and there is no regular
    // face to draw with instead.
    if (_impl->FallbackOk && !_impl->Files.FallbackBold.empty() && !_impl->FallbackBoldOk)
    {
        Log::Error("text: bold fallback font " + _impl->Files.FallbackBold.string() + " cannot be opened (" +
                   TTF_GetError() + "); bold characters of the fallback font are drawn regular");
    }
}

TextRasterizer::~TextRasterizer() = default;

bool TextRasterizer::HasPrimaryFont() const
{
    return _impl->PrimaryOk;
}

bool TextRasterizer::HasFallbackFont() const
{
    return _impl->FallbackOk;
}

// The lines of a text as runs of one font each, measured but not drawn.
struct TextRasterizer::Impl::Layout
{
    struct Run
    {
        std::string Text;
        TTF_Font* Font;
        int Width;
    };

    struct Line
    {
        std::vector<Run> Runs;
        int Width = 0;
    };

    std::vector<Line> Lines;
    int Width = 0;
    int Ascent = 0;
    int LineHeight = 0;
};

// Splits the text at line breaks and font changes, and measures each run with the font that will
// draw it. Returns nothing when the text is empty or no font opens at this size.
std::optional<TextRasterizer::Impl::Layout> TextRasterizer::Impl::Lay(std::string_view utf8, int pixelSize, bool bold)
{
    if (utf8.empty() || (!PrimaryOk && !FallbackOk))
    {
        return std::nullopt;
    }
    pixelSize = std::clamp(pixelSize, 4, 512);
    TTF_Font* primary = nullptr;
    if (bold && BoldOk)
    {
        primary = Open(Bold, Files.Bold, pixelSize);
    }
    else if (PrimaryOk)
    {
        primary = Open(Primary, Files.Primary, pixelSize);
    }
    // The fallback (a large CJK collection) is opened at a size only once a text needs it there.
    TTF_Font* fallback = nullptr;
    // Kept apart from the pointer, so a fallback that came out null is not looked up again for
    // each character.
    bool fallbackOpened = false;
    auto openFallback = [&] {
        if (!fallbackOpened)
        {
            fallbackOpened = true;
            if (bold && FallbackBoldOk)
            {
                fallback = Open(FallbackBold, Files.FallbackBold, pixelSize);
            }
            else if (FallbackOk)
            {
                fallback = Open(Fallback, Files.Fallback, pixelSize);
            }
        }
        return fallback;
    };
    // The line font sets the least line height and draws the characters no font has a glyph for.
    // Without a main font the fallback takes this part.
    TTF_Font* lineFont = primary ? primary : openFallback();
    if (!lineFont)
    {
        return std::nullopt;
    }
    auto fontFor = [&](uint32_t cp) {
        if (primary && TTF_GlyphIsProvided32(primary, cp))
        {
            return primary;
        }
        // openFallback must run first, as it sets the fallback pointer read on the right.
        if (openFallback() && TTF_GlyphIsProvided32(fallback, cp))
        {
            return fallback;
        }
        return lineFont;
    };

    // Each line is a row of runs; a run is the longest stretch of characters one font draws.
    Layout layout;
    layout.Lines.emplace_back();
    bool usesFallback = false;
    const std::vector<CodePoint> points = Decode(utf8);
    size_t i = 0;
    while (i < points.size())
    {
        if (points[i].Value == '\n')
        {
            // A break opens a new line even at the end, so "a\n" has two lines and the empty one
            // counts in the height.
            layout.Lines.emplace_back();
            ++i;
            continue;
        }
        TTF_Font* font = fontFor(points[i].Value);
        size_t j = i + 1;
        // With a main font that lacks CJK, "OK" followed by two Chinese characters gives two runs
        // of two characters each.
        while (j < points.size() && points[j].Value != '\n' && fontFor(points[j].Value) == font)
        {
            ++j;
        }
        std::string run(utf8.substr(points[i].Begin, points[j - 1].End - points[i].Begin));
        int w = 0;
        int h = 0;
        // A run that cannot be measured is left out: it takes no room and is not drawn.
        if (TTF_SizeUTF8(font, run.c_str(), &w, &h) == 0)
        {
            layout.Lines.back().Width += w;
            layout.Lines.back().Runs.push_back({std::move(run), font, w});
            usesFallback = usesFallback || font != lineFont;
        }
        i = j;
    }

    // The runs share baselines: the tallest ascent of the fonts in use sets where the baseline goes, so a
    // Latin-only label is not made taller by the CJK font's larger line.
    TTF_Font* other = usesFallback ? fallback : lineFont;
    const int ascent = std::max(TTF_FontAscent(lineFont), TTF_FontAscent(other));
    // SDL_ttf gives the descent as a negative number. With ascents 30 and 35 and descents -8 and
    // -10, a line needs 35 + 10 = 45 rows, or the line font's own line skip if that is larger.
    const int descent = std::max(-TTF_FontDescent(lineFont), -TTF_FontDescent(other));
    layout.Ascent = ascent;
    layout.LineHeight = std::max(TTF_FontLineSkip(lineFont), ascent + descent);
    for (const auto& line : layout.Lines)
    {
        layout.Width = std::max(layout.Width, line.Width);
    }
    return layout;
}

TextSize TextRasterizer::Measure(std::string_view utf8, int pixelSize, bool bold)
{
    const auto layout = _impl->Lay(utf8, pixelSize, bold);
    if (!layout)
    {
        return {};
    }
    return {layout->Width, layout->LineHeight * static_cast<int>(layout->Lines.size()), layout->LineHeight};
}

std::optional<TextBitmap> TextRasterizer::Render(std::string_view utf8, int pixelSize, Color color, TextAlign align,
                                                 bool bold)
{
    const auto layout = _impl->Lay(utf8, pixelSize, bold);
    if (!layout)
    {
        return std::nullopt;
    }
    const int width = layout->Width;
    const int lineHeight = layout->LineHeight;
    const int height = lineHeight * static_cast<int>(layout->Lines.size());
    if (width <= 0 || height <= 0)
    {
        return std::nullopt;
    }
    TextBitmap bitmap;
    bitmap.Width = width;
    bitmap.Height = height;
    bitmap.Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t l = 0; l < layout->Lines.size(); ++l)
    {
        const auto& line = layout->Lines[l];
        // No line is wider than width, so x does not start below zero; a line of 40 pixels centred
        // in 101 starts at 30.
        int x = align == TextAlign::Left     ? 0
                : align == TextAlign::Center ? (width - line.Width) / 2
                                             : width - line.Width;
        for (const auto& run : line.Runs)
        {
            const Surface pixels = _impl->RenderRun(run.Font, run.Text, color);
            if (!pixels)
            {
                // The failed run leaves its gap, so the runs after it stay where they were
                // measured.
                x += run.Width;
                continue;
            }
            // Lowers a font with a smaller ascent onto the shared baseline: on the second line (l
            // = 1), with line height 45, layout ascent 35 and font ascent 30, the run starts at
            // row 50.
            const int top = static_cast<int>(l) * lineHeight + layout->Ascent - TTF_FontAscent(run.Font);
            SDL_Surface* s = pixels.get();
            SDL_LockSurface(s);
            for (int y = 0; y < s->h; ++y)
            {
                const int row = top + y;
                if (row < 0 || row >= height)
                {
                    continue;
                }
                // A drawn surface can be wider than its measured run; cutting it at the right edge
                // keeps the copy from spilling into the next row.
                const int columns = std::min(s->w, width - x);
                if (columns <= 0)
                {
                    continue;
                }
                // Goes row by row because a surface row can be padded beyond its pixels (pitch).
                // The pixels replace what is there and are not blended.
                std::memcpy(&bitmap.Pixels[(static_cast<size_t>(row) * width + x) * 4],
                            static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                            static_cast<size_t>(columns) * 4);
            }
            SDL_UnlockSurface(s);
            x += run.Width;
        }
    }
    return bitmap;
}

} // namespace Engine
