/*
 * Draws a frame into multisampled renderbuffers and then averages it down into the framebuffer
 * that was bound beforehand. Begin saves that binding, has Make build the buffers on first use or
 * after a size change, and leaves them bound for drawing. Resolve copies the colour across and
 * restores the binding, so it belongs after a Begin that returned true. A failure in either sets
 * _failed, after which Begin returns false without touching GL.
 */
#include "engine/render/MultisampleTarget.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <string>

namespace Engine
{

bool MultisampleTarget::Make(int samples, int width, int height)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // A request for 8 samples on a context that allows 4 becomes 4; fewer than 2 would smooth
    // nothing, so no buffers are made.
    samples = std::min(samples, static_cast<int>(most));
    if (samples < 2)
    {
        return false;
    }
    _color = Gl::MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, _color.Id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    _depth = Gl::MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, _depth.Id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    _target = Gl::MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, _target.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth.Id());
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Rebinding before the check means a failed Make still leaves the caller's framebuffer bound,
    // ready for drawing straight into it.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_destination));
    if (!complete)
    {
        Log::Warning("no " + std::to_string(samples) + "x multisampled frame on this GL context; edges stay jagged");
        return false;
    }
    _samples = samples;
    _width = width;
    _height = height;
    return true;
}

bool MultisampleTarget::Begin(int samples, int width, int height)
{
    if (_failed)
    {
        return false;
    }
    // Read every frame, as the destination may change while the size does not, and before Make,
    // which binds back to it.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_destination);
    if (!_target || _width != width || _height != height)
    {
        _target.Reset();
        _color.Reset();
        _depth.Reset();
        if (!Make(samples, width, height))
        {
            _target.Reset();
            _color.Reset();
            _depth.Reset();
            _failed = true;
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _target.Id());
    return true;
}

bool MultisampleTarget::Resolve()
{
    // Errors left by the frame itself are not the resolve's (a few at most: GL keeps one per kind).
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i)
    {}
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _target.Id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(_destination));
    // Source and destination rectangles match because a multisampled blit may not scale. Depth is
    // not copied.
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_destination));
    if (glGetError() != GL_NO_ERROR)
    {
        // An ES context resolves only into a buffer of the same format, which a window may not have.
        Log::Warning("the multisampled frame cannot be resolved into the window on this GL context; edges stay "
                     "jagged");
        _target.Reset();
        _color.Reset();
        _depth.Reset();
        _failed = true;
        return false;
    }
    return true;
}

} // namespace Engine
