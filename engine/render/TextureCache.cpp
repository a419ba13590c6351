#include "engine/render/TextureCache.h"

#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/BuiltInIcons.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>

namespace Engine
{

namespace
{

// About four seconds at 60 frames a second.
constexpr uint64_t TEXT_IDLE_FRAMES = 240;
// The text atlas: 2048 is the largest texture OpenGL ES 3.0 promises; a texel between texts keeps filtering
// from bleeding one into the next. It starts with a few rows and doubles them each time it fills: a first
// screen needs little of it, and a software rasterizer fills all 16 MB of a full one when it is made.
constexpr int ATLAS_SIZE = 2048;
constexpr int ATLAS_FIRST_ROWS = ATLAS_SIZE / 8;
constexpr int ATLAS_PADDING = 1;

uint32_t PackColor(Color c)
{
    auto byte = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

} // namespace

Gl::Texture UploadTexture(const uint8_t* rgba, int width, int height)
{
    Gl::Texture texture = Gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, texture.Id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

namespace
{

// The atlas of so many rows, cleared once to transparent so the padding between texts never shows anything.
// The GL clears it: a buffer cleared and copied on the CPU cost the first frame as much again. Whether the GL
// can draw into such a texture is asked once (clearsOnGpu empty) and remembered: asking waits for the driver to
// finish everything before, a frame still being drawn included. Nothing else of the GL's state is asked for
// either: the clear takes its colour as it goes.
Gl::Texture MakeClearAtlas(int rows, std::optional<bool>& clearsOnGpu)
{
    Gl::Texture atlas = UploadTexture(nullptr, ATLAS_SIZE, rows);
    GLint frame = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    Gl::Framebuffer target = Gl::MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, target.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlas.Id(), 0);
    if (!clearsOnGpu)
    {
        clearsOnGpu = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (*clearsOnGpu)
    {
        glDisable(GL_SCISSOR_TEST);
        const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, transparent);
    }
    else
    {
        const std::vector<uint8_t> clear(static_cast<size_t>(ATLAS_SIZE) * static_cast<size_t>(rows) * 4, 0);
        glBindTexture(GL_TEXTURE_2D, atlas.Id());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, ATLAS_SIZE, rows, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frame));
    if (scissor)
    {
        glEnable(GL_SCISSOR_TEST);
    }
    return atlas;
}

} // namespace

TextTextureCache::TextTextureCache(TextRasterizer& rasterizer)
    : _rasterizer(rasterizer)
    , _atlasRows(ATLAS_FIRST_ROWS)
{}

bool TextTextureCache::Place(int width, int height, int& x, int& y)
{
    // A shelf a little taller than the text is fine; a much taller one would waste its rows.
    for (Shelf& shelf : _shelves)
    {
        if (shelf.Height >= height && shelf.Height <= height + height / 4 + 2 && shelf.X + width <= ATLAS_SIZE)
        {
            x = shelf.X;
            y = shelf.Y;
            shelf.X += width + ATLAS_PADDING;
            return true;
        }
    }
    const int top = _shelves.empty() ? 0 : _shelves.back().Y + _shelves.back().Height + ATLAS_PADDING;
    if (top + height > _atlasRows)
    {
        return false;
    }
    _shelves.push_back({top, height, width + ATLAS_PADDING});
    x = 0;
    y = top;
    return true;
}

TextureView TextTextureCache::Get(std::string_view text, int pixelSize, Color color, TextAlign align, bool bold)
{
    // Alpha fades are applied when drawing; the texture holds the opaque colour.
    const uint32_t packed = PackColor({color.r, color.g, color.b, 1.0f});
    const auto lookup = std::make_tuple(std::string(text), pixelSize, packed, align, bold);
    auto it = _entries.find(lookup);
    if (it == _entries.end())
    {
        Entry entry;
        if (auto bitmap = _rasterizer.Render(text, pixelSize, {color.r, color.g, color.b, 1.0f}, align, bold))
        {
            entry.View.Width = bitmap->Width;
            entry.View.Height = bitmap->Height;
            int x = 0;
            int y = 0;
            // A headline at a huge size would take the atlas over: it gets a texture of its own.
            const bool fits = bitmap->Width <= ATLAS_SIZE && bitmap->Height <= ATLAS_FIRST_ROWS;
            if (fits && !_atlasFull && Place(bitmap->Width, bitmap->Height, x, y))
            {
                if (!_atlas)
                {
                    _atlas = MakeClearAtlas(_atlasRows, _atlasClearsOnGpu);
                }
                glBindTexture(GL_TEXTURE_2D, _atlas.Id());
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, bitmap->Width, bitmap->Height, GL_RGBA, GL_UNSIGNED_BYTE,
                                bitmap->Pixels.data());
                const Vec2 scale{1.0f / static_cast<float>(ATLAS_SIZE), 1.0f / static_cast<float>(_atlasRows)};
                entry.View.Id = _atlas.Id();
                entry.View.UvMin = Vec2(static_cast<float>(x), static_cast<float>(y)) * scale;
                entry.View.UvMax =
                    Vec2(static_cast<float>(x + bitmap->Width), static_cast<float>(y + bitmap->Height)) * scale;
                entry.InAtlas = true;
            }
            else
            {
                // Texts already queued this frame may still use the atlas: it starts over at the frame's end.
                _atlasFull = _atlasFull || fits;
                entry.Own = UploadTexture(bitmap->Pixels.data(), bitmap->Width, bitmap->Height);
                entry.View.Id = entry.Own.Id();
            }
        }
        it = _entries.emplace(lookup, std::move(entry)).first;
    }
    it->second.LastUsed = _frame;
    return it->second.View;
}

