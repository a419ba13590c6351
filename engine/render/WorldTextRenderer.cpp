/*
 * Draws texts as camera-facing quads from one shared square, which Initialize has to build before
 * Draw runs. Draw drops empty, transparent and off-screen texts, takes a coloured and a dark
 * texture of each remaining one from the cache, and places the square through uniforms alone.
 * Blend and depth state are switched at the first text that gets drawn and put back after the
 * loop. Texts go down in list order, so a later one covers an earlier one.
 */
#include "engine/render/WorldTextRenderer.h"

#include "engine/render/Shaders.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TextMesh3D.h"

namespace Engine
{

namespace
{

// Pixels per line the texts are rasterized at: sharp at phone sizes without huge textures.
constexpr int WORLD_TEXT_PIXELS = 64;

} // namespace

bool WorldTextRenderer::Initialize(std::string& error)
{
    _program = Gl::BuildProgram("world text", Shaders::BILLBOARD_VERTEX, Shaders::BILLBOARD_FRAGMENT, error);
    if (!_program)
    {
        return false;
    }
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    _vao = Gl::MakeVertexArray();
    _corners = Gl::MakeBuffer();
    glBindVertexArray(_vao.Id());
    glBindBuffer(GL_ARRAY_BUFFER, _corners.Id());
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array records this attribute together with the bound buffer, so Draw only has to
    // bind the array.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    return true;
}

void WorldTextRenderer::Draw(const std::vector<const TextMesh3D*>& texts, TextTextureCache& cache,
                             const ViewSetup& view, FrameCounters& counters)
{
    if (texts.empty())
    {
        return;
    }
    const Frustum frustum(view.ViewProjection);
    bool begun = false;
    for (const TextMesh3D* text : texts)
    {
        if (text->Text.empty() || text->TextColor.a <= 0.0f)
        {
            continue;
        }
        const Transform& transform = text->GetTransform();
        const Vec3 centre = transform.Position();
        const float height = text->Size * transform.LossyScale().y;
        // The texture's size is not known yet, so a radius of eight text heights stands in for the
        // quad: size 0.5 at scale 2 gives height 1 and radius 8. Testing first spares culled texts
        // the cache lookups.
        if (!frustum.IntersectsSphere(centre, height * 8.0f))
        {
            continue;
        }
        // Bold, with a dark rim drawn first: floating texts show over the white track, the sky and the ball.
        const TextureView texture = cache.Get(text->Text, WORLD_TEXT_PIXELS, text->TextColor, TextAlign::Center, true);
        const TextureView rim =
            cache.Get(text->Text, WORLD_TEXT_PIXELS, {0.05f, 0.1f, 0.2f, 1.0f}, TextAlign::Center, true);
        if (texture.Id == 0)
        {
            continue;
        }
        if (!begun)
        {
            begun = true;
            glUseProgram(_program.Id());
            glUniformMatrix4fv(glGetUniformLocation(_program.Id(), "u_viewProj"), 1, GL_FALSE,
                               &view.ViewProjection[0][0]);
            glUniform3f(glGetUniformLocation(_program.Id(), "u_cameraRight"), view.Right.x, view.Right.y, view.Right.z);
            glUniform3f(glGetUniformLocation(_program.Id(), "u_cameraUp"), view.Up.x, view.Up.y, view.Up.z);
            glUniform1i(glGetUniformLocation(_program.Id(), "u_texture"), 0);
            glActiveTexture(GL_TEXTURE0);
            // With the depth test off GL writes no depth either, so the texts leave the depth
            // buffer as it was.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            // Alpha has its own source factor of one so an opaque target stays opaque: 0.5 drawn
            // over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glBindVertexArray(_vao.Id());
        }
        // Size is the font's size in metres, rasterized at WORLD_TEXT_PIXELS: the quad keeps that ratio.
        const float worldHeight = height * static_cast<float>(texture.Height) / WORLD_TEXT_PIXELS;
        // At height 1, a texture of 256 by 80 pixels becomes 80 / 64 = 1.25 high and 1.25 * 256 /
        // 80 = 4 wide.
        const float worldWidth = worldHeight * static_cast<float>(texture.Width) / static_cast<float>(texture.Height);
        glUniform2f(glGetUniformLocation(_program.Id(), "u_size"), worldWidth, worldHeight);
        const Color& c = text->TextColor;
        // Inside the lambda, view is the texture and hides the camera's view.
        const auto drawAt = [&](const TextureView& view, Vec3 at, float alpha) {
            glUniform3f(glGetUniformLocation(_program.Id(), "u_center"), at.x, at.y, at.z);
            glUniform4f(glGetUniformLocation(_program.Id(), "u_uvRect"), view.UvMin.x, view.UvMin.y, view.UvMax.x,
                        view.UvMax.y);
            // White, because the cache was already given the text's colour; only the alpha changes
            // between rim and text.
            glUniform4f(glGetUniformLocation(_program.Id(), "u_color"), 1.0f, 1.0f, 1.0f, alpha);
            glBindTexture(GL_TEXTURE_2D, view.Id);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        };
        if (rim.Id != 0)
        {
            const float d = worldHeight * 0.05f;
            // Eight copies shifted in the quad's own plane form the rim. The diagonals use 0.7
            // because its length, about 0.99, matches the straight shifts.
            for (const Vec2 o : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}, Vec2{0.7f, 0.7f}, Vec2{-0.7f, 0.7f},
                                 Vec2{0.7f, -0.7f}, Vec2{-0.7f, -0.7f}})
            {
                drawAt(rim, centre + (view.Right * o.x + view.Up * o.y) * d, c.a * 0.8f);
            }
            counters.DrawCalls += 8;
        }
        // Drawn last, since without depth only the order puts the text above its rim.
        drawAt(texture, centre, c.a);
        ++counters.DrawCalls;
    }
    if (begun)
    {
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
}

} // namespace Engine
