#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/render/GlObjects.h"
#include "engine/render/TextRasterizer.h"

namespace Engine
{

// A texture the renderer draws with and its size in pixels.
struct TextureView
{
    GLuint Id = 0;
    int Width = 0;
    int Height = 0;
};

// Textures of text, by (text, size, colour, alignment, weight): a label that does not change is rasterized once.
// Entries unused for a few seconds of frames are dropped, so counters and timers do not pile textures up.
class TextTextureCache
{
public:
    explicit TextTextureCache(TextRasterizer& rasterizer);
    // The texture of the text; Id 0 when it renders as nothing (empty text, no font).
    TextureView Get(std::string_view text, int pixelSize, Color color, TextAlign align, bool bold = false);
    // Ends a frame: drops what no frame used for a while.
    void EndFrame();
    size_t Size() const { return _entries.size(); }

private:
    using Key = std::tuple<std::string, int, uint32_t, TextAlign, bool>;
    struct Entry
    {
        Gl::Texture Texture;
        int Width = 0;
        int Height = 0;
        uint64_t LastUsed = 0;
    };

    TextRasterizer& _rasterizer;
    std::map<Key, Entry, std::less<>> _entries;
    uint64_t _frame = 0;
};

// Image textures by name: assets/textures/<name>.png, loaded once. A missing or unreadable image logs one
// error line and draws as plain white, so the element keeps its colour and the game goes on.
class ImageTextureCache
{
public:
    ImageTextureCache();
    TextureView Get(std::string_view name);
    // The 1×1 white texture untextured shapes draw with.
    TextureView White() const { return {_white.Id(), 1, 1}; }
    void SetDirectory(std::filesystem::path directory) { _directory = std::move(directory); }

private:
    struct Entry
    {
        Gl::Texture Texture;
        int Width = 0;
        int Height = 0;
    };

    std::filesystem::path _directory;
    Gl::Texture _white;
    std::map<std::string, Entry, std::less<>> _entries;
};

// Uploads RGBA pixels (rows top first) as a linear-filtered, edge-clamped texture.
Gl::Texture UploadTexture(const uint8_t* rgba, int width, int height);

} // namespace Engine
