/*
 * Forwards each static call to the PhysicsWorld of whichever runtime is current at that moment; no
 * world is kept here between calls.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Runtime.h"

namespace Engine
{

Vec3 Physics::Gravity()
{
    return Runtime::Current().System<PhysicsWorld>().Gravity();
}

void Physics::SetGravity(Vec3 metresPerSecondSquared)
{
    Runtime::Current().System<PhysicsWorld>().SetGravity(metresPerSecondSquared);
}

// A pair with a layer outside 0..31 changes nothing; a real change reaches existing bodies at the
// next flush.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore)
{
    Runtime::Current().System<PhysicsWorld>().IgnoreLayerCollision(a, b, ignore);
}

// False for layers outside 0..31.
bool Physics::GetIgnoreLayerCollision(int a, int b)
{
    return Runtime::Current().System<PhysicsWorld>().GetIgnoreLayerCollision(a, b);
}

void Physics::SyncTransforms()
{
    Runtime::Current().System<PhysicsWorld>().SyncTransforms();
}

// Builds queued collider changes first, then tests where objects stand now without moving Bullet's
// bodies.
void Physics::OverlapBounds(Vec3 min, Vec3 max, std::vector<Collider*>& out, uint32_t layerMask, bool includeTriggers)
{
    Runtime::Current().System<PhysicsWorld>().OverlapBounds(min, max, out, layerMask, includeTriggers);
}

std::vector<Collider*> Physics::OverlapBounds(Vec3 min, Vec3 max, uint32_t layerMask, bool includeTriggers)
{
    return Runtime::Current().System<PhysicsWorld>().OverlapBounds(min, max, layerMask, includeTriggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers)
{
    return Runtime::Current().System<PhysicsWorld>().OverlapSphere(center, radius, layerMask, includeTriggers);
}

// Unlike the box query, this first gives Bullet the poses of moved objects the sphere may reach.
void Physics::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                            bool includeTriggers)
{
    Runtime::Current().System<PhysicsWorld>().OverlapSphere(center, radius, out, layerMask, includeTriggers);
}

} // namespace Engine
