/*
 * Holds the GLSL source of the renderer's shaders as text without a version line. A complete
 * source is the header, then any defines, then one of these bodies; the lit vertex shader needs
 * INSTANCE_CHUNK defined, while FACETED and WATER switch on variants. Stages are joined by the
 * names and types of their v_ variables, so a change to an output must be made in each fragment
 * shader reading it. The lit and sky fragment shaders both take the lit vertex shader's outputs.
 */
#include "engine/render/Shaders.h"

namespace Engine::Shaders
{

// GLSL wants the version before any other code, so this text goes first. ES fragment shaders have
// no default float precision, hence the extra lines there; shadow samplers have no default either,
// which is why the lit fragment shader states its own.
std::string_view Header()
{
#ifdef BRINDLEMOSS_GLES
    return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
#else
    return "#version 330 core\n";
#endif
}

// In std140 an Instance is four vec4s, 64 bytes, and the uploaded data must match. Storing rows
// makes each world coordinate one dot product. For a scale of (2, 1, 1) the cross products turn a
// normal (x, y, z) into (x, 2y, 2z), which is the inverse scale (x/2, y, z) times the determinant
// 2; the fragment shader normalizes the length away. A mirrored matrix has a negative determinant,
// and the handedness sign turns its normals back outwards. FACETED writes a zero normal as the
// signal to use the triangle's plane.
const char* const LIT_VERTEX = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_tint;
layout(location = 3) in float a_copy;

// The instances of one draw: a vertex belongs to copy a_copy of the mesh, and copy i is drawn with instance i.
struct Instance
{
    vec4 Rows[3]; // the model matrix's first three rows: its last row is always 0 0 0 1
    vec4 Color;
};
layout(std140) uniform Instances
{
    Instance u_instances[INSTANCE_CHUNK];
};

uniform mat4 u_viewProj;

out vec3 v_worldPos;
out vec3 v_normal;
out vec4 v_albedo;

// Kept lean, reading as few floats as it can: a software rasterizer runs this on one thread for every vertex
// (the fragments run on all of them), and each float read from the block is a load per vertex.
void main()
{
    int i = int(a_copy);
    vec4 r0 = u_instances[i].Rows[0];
    vec4 r1 = u_instances[i].Rows[1];
    vec4 r2 = u_instances[i].Rows[2];
    vec4 color = u_instances[i].Color;
    vec4 position = vec4(a_position, 1.0);
    vec4 world = vec4(dot(r0, position), dot(r1, position), dot(r2, position), 1.0);
    // Rows a, b, c of the 3x3 give the inverse transpose's rows b x c, c x a, a x b (over the determinant,
    // which only the sign of matters): right under the squashed boxes of the track and pads, and no NaN when an
    // animation scales an object to zero.
#ifdef FACETED
    // Lit by the plane of each triangle in the fragment shader.
    v_normal = vec3(0.0);
#else
    vec3 a = r0.xyz;
    vec3 b = r1.xyz;
    vec3 c = r2.xyz;
    vec3 bc = cross(b, c);
    float handedness = dot(a, bc) < 0.0 ? -1.0 : 1.0;
    v_normal = handedness * vec3(dot(bc, a_normal), dot(cross(c, a), a_normal), dot(cross(a, b), a_normal));
#endif
    v_worldPos = world.xyz;
    // Tint: rgb shades the object's colour, alpha replaces it by the tint itself (metal bands, locks).
    v_albedo = vec4(mix(color.rgb * a_tint.rgb, a_tint.rgb, a_tint.a), color.a);
    gl_Position = u_viewProj * world;
}
)";

// A normal of almost no length, from a faceted mesh or a scale of zero, falls back to the
// triangle's plane. The wrapped diffuse is 1 facing the light, 0.25 edge on and 0 from a cosine of
// -1/3 down. Points outside the shadow map count as lit. At shadow strength 0.5 with half the
// compares passing, sunlight is 0.75; it scales diffuse and specular only, so ambient and rim
// survive in full shadow. Fog comes last, over the finished colour: from 50 to 150 at strength 1,
// distance 100 gives an even mix. Alpha is not fogged.
const char* const LIT_FRAGMENT = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_albedo;

uniform vec3 u_cameraPos;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_fogColor;
uniform vec3 u_fogParams; // start, end, strength (0: no fog)
uniform mat4 u_lightViewProj;
uniform highp sampler2DShadow u_shadowMap;
uniform vec3 u_shadowParams; // strength (0: no shadows), depth bias, one texel

out vec4 o_color;

#ifdef WATER
uniform vec3 u_pattern; // texture offset (u, v), metres a texture unit

