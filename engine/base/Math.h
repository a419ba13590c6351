#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine
{

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, components in [0, 1].
using Color = glm::vec4;

// World axes: +Y up, +Z forward (the track comes towards the player along -Z), +X right.
inline constexpr Vec3 VEC3_UP{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 VEC3_FORWARD{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 VEC3_RIGHT{1.0f, 0.0f, 0.0f};

inline Quat QuatIdentity()
{
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Rotation from Euler angles in degrees, applied about Z, then X, then Y.
Quat QuatFromEuler(Vec3 degrees);
// Euler angles in degrees, each in [0, 360), inverse of QuatFromEuler.
Vec3 EulerFromQuat(Quat q);
// Rotation of angleDegrees about axis (normalised inside).
Quat QuatAngleAxis(float angleDegrees, Vec3 axis);

inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * glm::clamp(t, 0.0f, 1.0f);
}

inline Vec3 Lerp(Vec3 a, Vec3 b, float t)
{
    return a + (b - a) * glm::clamp(t, 0.0f, 1.0f);
}

inline float Clamp01(float v)
{
    return glm::clamp(v, 0.0f, 1.0f);
}

} // namespace Engine
