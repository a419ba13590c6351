#pragma once

#include "engine/base/Math.h"

#include <array>
#include <chrono>

namespace Engine
{

// Where a piece of GL work done a part at a time stands after a part: more to do, all done, or failed.
enum class BuildProgress
{
    More,
    Done,
    Failed,
};

// The main camera's view of one frame.
struct ViewSetup
{
    Mat4 View{1.0f};
    Mat4 Projection{1.0f};
    Mat4 ViewProjection{1.0f};
    Vec3 Position{0.0f};
    Vec3 Right{1.0f, 0.0f, 0.0f};
    Vec3 Up{0.0f, 1.0f, 0.0f};
    Vec3 Forward{0.0f, 0.0f, 1.0f};
    int Width = 1; // pixels
    int Height = 1;
};

// Light, fog and sky of one frame, from the sun, the render settings and the camera's background.
struct Lighting
{
    Vec3 ToLight{0.0f, 1.0f, 0.0f}; // unit vector towards the sun
    Vec3 LightColor{1.0f};          // colour × intensity
    Vec3 Ambient{0.5f};
    bool Fog = false;
    Vec3 FogColor{0.5f};
    float FogStart = 0.0f;
    float FogEnd = 300.0f;
    Vec3 SkyTop{0.5f, 0.7f, 0.9f};
    Vec3 SkyHorizon{0.8f, 0.9f, 1.0f};
    // How dark the sun's shadows are, 0 (none) to 1 (no direct light in them).
    float ShadowStrength = 0.0f;
};

// Counts of one frame, added to by each part of the renderer.
struct FrameCounters
{
    int DrawCalls = 0;
    int MeshesDrawn = 0;
    int MeshesCulled = 0;
    int Particles = 0;
    // The frame so far when the world's meshes were culled and laid out, before any of them went to GL.
    std::chrono::steady_clock::time_point LaidOut;
};

// The six planes of a view-projection matrix, normals pointing inwards.
class Frustum
{
public:
    explicit Frustum(const Mat4& viewProjection)
    {
        const Mat4 m = glm::transpose(viewProjection);
        _planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (Vec4& p : _planes)
        {
            p /= glm::length(Vec3(p));
        }
    }

    // False only when the sphere lies wholly outside one plane.
    bool IntersectsSphere(Vec3 centre, float radius) const
    {
        for (const Vec4& p : _planes)
        {
            if (glm::dot(Vec3(p), centre) + p.w < -radius)
            {
                return false;
            }
        }
        return true;
    }

private:
    std::array<Vec4, 6> _planes;
};

} // namespace Engine
