#pragma once

#include "engine/base/Math.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class Collider;

// Settings and queries of the running world's physics (Runtime::Current().System<PhysicsWorld>()).
class Physics
{
public:
    static constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;

    // Acceleration of gravity in m/s², (0, -9.81, 0) by default.
    static Vec3 Gravity();
    static void SetGravity(Vec3 metresPerSecondSquared);
    // Makes colliders on layers a and b (0..31) pass through each other without touching or triggering.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    // Applies queued collider and body changes and moved transforms now instead of at the next step.
    static void SyncTransforms();
    // Colliders whose bounding boxes overlap the box [min, max]: cheaper than an exact query, and conservative.
    static std::vector<Collider*> OverlapBounds(Vec3 min, Vec3 max, uint32_t layerMask = ALL_LAYERS,
                                                bool includeTriggers = true);
    // The same into `out` (cleared first): a caller that queries every frame keeps one list.
    static void OverlapBounds(Vec3 min, Vec3 max, std::vector<Collider*>& out, uint32_t layerMask = ALL_LAYERS,
                              bool includeTriggers = true);
    // Switched-on colliders touching or inside the sphere (world units) on the layers of layerMask, ordered
    // by collider id; the pointers are valid until the end of the frame.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = ALL_LAYERS,
                                                bool includeTriggers = true);
    // The same into `out` (cleared first): a caller that queries every physics step keeps one list.
    static void OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, uint32_t layerMask = ALL_LAYERS,
                              bool includeTriggers = true);
};

} // namespace Engine
