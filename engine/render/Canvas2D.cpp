/*
 * Queues flat shapes as triangles on the CPU during a frame, then uploads and draws them together.
 * Initialize needs a current GL context and must succeed before End draws; each frame then runs
 * Begin, the Rect, Image and Text calls, and End. Those three calls all reduce to Quad, which
 * appends six vertices and either extends the last batch or opens a new one, so queue order is
 * paint order. Batches hold only texture names, so a texture must stay alive until End has drawn
 * it.
 */
#include "engine/render/Canvas2D.h"

#include "engine/render/Shaders.h"

#include <algorithm>
#include <cstddef>

namespace Engine
{

bool Canvas2D::Initialize(std::string& error)
{
    // Built first: on failure error holds the message and no vertex array or buffer has been made.
    _program = Gl::BuildProgram("canvas", Shaders::CANVAS_VERTEX, Shaders::CANVAS_FRAGMENT, error);
    if (!_program)
    {
        return false;
    }
    _vao = Gl::MakeVertexArray();
    _buffer = Gl::MakeBuffer();
    glBindVertexArray(_vao.Id());
    // glVertexAttribPointer records the buffer bound at that moment in the vertex array, so this
    // bind must precede the loop. End can then draw with just the vertex array bound.
    glBindBuffer(GL_ARRAY_BUFFER, _buffer.Id());
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Offsets and sizes follow attribute locations 0 to 4, an order the vertex shader must share.
    // A new Vertex field needs an entry in both arrays and a higher loop bound.
    const size_t offsets[] = {offsetof(Vertex, Position), offsetof(Vertex, Uv), offsetof(Vertex, Color),
                              offsetof(Vertex, Shape), offsetof(Vertex, Params)};
    const GLint sizes[] = {2, 2, 4, 4, 4};
    for (GLuint i = 0; i < 5; ++i)
    {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsets[i]));
    }
    glBindVertexArray(0);
    return true;
}

void Canvas2D::Begin(int width, int height)
{
    // A 0 by 0 window counts as 1 by 1, so u_screenSize is never zero.
    _width = std::max(width, 1);
    _height = std::max(height, 1);
    _vertices.clear();
    _batches.clear();
}

// min and max bound what is drawn, while shapeCentre and shapeHalf describe the whole shape, so a
// cropped image keeps the corners of the full one. Empty or inverted rectangles and fully
// transparent colours queue nothing.
void Canvas2D::Quad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, GLuint texture, Color color, float radius,
                    bool textured, float radial, float radialStart, Vec2 shapeCentre, Vec2 shapeHalf)
{
    if (max.x <= min.x || max.y <= min.y || color.a <= 0.0f)
    {
        return;
    }
    // Untextured shapes never sample: they join whatever batch is open, so panels between texts cost no draw.
    if (_batches.empty() || (textured && _batches.back().Texture != texture))
    {
        // A batch that nothing samples yet can still change its texture. Rect, text A, Rect, text
        // B makes two batches: A takes over the first Rect's batch, the second Rect joins it, and
        // B opens another.
        if (!_batches.empty() && !_batches.back().Textured)
        {
            _batches.back().Texture = texture;
        }
        else
        {
            _batches.push_back({texture, _vertices.size(), 0, textured});
        }
    }
    _batches.back().Textured = _batches.back().Textured || textured;
    // The radius cannot exceed half the shorter side: 40 on a 100 by 20 shape becomes 10, giving a
    // pill.
    radius = std::min({radius, shapeHalf.x, shapeHalf.y});
    auto vertex = [&](float x, float y, float u, float v) {
        return Vertex{{x, y},
                      {u, v},
                      {color.r, color.g, color.b, color.a},
                      {x - shapeCentre.x, y - shapeCentre.y, shapeHalf.x, shapeHalf.y},
                      {radius, textured ? 1.0f : 0.0f, radial, radialStart}};
    };
    // Texture rows run top first: v grows downwards on the screen.
    const Vertex a = vertex(min.x, min.y, uvMin.x, uvMax.y);
    const Vertex b = vertex(max.x, min.y, uvMax.x, uvMax.y);
    const Vertex c = vertex(max.x, max.y, uvMax.x, uvMin.y);
    const Vertex d = vertex(min.x, max.y, uvMin.x, uvMin.y);
    _vertices.insert(_vertices.end(), {a, b, c, a, c, d});
    _batches.back().Count += 6;
}

void Canvas2D::Rect(Vec2 min, Vec2 max, Color color, float radius)
{
    Quad(min, max, {0, 0}, {1, 1}, _white.Id, color, radius, false, 1.0f, 0.0f, (min + max) * 0.5f, (max - min) * 0.5f);
}

