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
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 1;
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
    return {FirstExisting({fonts / "DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}),
            FirstExisting({fonts / "DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}),
            FirstExisting({fonts / "wqy-microhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                           "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"})};
}

struct TextRasterizer::Impl
{
    FontFiles Files;
    bool TtfStarted = false;
    bool PrimaryOk = false;
    bool FallbackOk = false;
    bool BoldOk = false;
    // Fonts by pixel size; a size is opened on first use.
    std::map<int, TTF_Font*> Primary;
    std::map<int, TTF_Font*> Bold;
    std::map<int, TTF_Font*> Fallback;

    ~Impl()
    {
        for (auto* fonts : {&Primary, &Bold, &Fallback})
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

    TTF_Font* Open(std::map<int, TTF_Font*>& fonts, const std::filesystem::path& file, int size)
    {
        auto it = fonts.find(size);
        if (it == fonts.end())
        {
            it = fonts.emplace(size, TTF_OpenFont(file.c_str(), size)).first;
        }
        return it->second;
    }

    // Pixels of one run of text in one font, converted to RGBA bytes.
    Surface RenderRun(TTF_Font* font, const std::string& run, Color color)
    {
        const SDL_Color c{static_cast<Uint8>(std::clamp(color.r, 0.0f, 1.0f) * 255.0f + 0.5f),
                          static_cast<Uint8>(std::clamp(color.g, 0.0f, 1.0f) * 255.0f + 0.5f),
                          static_cast<Uint8>(std::clamp(color.b, 0.0f, 1.0f) * 255.0f + 0.5f), 255};
        Surface rendered(TTF_RenderUTF8_Blended(font, run.c_str(), c));
        if (!rendered)
        {
            return nullptr;
        }
        return Surface(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
};

TextRasterizer::TextRasterizer(FontFiles fonts)
    : _impl(std::make_unique<Impl>())
{
    _impl->Files = std::move(fonts);
    if (TTF_Init() != 0)
    {
        Log::Error(std::string("text: SDL_ttf did not start (") + TTF_GetError() + "); no text is drawn");
        return;
    }
    _impl->TtfStarted = true;
    // Open once now so a missing font is reported at start-up, once.
    _impl->PrimaryOk = _impl->Open(_impl->Primary, _impl->Files.Primary, 32) != nullptr;
    if (!_impl->PrimaryOk)
    {
        Log::Error("text: font " + _impl->Files.Primary.string() + " cannot be opened (" + TTF_GetError() +
                   "); text uses the fallback font or is not drawn");
    }
    // Without the bold face, bold text is drawn regular: not worth a line of its own.
    _impl->BoldOk = _impl->Open(_impl->Bold, _impl->Files.Bold, 32) != nullptr;
    _impl->FallbackOk = _impl->Open(_impl->Fallback, _impl->Files.Fallback, 32) != nullptr;
    if (!_impl->FallbackOk)
    {
        Log::Error("text: fallback font " + _impl->Files.Fallback.string() + " cannot be opened (" + TTF_GetError() +
                   "); characters the main font lacks show as boxes");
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

std::optional<TextBitmap> TextRasterizer::Render(std::string_view utf8, int pixelSize, Color color, TextAlign align,
                                                 bool bold)
{
    if (utf8.empty() || (!_impl->PrimaryOk && !_impl->FallbackOk))
    {
        return std::nullopt;
    }
    pixelSize = std::clamp(pixelSize, 4, 512);
    TTF_Font* primary = nullptr;
    if (bold && _impl->BoldOk)
    {
        primary = _impl->Open(_impl->Bold, _impl->Files.Bold, pixelSize);
    }
    else if (_impl->PrimaryOk)
    {
        primary = _impl->Open(_impl->Primary, _impl->Files.Primary, pixelSize);
    }
    TTF_Font* fallback = _impl->FallbackOk ? _impl->Open(_impl->Fallback, _impl->Files.Fallback, pixelSize) : nullptr;
    TTF_Font* lineFont = primary ? primary : fallback;
    if (!lineFont)
    {
        return std::nullopt;
    }

    // Each line is a row of runs; a run is the longest stretch of characters one font draws.
    struct Run
    {
        Surface Pixels;
        TTF_Font* Font;
    };

    struct Line
    {
        std::vector<Run> Runs;
        int Width = 0;
    };

    std::vector<Line> lines(1);
    const std::vector<CodePoint> points = Decode(utf8);
    size_t i = 0;
    while (i < points.size())
    {
        if (points[i].Value == '\n')
        {
            lines.emplace_back();
            ++i;
            continue;
        }
        auto fontFor = [&](uint32_t cp) {
            if (primary && TTF_GlyphIsProvided32(primary, cp))
            {
                return primary;
            }
            if (fallback && TTF_GlyphIsProvided32(fallback, cp))
            {
                return fallback;
            }
            return lineFont;
        };
        TTF_Font* font = fontFor(points[i].Value);
        size_t j = i + 1;
        while (j < points.size() && points[j].Value != '\n' && fontFor(points[j].Value) == font)
        {
            ++j;
        }
        const std::string run(utf8.substr(points[i].Begin, points[j - 1].End - points[i].Begin));
        if (Surface pixels = _impl->RenderRun(font, run, color))
        {
            lines.back().Width += pixels->w;
            lines.back().Runs.push_back({std::move(pixels), font});
        }
        i = j;
    }

    // Lay the runs out on shared baselines: the line's tallest ascent sets where the baseline goes.
    const int lineSkip = TTF_FontLineSkip(lineFont);
    int width = 0;
    for (const Line& line : lines)
    {
        width = std::max(width, line.Width);
    }
    const int ascent = std::max(TTF_FontAscent(lineFont), fallback ? TTF_FontAscent(fallback) : 0);
    const int descent = std::max(-TTF_FontDescent(lineFont), fallback ? -TTF_FontDescent(fallback) : 0);
    const int lineHeight = std::max(lineSkip, ascent + descent);
    const int height = lineHeight * static_cast<int>(lines.size());
    if (width <= 0 || height <= 0)
    {
        return std::nullopt;
    }
    TextBitmap bitmap;
    bitmap.Width = width;
    bitmap.Height = height;
    bitmap.Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t l = 0; l < lines.size(); ++l)
    {
        const Line& line = lines[l];
        int x = align == TextAlign::Left     ? 0
                : align == TextAlign::Center ? (width - line.Width) / 2
                                             : width - line.Width;
        for (const Run& run : line.Runs)
        {
            const int top = static_cast<int>(l) * lineHeight + ascent - TTF_FontAscent(run.Font);
            SDL_Surface* s = run.Pixels.get();
            SDL_LockSurface(s);
            for (int y = 0; y < s->h; ++y)
            {
                const int row = top + y;
                if (row < 0 || row >= height)
                {
                    continue;
                }
                const int columns = std::min(s->w, width - x);
                if (columns <= 0)
                {
                    continue;
                }
                std::memcpy(&bitmap.Pixels[(static_cast<size_t>(row) * width + x) * 4],
                            static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                            static_cast<size_t>(columns) * 4);
            }
            SDL_UnlockSurface(s);
            x += s->w;
        }
    }
    return bitmap;
}

} // namespace Engine
