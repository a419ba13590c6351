#include "engine/render/TextureCache.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"

namespace Engine
{

namespace
{

// About four seconds at 60 frames a second.
constexpr uint64_t TEXT_IDLE_FRAMES = 240;

uint32_t PackColor(Color c)
{
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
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

TextTextureCache::TextTextureCache(TextRasterizer& rasterizer)
    : _rasterizer(rasterizer)
{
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
            entry.Texture = UploadTexture(bitmap->Pixels.data(), bitmap->Width, bitmap->Height);
            entry.Width = bitmap->Width;
            entry.Height = bitmap->Height;
        }
        it = _entries.emplace(lookup, std::move(entry)).first;
    }
    it->second.LastUsed = _frame;
    return {it->second.Texture.Id(), it->second.Width, it->second.Height};
}

void TextTextureCache::EndFrame()
{
    ++_frame;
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

TextureView ImageTextureCache::Get(std::string_view name)
{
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
