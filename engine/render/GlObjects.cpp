/*
 * Compiles and links shader programs, either in one go or in two halves so that the driver can
 * work in between. BuildProgram checks each stage before going on; PendingProgram::Start issues
 * all of them without asking, Ready polls, and Finish makes the same checks at the end. Both ways
 * share StartCompile, Compiled and Linked, and report failure as an empty program with a message.
 * The GL context must be current for these calls, and also when a PendingProgram that still holds
 * objects is destroyed.
 */
#include "engine/render/GlObjects.h"

#include "engine/render/Shaders.h"

#include <algorithm>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5_webgl.h>
#endif

namespace Engine::Gl
{

namespace
{

// The shared header, the defines and the body as one shader's source, handed to the driver to compile.
Shader StartCompile(GLenum stage, std::string_view body, std::string_view defines)
{
    const std::string_view header = Shaders::Header();
    // The defines come before the body so that its conditionals see them. An empty view may hold a
    // null pointer, hence the "".
    const GLchar* parts[] = {header.data(), defines.empty() ? "" : defines.data(), body.data()};
    // With explicit lengths the views need no terminating zero. GL copies the text, so they need
    // not outlive the call.
    const GLint lengths[] = {static_cast<GLint>(header.size()), static_cast<GLint>(defines.size()),
                             static_cast<GLint>(body.size())};
    Shader shader(glCreateShader(stage));
    glShaderSource(shader.Id(), 3, parts, lengths);
    glCompileShader(shader.Id());
    return shader;
}

// Whether the shader compiled; the compiler's message in error when not.
bool Compiled(GLenum stage, const Shader& shader, std::string& error)
{
    GLint ok = GL_FALSE;
    // This query makes the driver finish compiling, which is why StartCompile leaves it out.
    glGetShaderiv(shader.Id(), GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
    {
        return true;
    }
    GLint length = 0;
    glGetShaderiv(shader.Id(), GL_INFO_LOG_LENGTH, &length);
    // At least one character, zero-filled, so that the message is a valid empty string when the
    // driver reports a log length of 0.
    std::vector<GLchar> log(static_cast<size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader.Id(), length, nullptr, log.data());
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    return false;
}

Shader Compile(GLenum stage, std::string_view body, std::string_view defines, std::string& error)
{
    Shader shader = StartCompile(stage, body, defines);
    // On failure the local shader is deleted on return, and the empty one tells the caller to read
    // error.
    return Compiled(stage, shader, error) ? std::move(shader) : Shader();
}

// Whether the program linked; the linker's message in error when not. The shaders are let go either way.
bool Linked(std::string_view name, const Program& program, const Shader& vertex, const Shader& fragment,
            std::string& error)
{
    GLint ok = GL_FALSE;
    glGetProgramiv(program.Id(), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        GLint length = 0;
        glGetProgramiv(program.Id(), GL_INFO_LOG_LENGTH, &length);
        std::vector<GLchar> log(static_cast<size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program.Id(), length, nullptr, log.data());
        error = std::string(name) + ": link: " + log.data();
        return false;
    }
    // The shaders may go now: the program keeps what it linked.
    glDetachShader(program.Id(), vertex.Id());
    glDetachShader(program.Id(), fragment.Id());
    return true;
}

// The parameter that asks a program or shader whether the driver is done with it (KHR_parallel_shader_compile).
constexpr GLenum COMPLETION_STATUS = 0x91B1;

// Finds the answer at the first call and keeps it for the rest of the run, so on a page that call
// must come when the context is already current.
bool& BackgroundCompiling()
{
    static bool known = false;
    static bool available = false;
    if (!known)
    {
        known = true;
#ifdef __EMSCRIPTEN__
        const auto context = emscripten_webgl_get_current_context();
        available = context && emscripten_webgl_enable_extension(context, "KHR_parallel_shader_compile");
#endif
    }
    return available;
}

} // namespace

Program BuildProgram(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
                     std::string& error, std::string_view defines)
{
    Shader vertex = Compile(GL_VERTEX_SHADER, vertexBody, defines, error);
    // Skipped when the vertex shader failed, so error still holds that shader's message.
    Shader fragment = vertex ? Compile(GL_FRAGMENT_SHADER, fragmentBody, defines, error) : Shader();
    if (!vertex || !fragment)
    {
        // Puts the program's name in front, as in "name: vertex shader: ...". Linked adds the name
        // itself, so its failure below is passed on as it is.
        error = std::string(name) + ": " + error;
        return Program();
    }
    Program program(glCreateProgram());
    glAttachShader(program.Id(), vertex.Id());
    glAttachShader(program.Id(), fragment.Id());
    glLinkProgram(program.Id());
    if (!Linked(name, program, vertex, fragment, error))
    {
        return Program();
    }
    return program;
}

bool CompilesInBackground()
{
    return BackgroundCompiling();
}

PendingProgram::~PendingProgram()
{
    // The fence is a raw handle and must be deleted by hand; the shaders and the program delete
    // themselves.
    DropFence();
}

PendingProgram::PendingProgram(PendingProgram&& other) noexcept
    : _name(std::move(other._name))
    , _vertex(std::move(other._vertex))
    , _fragment(std::move(other._fragment))
    , _program(std::move(other._program))
    , _linked(std::exchange(other._linked, nullptr))
{}

PendingProgram& PendingProgram::operator=(PendingProgram&& other) noexcept
{
    // Without this test, assigning an object to itself would delete its own fence.
    if (this != &other)
    {
        DropFence();
        _name = std::move(other._name);
        _vertex = std::move(other._vertex);
        _fragment = std::move(other._fragment);
        _program = std::move(other._program);
        _linked = std::exchange(other._linked, nullptr);
    }
    return *this;
}

void PendingProgram::DropFence()
{
    if (_linked)
    {
        // Cleared after deletion, so that a second call, such as the destructor's after Finish,
        // does nothing.
        glDeleteSync(_linked);
        _linked = nullptr;
    }
}

PendingProgram PendingProgram::Start(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
                                     std::string_view defines)
{
    PendingProgram pending;
    // Copied into a string, because Finish may need the name long after the caller's view is gone.
    pending._name = name;
    pending._vertex = StartCompile(GL_VERTEX_SHADER, vertexBody, defines);
    // Started whatever became of the vertex shader: finding out would mean waiting, so errors are
    // left to Finish.
    pending._fragment = StartCompile(GL_FRAGMENT_SHADER, fragmentBody, defines);
    pending._program = Program(glCreateProgram());
    glAttachShader(pending._program.Id(), pending._vertex.Id());
    glAttachShader(pending._program.Id(), pending._fragment.Id());
    glLinkProgram(pending._program.Id());
    // Where the driver can be asked directly no fence is needed, and _linked stays null.
    if (!CompilesInBackground())
    {
        pending._linked = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // Sent now, so that the fence can be reached without a later call's help.
        glFlush();
    }
    return pending;
}

bool PendingProgram::Ready() const
{
    if (!_program)
    {
        return true;
    }
    if (CompilesInBackground())
    {
        // Starts as true, so that if the query fails and writes nothing, the caller goes on to
        // Finish and sees any error there instead of polling for ever.
        GLint done = GL_TRUE;
        glGetProgramiv(_program.Id(), COMPLETION_STATUS, &done);
        return done == GL_TRUE;
    }
    // No fence could be made, so there is nothing to poll; Finish then waits as long as it must.
    if (!_linked)
    {
        return true;
    }
    GLint status = GL_SIGNALED;
    glGetSynciv(_linked, GL_SYNC_STATUS, 1, nullptr, &status);
    return status == GL_SIGNALED;
}

Program PendingProgram::Finish(std::string& error)
{
    DropFence();
    // Moving the objects out empties this one: Started turns false, Ready true, and a second
    // Finish reports "not started". The locals delete the shaders on each return.
    Program program = std::move(_program);
    Shader vertex = std::move(_vertex);
    Shader fragment = std::move(_fragment);
    if (!program)
    {
        error = _name + ": not started";
        return Program();
    }
    // A shader that did not compile says why; the link's message only follows two that did.
    if (!Compiled(GL_VERTEX_SHADER, vertex, error) || !Compiled(GL_FRAGMENT_SHADER, fragment, error))
    {
        error = _name + ": " + error;
        return Program();
    }
    // Reached only with two compiled shaders. The message already carries the name, so none is
    // added here.
    if (!Linked(_name, program, vertex, fragment, error))
    {
        return Program();
    }
    return program;
}

} // namespace Engine::Gl
