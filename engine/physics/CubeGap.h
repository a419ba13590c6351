#pragma once

#include "engine/base/Math.h"

#include <limits>

// How far a cube about a point lies outside a box: what the physics step and the box query tell far colliders by.
namespace Engine::CubeGaps
{

// The larger of the six differences, NaNs passed over (-infinity when all are), as CubeGap folds them.
inline float LargestOf(Vec3 below, Vec3 above)
{
    float gap = -std::numeric_limits<float>::infinity();
    for (const float g : {below.x, below.y, below.z, above.x, above.y, above.z})
    {
        gap = g > gap ? g : gap;
    }
    return gap;
}

// Whether the cube of half size r about p lies wholly outside the box [min, max]. The sums and comparisons of
// glm's vector forms, one axis at a time, stopping at the first that decides: most colliders asked are far.
inline bool CubeOutside(Vec3 p, float r, Vec3 min, Vec3 max)
{
    return p.x + r < min.x || p.y + r < min.y || p.z + r < min.z || p.x - r > max.x || p.y - r > max.y ||
           p.z - r > max.z;
}

// Whether the cube of half size r about p lies wholly inside the box [min, max] (false where anything is NaN).
inline bool CubeInside(Vec3 p, float r, Vec3 min, Vec3 max)
{
    return p.x - r >= min.x && p.y - r >= min.y && p.z - r >= min.z && p.x + r <= max.x && p.y + r <= max.y &&
           p.z + r <= max.z;
}

// How far the cube of half size r about p lies outside the box [min, max] along the axis that parts them most:
// above 0 exactly when CubeOutside holds (an axis with a NaN parts nothing), and never NaN.
inline float CubeGap(Vec3 p, float r, Vec3 min, Vec3 max)
{
    return LargestOf(min - (p + Vec3(r)), (p - Vec3(r)) - max);
}

// CubeGap of the cube [low, high] (p - r and p + r as CubeGap makes them).
inline float CubeGapOf(Vec3 low, Vec3 high, Vec3 min, Vec3 max)
{
    return LargestOf(min - high, low - max);
}

// Whether CubeGapOf(low, high, min, max) is above 0, from the same six differences, stopping at the first above 0:
// along z first, where most far colliders lie ahead or behind.
inline bool CubeOutsideOf(Vec3 low, Vec3 high, Vec3 min, Vec3 max)
{
    return min.z - high.z > 0.0f || low.z - max.z > 0.0f || min.x - high.x > 0.0f || low.x - max.x > 0.0f ||
           min.y - high.y > 0.0f || low.y - max.y > 0.0f;
}

} // namespace Engine::CubeGaps