// Soft ripples: the crests of two crossing wave trains, lighter than the water, the troughs a little darker.
// Texture space runs along the ground with v towards the camera (-z), so a falling v offset brings the waves
// at the player. They fade out in the distance, where they would shimmer.
vec3 WaterAlbedo(vec3 base, float distance)
{
    vec2 uv = vec2(v_worldPos.x, -v_worldPos.z) / u_pattern.z + u_pattern.xy;
    const float turn = 6.2831853;
    float waves = sin(turn * uv.y + 1.3 * sin(turn * 0.5 * uv.x)) + 0.6 * sin(turn * (0.7 * uv.x + 1.6 * uv.y) + 2.0);
    float crest = smoothstep(0.9, 1.5, waves);
    float near = 1.0 - smoothstep(30.0, 90.0, distance);
    return mix(base * (1.0 - 0.06 * near), vec3(1.0), crest * 0.3 * near);
}
#endif

// How much sun reaches the fragment.
float Sunlight()
{
    if (u_shadowParams.x <= 0.0)
    {
        return 1.0;
    }
    vec4 light = u_lightViewProj * vec4(v_worldPos, 1.0);
    vec3 p = light.xyz / light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0)
    {
        return 1.0;
    }
    // Four filtered compares half a texel apart: each is itself a 2x2 blend, so the edge is a soft 3x3.
    float h = 0.5 * u_shadowParams.z;
    float z = p.z - u_shadowParams.y;
    float lit = texture(u_shadowMap, vec3(p.xy + vec2(-h, -h), z)) + texture(u_shadowMap, vec3(p.xy + vec2(h, -h), z)) +
                texture(u_shadowMap, vec3(p.xy + vec2(-h, h), z)) + texture(u_shadowMap, vec3(p.xy + vec2(h, h), z));
    return mix(1.0, lit * 0.25, u_shadowParams.x);
}

void main()
{
    vec3 toEye = u_cameraPos - v_worldPos;
    float distance = length(toEye);
    vec3 view = toEye / max(distance, 1e-4);
    // Faceted meshes come without normals: each triangle is lit by its own plane, turned towards the eye.
    vec3 face = normalize(cross(dFdx(v_worldPos), dFdy(v_worldPos)));
    face = dot(face, view) < 0.0 ? -face : face;
    vec3 n = dot(v_normal, v_normal) > 1e-12 ? normalize(v_normal) : face;
    float facing = dot(n, u_toLight);
    // A wrapped diffuse term keeps the shaded sides bright and coloured, as casual games look.
    float sun = Sunlight();
    float diffuse = clamp(facing * 0.75 + 0.25, 0.0, 1.0) * sun;
    vec3 ambient = u_ambient * (0.8 + 0.2 * n.y);
    vec3 halfway = normalize(u_toLight + view);
    float specular = facing > 0.0 ? pow(max(dot(n, halfway), 0.0), 40.0) * 0.18 * sun : 0.0;
    float rim = pow(1.0 - max(dot(n, view), 0.0), 3.0) * 0.12;
    vec3 albedo = v_albedo.rgb;
#ifdef WATER
    albedo = WaterAlbedo(albedo, distance);
#endif
    vec3 color = albedo * (ambient * 0.55 + u_lightColor * diffuse * 0.6) + u_lightColor * specular +
                 ambient * rim;
    float fog = clamp((distance - u_fogParams.x) / max(u_fogParams.y - u_fogParams.x, 1e-3), 0.0, 1.0);
    color = mix(color, u_fogColor, fog * u_fogParams.z);
    o_color = vec4(color, v_albedo.a);
}
)";

// Depth is written without any help from the shader, so the body is empty and no colour output is
// declared.
const char* const SHADOW_FRAGMENT = R"(
void main()
{
}
)";

// Only the direction from the camera matters, not how far away the sky mesh is. The blend is all
// horizon colour up to a direction y of -0.02, half way at 0.09 and all top colour from 0.2.
const char* const SKY_FRAGMENT = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_albedo;

uniform vec3 u_cameraPos;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;

out vec4 o_color;

void main()
{
    vec3 direction = normalize(v_worldPos - u_cameraPos);
    float t = smoothstep(-0.02, 0.2, direction.y);
    o_color = vec4(mix(u_skyHorizon, u_skyTop, t) * v_albedo.rgb, 1.0);
}
)";

// The half size is applied here, so a_corner must run from -1 to 1 for w to be the full width. Fog
// uses the lit shader's formula, but per vertex, which is enough for small quads.
const char* const PARTICLE_VERTEX = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_positionSize;
layout(location = 2) in vec4 i_color;

uniform mat4 u_viewProj;
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;
uniform vec3 u_cameraPos;
uniform vec3 u_fogParams;

