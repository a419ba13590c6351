/*
 * Compiles GLSL stages and links them into a program, reporting failure through an empty wrapper
 * and a message in error. BuildProgram runs Compile for each stage, and the owning wrappers delete
 * whatever was created on each early return. A GL context must be current.
 */
#include "engine/render/GlObjects.h"

#include "engine/render/Shaders.h"

#include <algorithm>
#include <vector>

namespace Engine::Gl
{

namespace
{

Shader Compile(GLenum stage, std::string_view body, std::string_view defines, std::string& error)
{
    const std::string_view header = Shaders::Header();
    // Views need not end in a zero, so explicit lengths go along. An empty view may hold a null
    // pointer, which is swapped for an empty string.
    const GLchar* parts[] = {header.data(), defines.empty() ? "" : defines.data(), body.data()};
    const GLint lengths[] = {static_cast<GLint>(header.size()), static_cast<GLint>(defines.size()),
                             static_cast<GLint>(body.size())};
    Shader shader(glCreateShader(stage));
    glShaderSource(shader.Id(), 3, parts, lengths);
    glCompileShader(shader.Id());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.Id(), GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        GLint length = 0;
        glGetShaderiv(shader.Id(), GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed character, so the log reads as an empty string even when the driver
        // reports no length.
        std::vector<GLchar> log(static_cast<size_t>(std::max(length, 1)));
        glGetShaderInfoLog(shader.Id(), length, nullptr, log.data());
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        return Shader();
    }
    return shader;
}

} // namespace

Program BuildProgram(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
                     std::string& error, std::string_view defines)
{
    Shader vertex = Compile(GL_VERTEX_SHADER, vertexBody, defines, error);
    // Skipped once the vertex stage has failed, so its message is not overwritten. The caller then
    // sees, for example, "canvas: vertex shader: ...".
    Shader fragment = vertex ? Compile(GL_FRAGMENT_SHADER, fragmentBody, defines, error) : Shader();
    if (!vertex || !fragment)
    {
        error = std::string(name) + ": " + error;
        return Program();
    }
    Program program(glCreateProgram());
    glAttachShader(program.Id(), vertex.Id());
    glAttachShader(program.Id(), fragment.Id());
    glLinkProgram(program.Id());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.Id(), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        GLint length = 0;
        glGetProgramiv(program.Id(), GL_INFO_LOG_LENGTH, &length);
        std::vector<GLchar> log(static_cast<size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program.Id(), length, nullptr, log.data());
        error = std::string(name) + ": link: " + log.data();
        return Program();
    }
    // The shaders may go now: the program keeps what it linked.
    glDetachShader(program.Id(), vertex.Id());
    // A shader deleted while attached lives on until it is detached, so detaching lets the
    // wrappers free both on return.
    glDetachShader(program.Id(), fragment.Id());
    return program;
}

} // namespace Engine::Gl