void TextTextureCache::EndFrame()
{
    ++_frame;
    if (_atlasFull)
    {
        // Everything in the atlas is rasterized again as it is next asked for, into twice the rows while the
        // atlas can still grow.
        std::erase_if(_entries, [](const auto& e) { return e.second.InAtlas; });
        _shelves.clear();
        _atlasFull = false;
        if (_atlasRows < ATLAS_SIZE)
        {
            _atlasRows *= 2;
            _atlas.Reset();
        }
    }
    if (_frame % 60 != 0)
    {
        return;
    }
    std::erase_if(_entries, [this](const auto& e) { return _frame - e.second.LastUsed > TEXT_IDLE_FRAMES; });
}

ImageTextureCache::ImageTextureCache()
    : _directory(Resources::AssetsRoot() / "textures")
{
    const uint8_t white[4] = {255, 255, 255, 255};
    _white = UploadTexture(white, 1, 1);
}

void ImageTextureCache::SetRendered(std::string_view name, TextureView view)
{
    _rendered.insert_or_assign(std::string(name), view);
}

TextureView ImageTextureCache::Get(std::string_view name)
{
    if (IsRenderTarget(name))
    {
        const auto rendered = _rendered.find(name);
        return rendered == _rendered.end() ? TextureView{} : rendered->second;
    }
    auto it = _entries.find(name);
    if (it == _entries.end())
    {
        Entry entry;
        const std::filesystem::path file = _directory / (std::string(name) + ".png");
        int width = 0;
        int height = 0;
        int channels = 0;
        stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
        if (pixels)
        {
            entry.Texture = UploadTexture(pixels, width, height);
            entry.Width = width;
            entry.Height = height;
            stbi_image_free(pixels);
        }
        else if (auto icon = DrawBuiltInIcon(name); icon && !std::filesystem::exists(file))
        {
            entry.Texture = UploadTexture(icon->Pixels.data(), icon->Width, icon->Height);
            entry.Width = icon->Width;
            entry.Height = icon->Height;
        }
        else
        {
            Log::Error("image '" + std::string(name) + "': " + file.string() + " cannot be read (" +
                       stbi_failure_reason() + "); it draws as a plain shape");
        }
        it = _entries.emplace(std::string(name), std::move(entry)).first;
    }
    if (!it->second.Texture)
    {
        return White();
    }
    return {it->second.Texture.Id(), it->second.Width, it->second.Height};
}

} // namespace Engine
