#pragma once

#include "engine/render/GlObjects.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/TextureCache.h"

#include <string>
#include <vector>

namespace Engine
{

class TextMesh3D;

// Floating texts in the world: each TextMesh3D as a camera-facing textured quad centred on its object, drawn
// over the scene so a "+10" is never hidden by the cubes it is about.
class WorldTextRenderer
{
public:
    bool Initialize(std::string& error);
    void Draw(const std::vector<const TextMesh3D*>& texts, TextTextureCache& cache, const ViewSetup& view,
              FrameCounters& counters);

private:
    Gl::Program _program;
    Gl::VertexArray _vao;
    Gl::Buffer _corners;
};

} // namespace Engine
