#pragma once

#include "engine/render/GlObjects.h"

namespace Engine
{

// A multisampled colour and depth buffer that a frame is drawn into and then resolved into the framebuffer the
// frame was meant for. The window itself stays single-sampled: a software rasterizer (Mesa's llvmpipe) pays
// for a multisampled window when the context is made, before anything is on the screen, and the frames
// drawn here cost the same afterwards.
class MultisampleTarget
{
public:
    // Makes (or remakes, after a size change) the buffers and binds them for drawing, remembering the
    // framebuffer bound before; false when the context refuses them, and from then on for good (frames are
    // drawn straight into their framebuffer).
    bool Begin(int samples, int width, int height);
    // Resolves the frame into the framebuffer bound before Begin and binds that one again; false (and no
    // multisampling from then on) when the context cannot resolve into it.
    bool Resolve();

    bool Failed() const { return _failed; }

private:
    bool Make(int samples, int width, int height);

    Gl::Renderbuffer _color;
    Gl::Renderbuffer _depth;
    Gl::Framebuffer _target;
    int _samples = 0;
    int _width = 0;
    int _height = 0;
    GLint _destination = 0;
    bool _failed = false;
};

} // namespace Engine