void Canvas2D::Image(Vec2 min, Vec2 max, const TextureView& texture, Color color, float radius, const ImageFill& fill)
{
    const float amount = std::clamp(fill.Amount, 0.0f, 1.0f);
    // FillKind::None ignores Amount, so only real fills vanish at zero.
    if (fill.Kind != FillKind::None && amount <= 0.0f)
    {
        return;
    }
    const Vec2 centre = (min + max) * 0.5f;
    const Vec2 half = (max - min) * 0.5f;
    Vec2 drawMin = min;
    Vec2 drawMax = max;
    // Texture coordinates of the quad's bottom-left and top-right corners (texture rows run top first).
    Vec2 uvLow{0.0f, 1.0f};
    Vec2 uvHigh{1.0f, 0.0f};
    float radial = 1.0f;
    float radialStart = 0.0f;
    // Straight fills crop the quad and its texture; the radial fill is cut per pixel by the shader, its angle
    // counted clockwise from straight up.
    switch (fill.Kind)
    {
        case FillKind::Horizontal:
            if (fill.Origin == FillEdge::Right)
            {
                // Quad and texture are cut by the same share, so the picture is not squeezed. For
                // x from 100 to 200 at 0.25, the quad starts at 175 and u at 0.75.
                drawMin.x = max.x - (max.x - min.x) * amount;
                uvLow.x = 1.0f - amount;
            }
            else
            {
                drawMax.x = min.x + (max.x - min.x) * amount;
                uvHigh.x = amount;
            }
            break;
        case FillKind::Vertical:
            if (fill.Origin == FillEdge::Top)
            {
                drawMin.y = max.y - (max.y - min.y) * amount;
                // v is 0 at the top edge, so keeping the top quarter puts v = 0.25 at the quad's
                // new bottom.
                uvLow.y = amount;
            }
            else
            {
                drawMax.y = min.y + (max.y - min.y) * amount;
                uvHigh.y = 1.0f - amount;
            }
            break;
        case FillKind::Radial:
        {
            constexpr float QUARTER = 1.5707963f;
            // The sign carries the direction; zero has already returned above, so it is never
            // lost.
            radial = fill.Clockwise ? amount : -amount;
            radialStart = fill.Origin == FillEdge::Top      ? 0.0f
                          : fill.Origin == FillEdge::Right  ? QUARTER
                          : fill.Origin == FillEdge::Bottom ? 2.0f * QUARTER
                                                            : 3.0f * QUARTER;
            break;
        }
        case FillKind::None:
            break;
    }
    // Into the texture's own part of its texture.
    auto uv = [&](Vec2 t) {
        return texture.UvMin + (texture.UvMax - texture.UvMin) * t;
    };
    // Quad takes the smaller v first, hence the swapped y parts. centre and half remain those of
    // the uncropped image, which keeps corners and the radial cut in place.
    Quad(drawMin, drawMax, uv({uvLow.x, uvHigh.y}), uv({uvHigh.x, uvLow.y}), texture.Id ? texture.Id : _white.Id, color,
         radius, texture.Id != 0, radial, radialStart, centre, half);
}

void Canvas2D::Text(Vec2 topLeft, const TextureView& texture, Color tint, float scale)
{
    if (texture.Id == 0)
    {
        return;
    }
    const Vec2 size{static_cast<float>(texture.Width) * scale, static_cast<float>(texture.Height) * scale};
    // y grows upwards, so the text hangs below topLeft: 20 pixels high at scale 2 from y = 700
    // covers 660 to 700.
    const Vec2 min{topLeft.x, topLeft.y - size.y};
    const Vec2 max{topLeft.x + size.x, topLeft.y};
    Quad(min, max, texture.UvMin, texture.UvMax, texture.Id, tint, 0.0f, true, 1.0f, 0.0f, (min + max) * 0.5f,
         size * 0.5f);
}

void Canvas2D::End(FrameCounters& counters)
{
    if (_vertices.empty())
    {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _buffer.Id());
    const size_t bytes = _vertices.size() * sizeof(Vertex);
    // The store only ever grows. Respecifying it with null data lets the driver hand out fresh
    // memory instead of waiting for draws still reading the old contents.
    _capacity = std::max(bytes, _capacity);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 drawn over an empty target leaves
    // 0.5, where GL_SRC_ALPHA would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_program.Id());
    glUniform2f(glGetUniformLocation(_program.Id(), "u_screenSize"), static_cast<float>(_width),
                static_cast<float>(_height));
    glUniform1i(glGetUniformLocation(_program.Id(), "u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(_vao.Id());
    for (const Batch& batch : _batches)
    {
        glBindTexture(GL_TEXTURE_2D, batch.Texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.First), static_cast<GLsizei>(batch.Count));
        ++counters.DrawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

} // namespace Engine