out vec2 v_corner;
out vec4 v_color;
out float v_fog;

void main()
{
    vec3 world = i_positionSize.xyz + (u_cameraRight * a_corner.x + u_cameraUp * a_corner.y) * (0.5 * i_positionSize.w);
    float distance = length(u_cameraPos - world);
    v_fog = clamp((distance - u_fogParams.x) / max(u_fogParams.y - u_fogParams.x, 1e-3), 0.0, 1.0) * u_fogParams.z;
    v_corner = a_corner;
    v_color = i_color;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

// Opaque up to radius 0.55, half faded at 0.775 and gone at 1, so the quad's corners never show.
// Fog changes the colour and leaves alpha alone.
const char* const PARTICLE_FRAGMENT = R"(
in vec2 v_corner;
in vec4 v_color;
in float v_fog;

uniform vec3 u_fogColor;

out vec4 o_color;

void main()
{
    // A soft disc with a brighter core: sparkles read well on a bright scene.
    float r = length(v_corner);
    float alpha = 1.0 - smoothstep(0.55, 1.0, r);
    vec3 color = mix(v_color.rgb, vec3(1.0), (1.0 - smoothstep(0.0, 0.45, r)) * 0.35);
    o_color = vec4(mix(color, u_fogColor, v_fog), v_color.a * alpha);
}
)";

// Unlike the particles, a_corner runs from -0.5 to 0.5 here, so u_size is the full size. The v
// axis is flipped because texture rows start at the top: with u_uvRect (0, 0, 0.5, 0.25) the top
// right corner samples (0.5, 0).
const char* const BILLBOARD_VERTEX = R"(
layout(location = 0) in vec2 a_corner;

uniform mat4 u_viewProj;
uniform vec3 u_center;
uniform vec2 u_size;
uniform vec4 u_uvRect; // the text's part of its texture: min u, min v, max u, max v
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;

out vec2 v_uv;

void main()
{
    vec3 world = u_center + u_cameraRight * (a_corner.x * u_size.x) + u_cameraUp * (a_corner.y * u_size.y);
    v_uv = mix(u_uvRect.xy, u_uvRect.zw, vec2(a_corner.x + 0.5, 0.5 - a_corner.y));
    gl_Position = u_viewProj * vec4(world, 1.0);
}
)";

// An opaque white u_color leaves the texels as they are.
const char* const BILLBOARD_FRAGMENT = R"(
in vec2 v_uv;

uniform sampler2D u_texture;
uniform vec4 u_color;

out vec4 o_color;

void main()
{
    o_color = texture(u_texture, v_uv) * u_color;
}
)";

// On a 1280 x 720 screen the pixel position (640, 180) becomes (0, -0.5). Half sizes and a_params
// must be equal at all corners of a rectangle, or interpolation would bend its shape.
const char* const CANVAS_VERTEX = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;  // local x, y from the rectangle's centre; half width, half height
layout(location = 4) in vec4 a_params; // corner radius, textured, radial amount (< 0: anticlockwise), start angle

uniform vec2 u_screenSize;

out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out vec4 v_params;

void main()
{
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    v_params = a_params;
    // Pixels with the origin at the bottom left, as the input and the layout count them.
    gl_Position = vec4(a_position / u_screenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With half size 50 x 20 and radius 8, the middle of the right edge has distance 0 and keeps half
// its alpha, while the very corner lies about 3.3 pixels outside and vanishes. Radius 0 skips this
// smoothing. An amount of 1 or -1 shows everything; 0.25 from start angle 0 shows the quarter from
// up to right, and -0.25 the quarter from up to left.
const char* const CANVAS_FRAGMENT = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in vec4 v_params;

uniform sampler2D u_texture;

out vec4 o_color;

const float TAU = 6.28318530718;

void main()
{
    vec4 color = v_color;
    if (v_params.y > 0.5)
    {
        color *= texture(u_texture, v_uv);
    }
    float radius = v_params.x;
    if (radius > 0.0)
    {
        // Signed distance to the rounded rectangle, one pixel of anti-aliasing.
        vec2 q = abs(v_shape.xy) - (v_shape.zw - vec2(radius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        color.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    float amount = abs(v_params.z);
    if (amount < 1.0)
    {
        // Radial fill from the start angle (0 = up), clockwise for a positive amount: the filled fraction shows.
        float angle = atan(v_shape.x, v_shape.y);
        float turned = v_params.z >= 0.0 ? angle - v_params.w : v_params.w - angle;
        if (fract(turned / TAU + 1.0) > amount)
        {
            discard;
        }
    }
    o_color = color;
}
)";

} // namespace Engine::Shaders
