#pragma once

#include "engine/base/Math.h"
#include "engine/scene/FrameSystem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine
{

class Runtime;
class Collider;
class Rigidbody;
enum class ForceMode;

// The simulation of one Runtime: scene objects on one side, Bullet (inside BulletScene.cpp) on the other.
//
// One step (Step), in this order:
//   1. queued changes: colliders and bodies switched on or off, added, destroyed, resized, retyped since the
//      last step are (re)built; an object's Bullet bodies are rebuilt as a whole
//   2. transforms in: every body whose object's Transform::Version() changed takes the new pose (static
//      colliders and kinematic bodies move there, so Bullet derives their velocity; dynamic bodies are
//      teleported); layer changes are picked up here too. A static collider far from every body stays out of
//      Bullet's world until it comes near, and is then put back at its pose
//   3. simulate: exactly one Bullet step of dt; forces are cleared after it
//   4. bodies out: awake dynamic bodies write their pose to their objects
//   5. triggers: pairs touching with a trigger on either side are compared with the previous step's; each new
//      pair, in order of collider ids, calls OnTriggerEnter on the enabled components of both objects
// Game code never runs inside steps 1 to 4. Anything it changes during step 5 (destroying, switching
// colliders off, adding bodies, moving things) is queued and applied at step 1 of the next step, or
// earlier when a query or a Rigidbody call needs the current state.
class PhysicsWorld : public FrameSystem
{
public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One physics step of dt seconds, as described above.
    void Step(float dt);

    void FixedStep(float dt) override { Step(dt); }

    // Applies queued changes and moved transforms now, as a step does first (queries do this themselves).
    void SyncTransforms();

    // Acceleration of gravity in m/s², (0, -9.81, 0) by default.
    Vec3 Gravity() const;
    void SetGravity(Vec3 metresPerSecondSquared);
    // Whether colliders on layers a and b (0..31) pass through each other without touching or triggering.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    // Switched-on colliders that touch or lie inside the sphere (world units) and whose object's layer is in
    // layerMask, ordered by collider id. The pointers are valid until the end of the frame.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = 0xFFFFFFFFu,
                                         bool includeTriggers = true);
    // The same into `result` (cleared first), without allocating once the lists have grown to the busiest query.
    void OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& result, uint32_t layerMask = 0xFFFFFFFFu,
                       bool includeTriggers = true);
    // Colliders whose bounding boxes, where their objects stand now, overlap the box [min, max]: a cheap,
    // conservative look at a region that changes nothing in the simulation. Ordered by body.
    std::vector<Collider*> OverlapBounds(Vec3 min, Vec3 max, uint32_t layerMask = 0xFFFFFFFFu, bool includeTriggers = true);
    // The same into `out` (cleared first), which keeps its capacity from call to call.
    void OverlapBounds(Vec3 min, Vec3 max, std::vector<Collider*>& out, uint32_t layerMask = 0xFFFFFFFFu,
                       bool includeTriggers = true);

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    // Lifecycle of the components; each only queues work.
    void ColliderEnabled(Collider& collider);
    void ColliderDisabled(Collider& collider);
    void ColliderChanged(Collider& collider);
    void RigidbodyEnabled(Rigidbody& body);
    void RigidbodyDisabled(Rigidbody& body);
    void RigidbodyRetyped(Rigidbody& body);
    void RigidbodySettingsChanged(Rigidbody& body);

    // Access to a body's Bullet state; each applies queued changes first so that a body added this frame
    // responds at once.
    Vec3 BodyVelocity(const Rigidbody& body, bool angular);
    void SetBodyVelocity(Rigidbody& body, Vec3 velocity, bool angular);
    void AddBodyForce(Rigidbody& body, Vec3 force, ForceMode mode, bool torque);
    void WakeBody(Rigidbody& body);
    bool IsBodySleeping(const Rigidbody& body);

    std::unique_ptr<Impl> _impl;
};

} // namespace Engine
