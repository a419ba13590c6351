#pragma once

#include "engine/render/GlObjects.h"
#include "engine/render/TextRasterizer.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Engine
{

// A texture (or a part of one) the renderer draws with, and its size in pixels.
struct TextureView
{
    GLuint Id = 0;
    int Width = 0;
    int Height = 0;
    // The part of the texture, in texture coordinates (rows top first).
    Vec2 UvMin{0.0f};
    Vec2 UvMax{1.0f};
};

// Textures of text, by (text, size, colour, alignment, weight): a label that does not change is rasterized once.
// Texts share one atlas texture, so the whole interface draws in a few batches; a text too big for it, or one
// that comes when the atlas is full, gets a texture of its own. Entries unused for a few seconds of frames are
// dropped, and a full atlas starts over at the end of a frame (with twice the rows, up to a square), so counters
// and timers do not pile texts up.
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
        TextureView View;
        Gl::Texture Own; // set when the text is not in the atlas
        bool InAtlas = false;
        uint64_t LastUsed = 0;
    };

    struct Shelf
    {
        int Y;
        int Height;
        int X;
    };

    // Finds room for a width × height block in the atlas; false when it is full.
    bool Place(int width, int height, int& x, int& y);

    TextRasterizer& _rasterizer;
    std::map<Key, Entry, std::less<>> _entries;
    Gl::Texture _atlas;
    int _atlasRows; // the atlas's height; it is always 2048 wide
    std::vector<Shelf> _shelves;
    bool _atlasFull = false;
    std::optional<bool> _atlasClearsOnGpu; // whether the GL can clear an atlas, once asked
    uint64_t _frame = 0;
};

// Image textures by name: assets/textures/<name>.png, loaded once; the game's icons ("icons/coin",
// "icons/key", ...) are drawn in code when no file has them. A missing or unreadable image logs one error line
// and draws as plain white, so the element keeps its colour and the game goes on.
class ImageTextureCache
{
public:
    ImageTextureCache();
    // A name in the "render/" folder is a camera's target texture: drawn this frame, or Id 0 (never a file).
    TextureView Get(std::string_view name);

    // Whether name is a camera's target texture rather than an image file.
    static bool IsRenderTarget(std::string_view name) { return name.starts_with("render/"); }

    // A camera's picture of this frame, shown by the images that name it.
    void SetRendered(std::string_view name, TextureView view);

    // At the start of a frame: what the cameras drew last frame is not shown again.
    void ForgetRendered() { _rendered.clear(); }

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
    std::map<std::string, TextureView, std::less<>> _rendered;
};

// Uploads RGBA pixels (rows top first) as a linear-filtered, edge-clamped texture.
Gl::Texture UploadTexture(const uint8_t* rgba, int width, int height);

} // namespace Engine
