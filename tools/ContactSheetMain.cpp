// contact-sheet: lays the PNG screenshots of a folder (the window tests' gallery, BRINDLEMOSS_SCREENSHOT_DIR) out
// on one picture, each scaled into a cell with its name under it, so a person can look over every window in
// every language and screen shape at a glance.
//
//   contact-sheet DIR OUT.png [--match TEXT] [--cell PIXELS] [--columns N]
#include "engine/render/Renderer.h"
#include "engine/render/TextRasterizer.h"

#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr int LABEL_PIXELS = 13;
constexpr int GAP = 8;

struct Options
{
    std::filesystem::path Dir;
    std::filesystem::path Out;
    std::string Match;
    int Cell = 220;
    // Zero means that main picks the column count from the number of shots.
    int Columns = 0;
};

int Usage()
{
    std::fputs("usage: contact-sheet DIR OUT.png [--match TEXT] [--cell PIXELS] [--columns N]\n"
               "  every *.png under DIR whose path holds TEXT, in name order, scaled into cells of PIXELS\n",
               stderr);
    return 2;
}

// The picture, rows top first, RGBA.
struct Rgba
{
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;

    // Draws one source pixel over the sheet by its alpha. Pixels outside the sheet are dropped, so
    // callers needn't clip against its edges.
    void Blend(int x, int y, const uint8_t* src)
    {
        if (x < 0 || y < 0 || x >= Width || y >= Height)
        {
            return;
        }
        uint8_t* dst = &Pixels[(static_cast<size_t>(y) * Width + x) * 4];
        const int a = src[3];
        for (int c = 0; c < 3; ++c)
        {
            // Source 200 with alpha 128 over 40 gives (200 * 128 + 40 * 127) / 255 = 120. An alpha
            // of 255 replaces the old colour, and 0 leaves it as it was.
            dst[c] = static_cast<uint8_t>((src[c] * a + dst[c] * (255 - a)) / 255);
        }
        dst[3] = 255;
    }
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i past it, so the loop doesn't read it
        // again as a positional. An option at the end of the line yields an empty string.
        auto value = [&]() -> std::string {
            return i + 1 < argc ? argv[++i] : "";
        };
        if (arg == "--match")
        {
            options.Match = value();
        }
        else if (arg == "--cell")
        {
            // atoi gives 0 for text that isn't a number, so a missing or unreadable size ends up
            // as 32. For --columns the same 0 selects the automatic count.
            options.Cell = std::max(32, std::atoi(value().c_str()));
        }
        else if (arg == "--columns")
        {
            options.Columns = std::max(0, std::atoi(value().c_str()));
        }
        else if (arg == "--help" || arg == "-h")
        {
            return Usage();
        }
        else
        {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
    {
        return Usage();
    }
    options.Dir = positional[0];
    options.Out = positional[1];

    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With ec passed in, a folder that can't be opened gives an empty walk instead of an
    // exception. That is why ec is tested before the empty list below: the message then names the
    // real cause.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(options.Dir, ec))
    {
        const auto& path = entry.path();
        // Leaving out OUT keeps a sheet from an earlier run from becoming a shot in the next one.
        // The paths are compared as written, and TEXT may match a folder name as well as a file
        // name.
        if (entry.is_regular_file() && path.extension() == ".png" && path != options.Out &&
            path.string().find(options.Match) != std::string::npos)
        {
            files.push_back(path);
        }
    }
    if (ec)
    {
        std::fprintf(stderr, "contact-sheet: %s cannot be read (%s)\n", options.Dir.c_str(), ec.message().c_str());
        return 1;
    }
    if (files.empty())
    {
        std::fprintf(stderr, "contact-sheet: no PNG under %s matches '%s'\n", options.Dir.c_str(),
                     options.Match.c_str());
        return 1;
    }
    // Names in the order a person counts: "shot-2" before "shot-10".
    std::sort(files.begin(), files.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
        const std::string x = a.string();
        const std::string y = b.string();
        size_t i = 0;
        size_t j = 0;
        while (i < x.size() && j < y.size())
        {
            // The casts matter because isdigit is undefined for negative char values, which bytes
            // of non-ASCII names can be.
            if (std::isdigit(static_cast<unsigned char>(x[i])) && std::isdigit(static_cast<unsigned char>(y[j])))
            {
                size_t ei = i;
                size_t ej = j;
                while (ei < x.size() && std::isdigit(static_cast<unsigned char>(x[ei])))
                {
                    ++ei;
                }
                while (ej < y.size() && std::isdigit(static_cast<unsigned char>(y[ej])))
                {
                    ++ej;
                }
                const std::string nx = x.substr(i, ei - i);
                const std::string ny = y.substr(j, ej - j);
                // Runs of digits compare by length first, then as text, so "2" precedes "10"
                // without converting to a number that could overflow. Leading zeros count towards
                // the length: "007" sorts after "10". Equal runs are skipped and the comparison
                // goes on behind them.
                if (nx.size() != ny.size() || nx != ny)
                {
                    return nx.size() != ny.size() ? nx.size() < ny.size() : nx < ny;
                }
                i = ei;
                j = ej;
                continue;
            }
            if (x[i] != y[j])
            {
                return x[i] < y[j];
            }
            ++i;
            ++j;
        }
        // One path has run out here, so the one with less left comes first. Two identical paths
        // give false, as std::sort requires.
        return x.size() - i < y.size() - j;
    });

