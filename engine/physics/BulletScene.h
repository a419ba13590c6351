#pragma once

#include "engine/base/Math.h"
#include "engine/physics/Collider.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine
{

enum class ForceMode;

// One solid of a body, already scaled to world size, placed at Offset in the body's frame.
struct ShapeDesc
{
    ColliderShape Kind = ColliderShape::Box;
    Vec3 HalfExtents{0.5f}; // boxes
    float Radius = 0.5f;    // spheres
    Vec3 Offset{0.0f};
};

// What a body is, for the contact response and for the pair filter.
struct BodyKind
{
    bool Dynamic = false;   // simulated; otherwise kinematic, moved by its object (static colliders too)
    bool Rigidbody = false; // belongs to a Rigidbody, dynamic or kinematic
    bool Trigger = false;   // no contact response
};

// How a dynamic body responds; drags in 1/s, factors 0 on frozen world axes and 1 elsewhere.
struct BodyDynamics
{
    float Mass = 1.0f;
    float Drag = 0.0f;
    float AngularDrag = 0.0f;
    bool UseGravity = true;
    Vec3 LinearFactor{1.0f};
    Vec3 AngularFactor{1.0f};
};

// A contact point's body slot and the index of the shape it touched (-1 for a body of one shape).
struct ShapeHit
{
    int Slot = -1;
    int Shape = -1;
};

// Bullet's world with the bodies of one PhysicsWorld, addressed by slot. It knows nothing of scene objects;
// all of Bullet stays in BulletScene.cpp.
class BulletScene
{
public:
    explicit BulletScene(float stepSeconds);
    // Blocks Bullet took from the heap so far, in every world: its small blocks are kept and reused, so a steady
    // step adds none.
    static uint64_t HeapBlocks();
    ~BulletScene();
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;

    // Adds a body made of shapes (none: it touches nothing) at a world pose and returns its slot. Material:
    // Bullet's friction and restitution, combined by multiplying.
    int CreateBody(const std::vector<ShapeDesc>& shapes, BodyKind kind, int layer, float friction, float restitution,
                   Vec3 position, Quat rotation);
    // Takes the body out of the world and frees its slot.
    void DestroyBody(int slot);
    // Gives a body's shapes new sizes and offsets in place, as CreateBody would have built them, for an object
    // that was scaled: the body keeps its place in the world, its pairs and its velocity, and nothing is
    // allocated. False (and nothing changed) when the shapes are not the same kinds in the same arrangement.
    bool ResizeBody(int slot, const std::vector<ShapeDesc>& shapes);

    // Mass, drag, gravity and freezes of a dynamic body; wakes it.
    void SetDynamics(int slot, const BodyDynamics& dynamics);
    // Moves a body onto another layer (0..31).
    void SetLayer(int slot, int layer);
    // Whether layers a and b touch; changes take effect with Refilter.
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    // Re-evaluates every pair against the layer matrix.
    void Refilter();
    // Acceleration of gravity in m/s² for bodies that use it; wakes them.
    Vec3 Gravity() const;
    void SetGravity(Vec3 metresPerSecondSquared);

    // Puts a kinematic body at a new pose, from which Bullet derives its velocity over the next step, or
    // teleports a dynamic one keeping its velocity. refreshBounds updates the broadphase now, for queries.
    void MoveBody(int slot, Vec3 position, Quat rotation, bool refreshBounds);
    // Takes a kinematic body out of Bullet's world, keeping it whole, for a collider far from anything it could
    // touch: it costs the broadphase nothing while there. TeleportBody brings it back.
    void Park(int slot);
    // Places a kinematic body with no velocity (its previous pose is forgotten), for a body that comes back
    // into use after standing still in Bullet, or parked, while its object moved on.
    void TeleportBody(int slot, Vec3 position, Quat rotation, bool refreshBounds);
    // Whether the box [min, max] overlaps the bounding box the body's shapes would have at a world pose, widened
    // by Bullet's contact threshold as its own bounds are; false for a body of nothing, and for a trigger unless
    // includeTriggers. Nothing in Bullet changes.
    bool BoundsOverlapAt(int slot, Vec3 position, Quat rotation, Vec3 min, Vec3 max, bool includeTriggers) const;
    // Whether BoundsOverlapAt can hold for the body at all: false for a body of nothing, and for a trigger unless
    // includeTriggers. Where the cube of half size BoundingRadius() plus the threshold about the pose lies inside
    // the box, this is BoundsOverlapAt's answer at any rotation.
    bool CountsInBounds(int slot, bool includeTriggers) const;
    // Radius of a sphere about the body's pose that holds all its shapes.
    float BoundingRadius(int slot) const;
    void GetPose(int slot, Vec3& position, Quat& rotation) const;
    bool IsAwake(int slot) const;
    void Wake(int slot);
    void Sleep(int slot);
    // Velocity in m/s, or rad/s when angular.
    Vec3 Velocity(int slot, bool angular) const;
    // Sets a dynamic body's velocity; frozen axes stay at 0.
    void SetVelocity(int slot, Vec3 velocity, bool angular);
    // Applies a force or torque to a dynamic body, in the units of ForceMode.
    void AddForce(int slot, Vec3 force, ForceMode mode, bool torque);

    // Exactly one Bullet step of dt seconds; forces are cleared after it.
    void Step(float dt);
    // Wakes every body touching one of leaving (which are about to go): Bullet does not.
    void WakeTouching(const std::vector<int>& leaving);
    // Pairs whose shapes overlap now, with a trigger on either side.
    void TouchingTriggerPairs(std::vector<std::pair<ShapeHit, ShapeHit>>& out) const;
    // Shapes touching or inside the sphere, on the layers of layerMask.
    void OverlapSphere(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers,
                       std::vector<ShapeHit>& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine
