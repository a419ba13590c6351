#pragma once

#include <string_view>

namespace Engine::Shaders
{

// Every shader is written once in the subset shared by GLSL 3.30 core and GLSL ES 3.00; the only difference,
// the version line and the default precision, comes from this header. Build with BRINDLEMOSS_GLES for a
// phone or browser (WebGL 2) context.
std::string_view Header();

// Lit, instanced world meshes: one sun with its shadow map, hemispheric ambient light, linear fog. Instances come
// from the uniform block "Instances" (INSTANCE_CHUNK of them, defined when the program is built); with FACETED
// defined the vertex shader skips the normals, which faceted meshes do not have.
extern const char* const LIT_VERTEX;
extern const char* const LIT_FRAGMENT;
// With WATER defined, LIT_FRAGMENT lays scrolling ripples over the colour (uniform u_pattern: the texture
// offset and the metres of one texture unit).
// Depth only, from the sun: the shadow map's casters.
extern const char* const SHADOW_FRAGMENT;
// The sky backdrop: unlit, a gradient by the view direction's height from the horizon colour to the top.
extern const char* const SKY_FRAGMENT;
// Camera-facing particle billboards, instanced: position, size and colour per particle.
extern const char* const PARTICLE_VERTEX;
extern const char* const PARTICLE_FRAGMENT;
// Textured quads in the world that face the camera (3D text).
extern const char* const BILLBOARD_VERTEX;
extern const char* const BILLBOARD_FRAGMENT;
// Screen-space interface: rounded rectangles, images with fill, text.
extern const char* const CANVAS_VERTEX;
extern const char* const CANVAS_FRAGMENT;

} // namespace Engine::Shaders