    const int count = static_cast<int>(files.size());
    // The automatic count makes the grid about as many cells wide as high: 10 shots get 4 columns,
    // and rounding up gives (10 + 3) / 4 = 3 rows.
    const int columns =
        options.Columns > 0 ? options.Columns : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;
    // Room for two label lines plus 4 pixels, 30 in all. With the default cell of 220 the grid
    // step is 228 across and 258 down, so 4 columns by 3 rows make a sheet of 920 x 782.
    const int labelHeight = LABEL_PIXELS * 2 + 4;
    const int cellWidth = options.Cell + GAP;
    const int cellHeight = options.Cell + labelHeight + GAP;
    Rgba sheet;
    sheet.Width = columns * cellWidth + GAP;
    sheet.Height = rows * cellHeight + GAP;
    sheet.Pixels.assign(static_cast<size_t>(sheet.Width) * sheet.Height * 4, 0);
    // The ground must be filled before drawing, since Blend mixes with what is already there.
    for (size_t i = 0; i < sheet.Pixels.size(); i += 4)
    {
        sheet.Pixels[i] = sheet.Pixels[i + 1] = sheet.Pixels[i + 2] = 40;
        sheet.Pixels[i + 3] = 255;
    }

    Engine::TextRasterizer rasterizer(Engine::FontFiles::Default());
    for (int index = 0; index < count; ++index)
    {
        const int cellX = GAP + (index % columns) * cellWidth;
        const int cellY = GAP + (index / columns) * cellHeight;
        int width = 0;
        int height = 0;
        int channels = 0;
        // The last argument asks for four channels whatever the file holds, so the sampling below
        // can step by 4. A file that can't be decoded leaves its cell blank, and the later shots
        // keep their places.
        stbi_uc* pixels = stbi_load(files[index].c_str(), &width, &height, &channels, 4);
        if (!pixels)
        {
            std::fprintf(stderr, "contact-sheet: %s skipped (%s)\n", files[index].c_str(), stbi_failure_reason());
            continue;
        }
        // Fit the shot inside the cell, keeping its shape; box filter when shrinking.
        const float scale =
            std::min(static_cast<float>(options.Cell) / width, static_cast<float>(options.Cell) / height);
        // A shot of 880 x 440 in a cell of 220 has scale 0.25 and becomes 220 x 110. The lower
        // bound of 1 keeps a very long, thin shot from vanishing.
        const int w = std::max(1, static_cast<int>(width * scale));
        const int h = std::max(1, static_cast<int>(height * scale));
        const int offsetX = cellX + (options.Cell - w) / 2;
        // Shots stand on the bottom edge of the cell, next to their label, while across they are
        // centred.
        const int offsetY = cellY + (options.Cell - h);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                const int x0 = static_cast<int>(x / scale);
                const int y0 = static_cast<int>(y / scale);
                // Each target pixel averages the source block it covers: at scale 0.25, x = 1
                // takes columns 4 to 7. When enlarging, the block can round to nothing: at scale
                // 2, x = 2 gives 1 for both ends. The outer max then keeps one column, so n is
                // never 0 in the division.
                const int x1 = std::max(x0 + 1, std::min(width, static_cast<int>((x + 1) / scale)));
                const int y1 = std::max(y0 + 1, std::min(height, static_cast<int>((y + 1) / scale)));
                int sum[4] = {0, 0, 0, 0};
                int n = 0;
                for (int sy = y0; sy < y1; ++sy)
                {
                    for (int sx = x0; sx < x1; ++sx)
                    {
                        const uint8_t* p = &pixels[(static_cast<size_t>(sy) * width + sx) * 4];
                        for (int c = 0; c < 4; ++c)
                        {
                            sum[c] += p[c];
                        }
                        ++n;
                    }
                }
                // The fixed alpha makes Blend copy the colour outright, so transparency in a shot
                // doesn't let the ground through.
                const uint8_t mean[4] = {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                                         static_cast<uint8_t>(sum[2] / n), 255};
                sheet.Blend(offsetX + x, offsetY + y, mean);
            }
        }
        stbi_image_free(pixels);

        // The name under the shot, on two lines: what it shows (language and shape), then which window.
        std::string name = std::filesystem::relative(files[index], options.Dir, ec).replace_extension().string();
        if (const size_t first = name.find('-'); first != std::string::npos)
        {
            // The second dash becomes the line break: "en-wide-shop" is drawn as "en-wide" over
            // "shop". A name with fewer dashes stays on one line.
            if (const size_t second = name.find('-', first + 1); second != std::string::npos)
            {
                name[second] = '\n';
            }
        }
        // Shrinks the text a pixel at a time until the name fits the cell's width, but not below
        // 7. A name still too wide at 7 is drawn at that size, and the copy loop below takes at
        // most Cell columns of it.
        const auto fitted = [&] {
            int pixels = LABEL_PIXELS;
            while (pixels > 7 && rasterizer.Measure(name, pixels).Width > options.Cell)
            {
                --pixels;
            }
            return pixels;
        }();
        if (auto label = rasterizer.Render(name, fitted, {0.9f, 0.9f, 0.9f, 1.0f}, Engine::TextAlign::Center))
        {
            const int lx = cellX + (options.Cell - label->Width) / 2;
            const int ly = cellY + options.Cell + 2;
            for (int y = 0; y < label->Height; ++y)
            {
                for (int x = 0; x < std::min(label->Width, options.Cell); ++x)
                {
                    sheet.Blend(lx + x, ly + y, &label->Pixels[(static_cast<size_t>(y) * label->Width + x) * 4]);
                }
            }
        }
    }

    // The sheet is drawn top row first, but WritePng is handed the bottom row first, so row 0
    // moves to Height - 1. Blend and the label loop rely on the top-first order, so the flip comes
    // after all drawing.
    std::vector<uint8_t> bottomUp(sheet.Pixels.size());
    const size_t row = static_cast<size_t>(sheet.Width) * 4;
    for (int y = 0; y < sheet.Height; ++y)
    {
        std::memcpy(&bottomUp[static_cast<size_t>(sheet.Height - 1 - y) * row], &sheet.Pixels[y * row], row);
    }
    std::string error;
    if (!Engine::WritePng(options.Out, sheet.Width, sheet.Height, bottomUp, error))
    {
        std::fprintf(stderr, "contact-sheet: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d shots, %d x %d cells\n", options.Out.c_str(), count, columns, rows);
    return 0;
}
