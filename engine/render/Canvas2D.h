#pragma once

#include "engine/render/GlObjects.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextureCache.h"

#include <string>
#include <vector>

namespace Engine
{

// How an image's fill amount hides part of it, as interface images do for progress bars and timers.
enum class FillKind : uint8_t
{
    None,
    Horizontal,
    Vertical,
    Radial,
};

// The edge a straight fill grows from, or the side a radial fill starts at.
enum class FillEdge : uint8_t
{
    Left,
    Right,
    Bottom,
    Top,
};

struct ImageFill
{
    FillKind Kind = FillKind::None;
    float Amount = 1.0f;
    FillEdge Origin = FillEdge::Left;
    bool Clockwise = true; // radial fills
};

// Screen-space drawing for the interface and the overlay: rectangles with rounded corners, images with fill,
// text. Shapes queue up in order and go out in as few draws as their textures allow.
class Canvas2D
{
public:
    bool Initialize(std::string& error);
    // Starts a frame of the given size in pixels (origin bottom left).
    void Begin(int width, int height);
    // A solid rectangle; radius rounds its corners (pixels).
    void Rect(Vec2 min, Vec2 max, Color color, float radius = 0.0f);
    // An image: texture (Id 0: none) times colour, with rounded corners, showing the fill's part of it.
    void Image(Vec2 min, Vec2 max, const TextureView& texture, Color color, float radius, const ImageFill& fill);
    // A text texture placed with its top-left corner at topLeft, scaled by scale.
    void Text(Vec2 topLeft, const TextureView& texture, Color tint, float scale = 1.0f);
    // Draws what was queued.
    void End(FrameCounters& counters);

    const TextureView& WhiteTexture() const { return _white; }

    void SetWhiteTexture(TextureView white) { _white = white; }

private:
    struct Vertex
    {
        float Position[2];
        float Uv[2];
        float Color[4];
        float Shape[4];  // local x, y from the centre; half width, half height
        float Params[4]; // corner radius, textured, radial amount (negative: anticlockwise), radial start
    };

    struct Batch
    {
        GLuint Texture;
        size_t First;
        size_t Count;
        bool Textured; // some quad of the batch samples its texture
    };

    void Quad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, GLuint texture, Color color, float radius, bool textured,
              float radial, float radialStart, Vec2 shapeCentre, Vec2 shapeHalf);

    Gl::Program _program;
    Gl::VertexArray _vao;
    Gl::Buffer _buffer;
    size_t _capacity = 0;
    TextureView _white;
    std::vector<Vertex> _vertices;
    std::vector<Batch> _batches;
    int _width = 1;
    int _height = 1;
};

} // namespace Engine
