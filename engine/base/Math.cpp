#include "engine/base/Math.h"

#include <cmath>

namespace Engine
{

Quat QuatFromEuler(Vec3 degrees)
{
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, VEC3_RIGHT);
    const Quat qy = glm::angleAxis(r.y, VEC3_UP);
    const Quat qz = glm::angleAxis(r.z, VEC3_FORWARD);
    return qy * qx * qz;
}

Vec3 EulerFromQuat(Quat q)
{
    // Matrix of R = Ry * Rx * Rz; read x from m[2][1] = -sin(x) (row 1, column 2 in glm's column-major form).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sx) < 0.9999f)
    {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    else
    {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i)
    {
        deg[i] = std::fmod(deg[i] + 360.0f, 360.0f);
        if (deg[i] >= 360.0f - 1e-4f)
        {
            deg[i] = 0.0f;
        }
    }
    return deg;
}

Quat QuatAngleAxis(float angleDegrees, Vec3 axis)
{
    const float len = glm::length(axis);
    if (len <= 0.0f)
    {
        return QuatIdentity();
    }
    return glm::angleAxis(glm::radians(angleDegrees), axis / len);
}

} // namespace Engine
