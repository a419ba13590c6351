#include <gtest/gtest.h>

#include "engine/base/Math.h"

using namespace Engine;

TEST(Rotations, EulerAnglesRoundTripAndFollowZThenXThenY)
{
    const Vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {350, 190, 5}, {45, 270, 90}};
    for (const Vec3& degrees : cases)
    {
        SCOPED_TRACE(testing::Message() << degrees.x << "," << degrees.y << "," << degrees.z);
        const Quat q = QuatFromEuler(degrees);
        const Quat back = QuatFromEuler(EulerFromQuat(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
    }
    // Yaw 90 turns forward (+Z) to +X; pitch 90 turns forward to down.
    const Vec3 yawed = QuatFromEuler({0, 90, 0}) * VEC3_FORWARD;
    EXPECT_NEAR(yawed.x, 1.0f, 1e-5f);
    const Vec3 pitched = QuatFromEuler({90, 0, 0}) * VEC3_FORWARD;
    EXPECT_NEAR(pitched.y, -1.0f, 1e-5f);
    // Roll is applied first: rolling then yawing keeps the yawed forward.
    const Vec3 both = QuatFromEuler({0, 90, 45}) * VEC3_FORWARD;
    EXPECT_NEAR(both.x, 1.0f, 1e-5f);
}
