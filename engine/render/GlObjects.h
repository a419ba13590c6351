#pragma once

// Owning wrappers for OpenGL objects: each deletes its object when it goes and moves, never copies. Only
// engine/render includes GL; these stay out of public headers.
#ifdef __EMSCRIPTEN__
// WebGL 2 through emscripten: the ES 3.0 functions are linked directly.
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <string_view>
#include <utility>

namespace Engine::Gl
{

// One GL name and the function that deletes it.
template <void (*Delete)(GLuint)>
class Name
{
public:
    Name() = default;

    explicit Name(GLuint id)
        : _id(id)
    {}

    ~Name() { Reset(); }

    Name(Name&& other) noexcept
        : _id(std::exchange(other._id, 0))
    {}

    Name& operator=(Name&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }

    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    GLuint Id() const { return _id; }

    explicit operator bool() const { return _id != 0; }

    void Reset()
    {
        if (_id != 0)
        {
            Delete(_id);
            _id = 0;
        }
    }

private:
    GLuint _id = 0;
};

namespace Detail
{
inline void DeleteBuffer(GLuint id)
{
    glDeleteBuffers(1, &id);
}

inline void DeleteVertexArray(GLuint id)
{
    glDeleteVertexArrays(1, &id);
}

inline void DeleteTexture(GLuint id)
{
    glDeleteTextures(1, &id);
}

inline void DeleteProgram(GLuint id)
{
    glDeleteProgram(id);
}

inline void DeleteShader(GLuint id)
{
    glDeleteShader(id);
}

inline void DeleteFramebuffer(GLuint id)
{
    glDeleteFramebuffers(1, &id);
}

inline void DeleteRenderbuffer(GLuint id)
{
    glDeleteRenderbuffers(1, &id);
}
} // namespace Detail

using Buffer = Name<Detail::DeleteBuffer>;
using VertexArray = Name<Detail::DeleteVertexArray>;
using Texture = Name<Detail::DeleteTexture>;
using Shader = Name<Detail::DeleteShader>;
using Program = Name<Detail::DeleteProgram>;
using Framebuffer = Name<Detail::DeleteFramebuffer>;
using Renderbuffer = Name<Detail::DeleteRenderbuffer>;

inline Buffer MakeBuffer()
{
    GLuint id = 0;
    glGenBuffers(1, &id);
    return Buffer(id);
}

inline VertexArray MakeVertexArray()
{
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return VertexArray(id);
}

inline Framebuffer MakeFramebuffer()
{
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return Framebuffer(id);
}

inline Renderbuffer MakeRenderbuffer()
{
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return Renderbuffer(id);
}

inline Texture MakeTexture()
{
    GLuint id = 0;
    glGenTextures(1, &id);
    return Texture(id);
}

// Compiles and links a vertex and a fragment shader written for the shared GLSL header (see Shaders.h), with
// defines (lines of "#define ...") after it; an empty program with the compiler's message in error when either
// fails.
Program BuildProgram(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
                     std::string& error, std::string_view defines = {});

// Whether the current context compiles and links in the background and says when it is done
// (KHR_parallel_shader_compile), so that a program can be built without waiting for the driver. Only a page
// asks for it (a WebGL context has it where the browser does); elsewhere false.
bool CompilesInBackground();

// A program built as BuildProgram builds it, in two halves: Start hands the shaders to the driver and links
// them without asking how it went; Finish waits where the driver has not finished yet and checks them (the same
// empty program and message on failure). Ready says when Finish will not wait: where the context compiles in the
// background it asks the driver, elsewhere a fence placed after the link says when the driver has got that far
// (asking how a program went waits for all the work handed over before; a browser does it in another process).
class PendingProgram
{
public:
    PendingProgram() = default;
    ~PendingProgram();
    PendingProgram(PendingProgram&& other) noexcept;
    PendingProgram& operator=(PendingProgram&& other) noexcept;
    PendingProgram(const PendingProgram&) = delete;
    PendingProgram& operator=(const PendingProgram&) = delete;

    static PendingProgram Start(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
                                std::string_view defines = {});
    // Whether the driver is done with it (also true once finished, or never started).
    bool Ready() const;
    Program Finish(std::string& error);

    // Whether Start was called and Finish not yet.
    bool Started() const { return static_cast<bool>(_program); }

private:
    void DropFence();

    std::string _name;
    Shader _vertex;
    Shader _fragment;
    Program _program;
    GLsync _linked = nullptr;
};

} // namespace Engine::Gl
