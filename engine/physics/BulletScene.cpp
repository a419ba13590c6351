#include "engine/physics/BulletScene.h"

#include "engine/base/BlockPool.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace Engine
{

namespace
{

// Bullet frees and allocates small blocks all through a step: broadphase leaves move between its two trees, each
// of which keeps a single spare node, and bodies come and go. Its blocks come from a pool that hands freed ones
// out again, so that a steady step takes nothing from the heap. Bullet's hook gives no size back on a free, so
// each block carries its size in front. Every Bullet allocation goes through this from before the first one (a
// static initializer); under the sanitizers the heap is used directly, so that they keep watching Bullet's blocks.
class BulletBlocks
{
public:
    static void* Allocate(size_t size)
    {
        State& state = Instance();
        std::lock_guard lock(state.Mutex);
        auto* header = static_cast<unsigned char*>(state.Pool.Allocate(HEADER + size, HEADER));
        *reinterpret_cast<size_t*>(header) = size;
        return header + HEADER;
    }

    static void Release(void* block)
    {
        if (!block)
        {
            return;
        }
        auto* header = static_cast<unsigned char*>(block) - HEADER;
        State& state = Instance();
        std::lock_guard lock(state.Mutex);
        state.Pool.Deallocate(header, HEADER + *reinterpret_cast<size_t*>(header), HEADER);
    }

    static uint64_t HeapBlocks()
    {
        State& state = Instance();
        std::lock_guard lock(state.Mutex);
        return state.Pool.HeapBlocks();
    }

private:
    static constexpr size_t HEADER = 16; // the size, in front; keeps the blocks 16-byte aligned

    struct State
    {
        std::mutex Mutex;
        BlockPool Pool;
    };

    static State& Instance()
    {
        static State* state = new State; // kept to the process's end: Bullet may free after static destructors
        return *state;
    }
};

#if defined(__SANITIZE_ADDRESS__)
#define BRINDLEMOSS_BULLET_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRINDLEMOSS_BULLET_HEAP 1
#endif
#endif

#ifdef BRINDLEMOSS_BULLET_HEAP
std::atomic<uint64_t> g_heapBlocks{0};

void* CountedMalloc(size_t size)
{
    g_heapBlocks.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void CountedFree(void* block)
{
    std::free(block);
}
#endif

[[maybe_unused]] const bool g_poolInstalled = [] {
#ifdef BRINDLEMOSS_BULLET_HEAP
    btAlignedAllocSetCustom(CountedMalloc, CountedFree);
#else
    btAlignedAllocSetCustom(BulletBlocks::Allocate, BulletBlocks::Release);
#endif
    return true;
}();

btVector3 ToBullet(Vec3 v)
{
    return btVector3(v.x, v.y, v.z);
}

Vec3 ToVec3(const btVector3& v)
{
    return Vec3(v.x(), v.y(), v.z());
}

btQuaternion ToBullet(Quat q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}

Quat ToQuat(const btQuaternion& q)
{
    return Quat(q.w(), q.x(), q.y(), q.z());
}

constexpr Vec3 DEFAULT_GRAVITY{0.0f, -9.81f, 0.0f};
constexpr float MIN_MASS = 1e-7f;
constexpr float MIN_EXTENT = 1e-3f;
// Bullet's default box margin; thinner boxes get a smaller one so that they keep their size.
constexpr float BOX_MARGIN = 0.04f;
// Inertia of a body without shapes, per kilogram: a solid sphere of radius 0.5.
constexpr float EMPTY_INERTIA_PER_KG = 0.1f;

// Broadphase proxy groups carry everything the pair filter needs, so that it looks nothing up: the layer in the
// low five bits, then what the body is.
constexpr int GROUP_LAYER = 31;
constexpr int GROUP_DYNAMIC = 1 << 5;
constexpr int GROUP_RIGIDBODY = 1 << 6;
constexpr int GROUP_TRIGGER = 1 << 7;
constexpr int GROUP_EMPTY = 1 << 8;

using LayerMatrix = std::array<uint32_t, 32>; // bit b of row a: layers a and b touch

bool PairAllowed(int a, int b, const LayerMatrix& matrix)
{
    const int both = a | b;
    if (both & GROUP_EMPTY)
    {
        return false;
    }
    // Two non-dynamic bodies never push each other; they only matter when a trigger meets a Rigidbody (static
    // against static never reports). This drops, among others, every collectible against its moving track.
    const bool pushes = (both & GROUP_DYNAMIC) != 0;
    const bool reports = (both & GROUP_TRIGGER) != 0 && (both & GROUP_RIGIDBODY) != 0;
    if (!pushes && !reports)
    {
        return false;
    }
    return ((matrix[a & GROUP_LAYER] >> (b & GROUP_LAYER)) & 1u) != 0;
}

struct PairFilter : btOverlapFilterCallback
{
    const LayerMatrix* Matrix = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
        return PairAllowed(a->m_collisionFilterGroup, b->m_collisionFilterGroup, *Matrix);
    }
};

// Bullet scales velocities by (1 - damping)^dt every step; this damping makes that 1 / (1 + drag · dt).
float DampingFromDrag(float drag, float dt)
{
    if (drag <= 0.0f || dt <= 0.0f)
    {
        return 0.0f;
    }
    return 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
}

// A box's margin as MakeShape leaves it: Bullet's safe margin, halved extents for a thin box.
void SetBoxMargin(btBoxShape& box, Vec3 half)
{
    box.setSafeMargin(ToBullet(half));
    const float thinnest = std::min({half.x, half.y, half.z});
    if (thinnest <= BOX_MARGIN)
    {
        box.setMargin(thinnest * 0.5f);
    }
}

// Sizes an existing shape exactly as MakeShape would have built it; false when the kind differs.
bool ResizeShape(btCollisionShape& shape, const ShapeDesc& desc)
{
    if (desc.Kind == ColliderShape::Sphere)
    {
        if (shape.getShapeType() != SPHERE_SHAPE_PROXYTYPE)
        {
            return false;
        }
        static_cast<btSphereShape&>(shape).setUnscaledRadius(std::max(desc.Radius, MIN_EXTENT));
        return true;
    }
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE)
    {
        return false;
    }
    auto& box = static_cast<btBoxShape&>(shape);
    const Vec3 half = glm::max(desc.HalfExtents, Vec3(MIN_EXTENT));
    // Back to Bullet's default margin, then the dimensions a new box of this size starts with.
    box.setMargin(CONVEX_DISTANCE_MARGIN);
    box.setImplicitShapeDimensions(ToBullet(half) - btVector3(CONVEX_DISTANCE_MARGIN, CONVEX_DISTANCE_MARGIN,
                                                              CONVEX_DISTANCE_MARGIN));
    SetBoxMargin(box, half);
    return true;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& desc)
{
    if (desc.Kind == ColliderShape::Sphere)
    {
        return std::make_unique<btSphereShape>(std::max(desc.Radius, MIN_EXTENT));
    }
    const Vec3 half = glm::max(desc.HalfExtents, Vec3(MIN_EXTENT));
    auto box = std::make_unique<btBoxShape>(ToBullet(half));
    SetBoxMargin(*box, half);
    return box;
}

// A sphere against a box, by the closed-form test. Bullet's default configuration meets them with GJK, whose
// normal goes astray next to a long box: on a track's ground (2.2 x 0.5 x 220) it now and then points down into the
// box while the sphere barely touches it, the manifold keeps that point, and the solver pushes a ball resting there
// through the ground. The closed form meets the same shape as GJK does (the box's core rounded by its margin) and is
// exact at any size. Trigger pairs take it too: GJK with its penetration search ran every step for a ball inside a
// trigger zone, the costliest contact of the step.
//
// A trigger pair keeps no points from earlier steps. They are of no use to it (it pushes nothing), and a point of
// a deep overlap stays negative while the sphere moves on along its normal, out of the box: the pair would read as
// touching after it parted, and a quick second entry would go unreported.
struct TriggerSphereBox : btSphereBoxCollisionAlgorithm
{
    using btSphereBoxCollisionAlgorithm::btSphereBoxCollisionAlgorithm;

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo& info, btManifoldResult* out) override
    {
        static thread_local btManifoldArray manifolds; // kept: a step allocates nothing
        manifolds.resize(0);
        getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i)
        {
            manifolds[i]->clearManifold();
        }
        btSphereBoxCollisionAlgorithm::processCollision(a, b, info, out);
    }
};

struct SphereBoxCreateFunc : btCollisionAlgorithmCreateFunc
{
    btSphereBoxCollisionAlgorithm::CreateFunc Solid;

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override
    {
        const int flags = a->getCollisionObject()->getCollisionFlags() | b->getCollisionObject()->getCollisionFlags();
        if ((flags & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0)
        {
            return Solid.CreateCollisionAlgorithm(info, a, b);
        }
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerSphereBox));
        return new (memory) TriggerSphereBox(nullptr, info, a, b, m_swapped);
    }
};

// Bullet's world, less one pass that costs every step and does nothing here: before each step it predicts every
// awake dynamic body's pose to see whether it moves far enough to be swept, which only a body with a continuous
// collision threshold ever is, and none has one. What that pass leaves behind, hit fractions back at 1, stays.
struct StepWorld : btDiscreteDynamicsWorld
{
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void createPredictiveContacts(btScalar timeStep) override
    {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0)
            {
                btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
                return;
            }
        }
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
        }
    }
};

// A Bullet body with the shapes it uses. It leaves the Bullet world before it dies, and the body goes before
// the shapes it points to (members are destroyed last to first).
struct Body
{
    explicit Body(btDiscreteDynamicsWorld& world)
        : World(world)
    {}

    ~Body() { Clear(); }

    // Out of the world and back to a body of nothing, keeping the shape list's room for the next use.
    void Clear()
    {
        if (InWorld)
        {
            World.removeRigidBody(Rigid.get());
        }
        InWorld = false;
        Rigid.reset();
        Compound.reset();
        Parts.clear();
        Empty = false;
        Leaving = false;
        Group = 0;
        Drag = 0.0f;
        AngularDrag = 0.0f;
        Mass = 0.0f;
    }

    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    btCollisionShape* Shape() const
    {
        return Compound ? static_cast<btCollisionShape*>(Compound.get()) : Parts[0].get();
    }

    btDiscreteDynamicsWorld& World;
    bool InWorld = false;
    bool Empty = false;
    bool Leaving = false;
    int Group = 0;
    float Drag = 0.0f;
    float AngularDrag = 0.0f;
    float Mass = 0.0f; // as SetDynamics gave it, 0 until then
    std::vector<std::unique_ptr<btCollisionShape>> Parts;
    std::unique_ptr<btCompoundShape> Compound;
    std::unique_ptr<btRigidBody> Rigid;
};

} // namespace

struct BulletScene::Impl
{
    explicit Impl(float stepSeconds)
        : StepDt(stepSeconds)
    {
        Collides.fill(0xFFFFFFFFu);
        Filter.Matrix = &Collides;
        World.getPairCache()->setOverlapFilterCallback(&Filter);
        World.setGravity(ToBullet(Gravity));
        // Sleeping bodies keep their bounds; every moved one is woken first.
        World.setForceUpdateAllAabbs(false);
        // A moving track moves thousands of collectibles every step. Colliding the broadphase trees once per
        // step beats querying them once per moved leaf, and re-inserting a leaf near where it was beats going
        // from the root (bench/PhysicsBench.cpp: 1.5 ms -> 0.8 ms a step for 2,000).
        Broadphase.m_deferedcollide = true;
        Broadphase.m_sets[0].m_lkhd = 2;
        BoxSphere.m_swapped = true;
        BoxSphere.Solid.m_swapped = true;
        Dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &SphereBox);
        Dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &BoxSphere);
        // Room for the bodies that come and go in a level (cubes sticking to the ball rebuild theirs).
        FreeSlots.reserve(SPARE_ROOM);
        SpareBodies.reserve(SPARE_ROOM);
        for (size_t i = 0; i < SPARE_ROOM; ++i)
        {
            SpareBodies.push_back(std::make_unique<Body>(World));
            SpareBodies.back()->Parts.reserve(2);
        }
    }

    static constexpr size_t SPARE_ROOM = 256;

    btRigidBody& Rigid(int slot) const { return *Bodies[static_cast<size_t>(slot)]->Rigid; }

    Body& BodyAt(int slot) const { return *Bodies[static_cast<size_t>(slot)]; }

    // The slot of a Bullet object of this scene, or -1.
    int SlotOf(const btCollisionObject& object) const
    {
        const int slot = object.getUserIndex();
        const bool ours = slot >= 0 && static_cast<size_t>(slot) < Bodies.size() && Bodies[static_cast<size_t>(slot)] &&
                          Bodies[static_cast<size_t>(slot)]->Rigid.get() == &object;
        return ours ? slot : -1;
    }

    btVector3 Inertia(const Body& body, float mass) const
    {
        if (body.Empty)
        {
            return btVector3(1, 1, 1) * (EMPTY_INERTIA_PER_KG * mass);
        }
        btVector3 inertia(0, 0, 0);
        body.Shape()->calculateLocalInertia(mass, inertia);
        return inertia;
    }

    void Readd(Body& body)
    {
        if (!body.InWorld)
        {
            return; // a parked body takes its group with it when it comes back
        }
        World.removeRigidBody(body.Rigid.get());
        World.addRigidBody(body.Rigid.get(), body.Group, -1);
        body.Rigid->activate(true);
    }

    // Bullet's pieces in the order they are built; the world, last of them, is destroyed first.
    btDefaultCollisionConfiguration Configuration;
    SphereBoxCreateFunc SphereBox;
    SphereBoxCreateFunc BoxSphere;
    btCollisionDispatcher Dispatcher{&Configuration};
    btDbvtBroadphase Broadphase;
    btSequentialImpulseConstraintSolver Solver;
    PairFilter Filter;
    StepWorld World{&Dispatcher, &Broadphase, &Solver, &Configuration};

    LayerMatrix Collides{};
    Vec3 Gravity = DEFAULT_GRAVITY;
    float StepDt;
    // Declared after Bullet's world so that every body leaves it before it goes. Index = slot = user index.
    std::vector<std::unique_ptr<Body>> Bodies;
    std::vector<int> FreeSlots;
    std::vector<std::unique_ptr<Body>> SpareBodies;
};

uint64_t BulletScene::HeapBlocks()
{
#ifdef BRINDLEMOSS_BULLET_HEAP
    return g_heapBlocks.load(std::memory_order_relaxed);
#else
    return BulletBlocks::HeapBlocks();
#endif
}

BulletScene::BulletScene(float stepSeconds)
    : _impl(std::make_unique<Impl>(stepSeconds))
{}

BulletScene::~BulletScene() = default;

int BulletScene::CreateBody(const std::vector<ShapeDesc>& shapes, BodyKind kind, int layer, float friction,
                            float restitution, Vec3 position, Quat rotation)
{
    Impl& s = *_impl;
    // Bodies of destroyed slots are used again, their shape lists with them.
    std::unique_ptr<Body> body;
    if (s.SpareBodies.empty())
    {
        body = std::make_unique<Body>(s.World);
    }
    else
    {
        body = std::move(s.SpareBodies.back());
        s.SpareBodies.pop_back();
    }
    // One shape at the body's origin is the body's shape; anything else is a compound.
    for (const ShapeDesc& desc : shapes)
    {
        body->Parts.push_back(MakeShape(desc));
    }
    body->Empty = shapes.empty();
    if (body->Empty)
    {
        body->Parts.push_back(std::make_unique<btEmptyShape>());
    }
    else if (shapes.size() > 1 || shapes[0].Offset != Vec3(0.0f))
    {
        body->Compound = std::make_unique<btCompoundShape>(false, static_cast<int>(shapes.size()));
        for (size_t i = 0; i < shapes.size(); ++i)
        {
            body->Compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBullet(shapes[i].Offset)),
                                          body->Parts[i].get());
        }
    }

    // A dynamic body gets its mass with SetDynamics; until then it is built massless.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, body->Shape());
    info.m_startWorldTransform = btTransform(ToBullet(rotation), ToBullet(position));
    info.m_friction = friction;
    info.m_restitution = restitution;
    body->Rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& rigid = *body->Rigid;
    int flags = rigid.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
    if (!kind.Dynamic)
    {
        // Static colliders are kinematic bodies too: Bullet then derives the velocity of a moved one, so that it
        // carries what rests on it and meets triggers; unmoved ones fall asleep and cost nothing.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    if (kind.Trigger)
    {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    rigid.setCollisionFlags(flags);
    body->Group = (layer & GROUP_LAYER) | (kind.Dynamic ? GROUP_DYNAMIC : 0) | (kind.Rigidbody ? GROUP_RIGIDBODY : 0) |
                  (kind.Trigger ? GROUP_TRIGGER : 0) | (body->Empty ? GROUP_EMPTY : 0);

    int slot;
    if (!s.FreeSlots.empty())
    {
        slot = s.FreeSlots.back();
        s.FreeSlots.pop_back();
    }
    else
    {
        slot = static_cast<int>(s.Bodies.size());
        s.Bodies.emplace_back();
    }
    // The user index names the slot; the scene owns the body, Bullet only points back at it.
    rigid.setUserIndex(slot);
    s.World.addRigidBody(&rigid, body->Group, -1);
    body->InWorld = true;
    s.Bodies[static_cast<size_t>(slot)] = std::move(body);
    return slot;
}

bool BulletScene::ResizeBody(int slot, const std::vector<ShapeDesc>& shapes)
{
    Impl& s = *_impl;
    Body& body = s.BodyAt(slot);
    const bool compound = shapes.size() > 1 || (!shapes.empty() && shapes[0].Offset != Vec3(0.0f));
    if (body.Empty || shapes.size() != body.Parts.size() || compound != (body.Compound != nullptr))
    {
        return false;
    }
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const int expected = shapes[i].Kind == ColliderShape::Sphere ? SPHERE_SHAPE_PROXYTYPE : BOX_SHAPE_PROXYTYPE;
        if (body.Parts[i]->getShapeType() != expected)
        {
            return false;
        }
    }
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        ResizeShape(*body.Parts[i], shapes[i]);
        if (body.Compound)
        {
            body.Compound->updateChildTransform(
                static_cast<int>(i), btTransform(btQuaternion::getIdentity(), ToBullet(shapes[i].Offset)), false);
        }
    }
    if (body.Compound)
    {
        body.Compound->recalculateLocalAabb();
    }
    btRigidBody& rigid = *body.Rigid;
    if (!rigid.isStaticOrKinematicObject() && body.Mass > 0.0f)
    {
        rigid.setMassProps(body.Mass, s.Inertia(body, body.Mass));
        rigid.updateInertiaTensor();
    }
    rigid.activate(true);
    if (body.InWorld)
    {
        s.World.updateSingleAabb(&rigid);
    }
    return true;
}

void BulletScene::DestroyBody(int slot)
{
    Impl& s = *_impl;
    std::unique_ptr<Body> body = std::move(s.Bodies[static_cast<size_t>(slot)]);
    body->Clear();
    s.SpareBodies.push_back(std::move(body));
    s.FreeSlots.push_back(slot);
}

void BulletScene::SetDynamics(int slot, const BodyDynamics& d)
{
    Impl& s = *_impl;
    Body& body = s.BodyAt(slot);
    btRigidBody& rigid = *body.Rigid;
    const float mass = std::max(d.Mass, MIN_MASS);
    body.Mass = mass;
    rigid.setMassProps(mass, s.Inertia(body, mass));
    rigid.updateInertiaTensor();
    body.Drag = d.Drag;
    body.AngularDrag = d.AngularDrag;
    rigid.setDamping(DampingFromDrag(d.Drag, s.StepDt), DampingFromDrag(d.AngularDrag, s.StepDt));
    if (d.UseGravity)
    {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(ToBullet(s.Gravity));
    }
    else
    {
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0, 0, 0));
    }
    const btVector3 linear = ToBullet(d.LinearFactor);
    const btVector3 angular = ToBullet(d.AngularFactor);
    rigid.setLinearFactor(linear);
    rigid.setAngularFactor(angular);
    // The factors only scale what Bullet adds; velocity already there along a frozen axis must go too.
    rigid.setLinearVelocity(rigid.getLinearVelocity() * linear);
    rigid.setAngularVelocity(rigid.getAngularVelocity() * angular);
    rigid.activate(true);
}

void BulletScene::SetLayer(int slot, int layer)
{
    Body& body = _impl->BodyAt(slot);
    body.Group = (body.Group & ~GROUP_LAYER) | (layer & GROUP_LAYER);
    _impl->Readd(body);
}

void BulletScene::SetLayersCollide(int a, int b, bool collide)
{
    assert(a >= 0 && a < 32 && b >= 0 && b < 32);
    for (const auto& [row, column] : {std::pair{a, b}, std::pair{b, a}})
    {
        uint32_t& bits = _impl->Collides[static_cast<size_t>(row)];
        bits = collide ? bits | (1u << column) : bits & ~(1u << column);
    }
}

bool BulletScene::LayersCollide(int a, int b) const
{
    return ((_impl->Collides[static_cast<size_t>(a)] >> b) & 1u) != 0;
}

void BulletScene::Refilter()
{
    // Bullet keeps the pairs it found; re-adding every body drops newly ignored pairs and finds new ones.
    for (auto& body : _impl->Bodies)
    {
        if (body)
        {
            _impl->Readd(*body);
        }
    }
}

Vec3 BulletScene::Gravity() const
{
    return _impl->Gravity;
}

void BulletScene::SetGravity(Vec3 metresPerSecondSquared)
{
    Impl& s = *_impl;
    s.Gravity = metresPerSecondSquared;
    s.World.setGravity(ToBullet(metresPerSecondSquared));
    // Bullet's own update skips sleeping bodies; wake them too, rest is no longer rest under new gravity.
    for (auto& body : s.Bodies)
    {
        if (body && !body->Rigid->isStaticOrKinematicObject() && !(body->Rigid->getFlags() & BT_DISABLE_WORLD_GRAVITY))
        {
            body->Rigid->setGravity(ToBullet(metresPerSecondSquared));
            body->Rigid->activate(true);
        }
    }
}

void BulletScene::MoveBody(int slot, Vec3 position, Quat rotation, bool refreshBounds)
{
    btRigidBody& rigid = _impl->Rigid(slot);
    const btTransform pose(ToBullet(rotation), ToBullet(position));
    if (rigid.isKinematicObject())
    {
        // Bullet derives the velocity from the previous pose, which it kept while the body slept.
        rigid.setWorldTransform(pose);
    }
    else
    {
        rigid.setCenterOfMassTransform(pose);
    }
    rigid.activate(true);
    if (refreshBounds)
    {
        _impl->World.updateSingleAabb(&rigid);
    }
}

void BulletScene::Park(int slot)
{
    Body& body = _impl->BodyAt(slot);
    if (body.InWorld)
    {
        _impl->World.removeRigidBody(body.Rigid.get());
        body.InWorld = false;
    }
}

void BulletScene::TeleportBody(int slot, Vec3 position, Quat rotation, bool refreshBounds)
{
    Body& body = _impl->BodyAt(slot);
    btRigidBody& rigid = *body.Rigid;
    const btTransform pose(ToBullet(rotation), ToBullet(position));
    rigid.setWorldTransform(pose);
    rigid.setInterpolationWorldTransform(pose);
    rigid.setLinearVelocity(btVector3(0, 0, 0));
    rigid.setAngularVelocity(btVector3(0, 0, 0));
    if (!body.InWorld)
    {
        // Back from the park: the broadphase takes it at its new bounds.
        _impl->World.addRigidBody(&rigid, body.Group, -1);
        body.InWorld = true;
    }
    rigid.activate(true);
    if (refreshBounds)
    {
        _impl->World.updateSingleAabb(&rigid);
    }
}

bool BulletScene::CountsInBounds(int slot, bool includeTriggers) const
{
    const int group = _impl->BodyAt(slot).Group;
    return !((group & GROUP_EMPTY) || ((group & GROUP_TRIGGER) && !includeTriggers));
}

bool BulletScene::BoundsOverlapAt(int slot, Vec3 position, Quat rotation, Vec3 min, Vec3 max,
                                  bool includeTriggers) const
{
    if (!CountsInBounds(slot, includeTriggers))
    {
        return false;
    }
    const Body& body = _impl->BodyAt(slot);
    btVector3 low;
    btVector3 high;
    body.Shape()->getAabb(btTransform(ToBullet(rotation), ToBullet(position)), low, high);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    low -= threshold;
    high += threshold;
    return low.x() <= max.x && high.x() >= min.x && low.y() <= max.y && high.y() >= min.y && low.z() <= max.z &&
           high.z() >= min.z;
}

float BulletScene::BoundingRadius(int slot) const
{
    const btRigidBody& rigid = _impl->Rigid(slot);
    btVector3 centre;
    btScalar radius = 0;
    rigid.getCollisionShape()->getBoundingSphere(centre, radius);
    return static_cast<float>(radius + centre.length());
}

void BulletScene::GetPose(int slot, Vec3& position, Quat& rotation) const
{
    const btTransform& pose = _impl->Rigid(slot).getWorldTransform();
    position = ToVec3(pose.getOrigin());
    rotation = ToQuat(pose.getRotation());
}

bool BulletScene::IsAwake(int slot) const
{
    return _impl->Rigid(slot).isActive();
}

void BulletScene::Wake(int slot)
{
    _impl->Rigid(slot).activate(true);
}

void BulletScene::Sleep(int slot)
{
    btRigidBody& rigid = _impl->Rigid(slot);
    if (rigid.getActivationState() != ISLAND_SLEEPING)
    {
        rigid.setActivationState(ISLAND_SLEEPING);
    }
}

Vec3 BulletScene::Velocity(int slot, bool angular) const
{
    const btRigidBody& rigid = _impl->Rigid(slot);
    return ToVec3(angular ? rigid.getAngularVelocity() : rigid.getLinearVelocity());
}

void BulletScene::SetVelocity(int slot, Vec3 velocity, bool angular)
{
    btRigidBody& rigid = _impl->Rigid(slot);
    if (angular)
    {
        rigid.setAngularVelocity(ToBullet(velocity) * rigid.getAngularFactor());
    }
    else
    {
        rigid.setLinearVelocity(ToBullet(velocity) * rigid.getLinearFactor());
    }
    if (velocity != Vec3(0.0f))
    {
        rigid.activate(true);
    }
}

void BulletScene::AddForce(int slot, Vec3 force, ForceMode mode, bool torque)
{
    btRigidBody& b = _impl->Rigid(slot);
    const btVector3 f = ToBullet(force);
    if (!torque)
    {
        switch (mode)
        {
            case ForceMode::Force:
                b.applyCentralForce(f);
                break;
            case ForceMode::Acceleration:
                b.applyCentralForce(f / b.getInvMass());
                break;
            case ForceMode::Impulse:
                b.applyCentralImpulse(f);
                break;
            case ForceMode::VelocityChange:
                b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
                break;
        }
    }
    else
    {
        switch (mode)
        {
            case ForceMode::Force:
                b.applyTorque(f);
                break;
            case ForceMode::Acceleration:
                // An angular acceleration whatever the inertia, over one step.
                b.setAngularVelocity(b.getAngularVelocity() + f * _impl->StepDt * b.getAngularFactor());
                break;
            case ForceMode::Impulse:
                b.applyTorqueImpulse(f);
                break;
            case ForceMode::VelocityChange:
                b.setAngularVelocity(b.getAngularVelocity() + f * b.getAngularFactor());
                break;
        }
    }
    b.activate(true);
}

void BulletScene::Step(float dt)
{
    Impl& s = *_impl;
    if (dt != s.StepDt)
    {
        // Drag becomes Bullet's damping for one step length.
        s.StepDt = dt;
        for (auto& body : s.Bodies)
        {
            if (body && !body->Rigid->isStaticOrKinematicObject())
            {
                body->Rigid->setDamping(DampingFromDrag(body->Drag, dt), DampingFromDrag(body->AngularDrag, dt));
            }
        }
    }
    s.World.stepSimulation(dt, 0);
}

void BulletScene::WakeTouching(const std::vector<int>& leaving)
{
    Impl& s = *_impl;
    for (const int slot : leaving)
    {
        s.BodyAt(slot).Leaving = true;
    }
    const int manifolds = s.Dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        const btPersistentManifold& manifold = *s.Dispatcher.getManifoldByIndexInternal(i);
        const int a = s.SlotOf(*manifold.getBody0());
        const int b = s.SlotOf(*manifold.getBody1());
        if (a >= 0 && b >= 0 && manifold.getNumContacts() > 0 && s.BodyAt(a).Leaving != s.BodyAt(b).Leaving)
        {
            s.Rigid(s.BodyAt(a).Leaving ? b : a).activate(true);
        }
    }
    for (const int slot : leaving)
    {
        s.BodyAt(slot).Leaving = false;
    }
}

void BulletScene::TouchingTriggerPairs(std::vector<std::pair<ShapeHit, ShapeHit>>& out) const
{
    const Impl& s = *_impl;
    const int manifolds = s.Dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        const btPersistentManifold& manifold = *s.Dispatcher.getManifoldByIndexInternal(i);
        const int points = manifold.getNumContacts();
        const btCollisionObject& a = *manifold.getBody0();
        const btCollisionObject& b = *manifold.getBody1();
        if (points == 0 ||
            ((a.getCollisionFlags() | b.getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0)
        {
            continue;
        }
        const int slotA = s.SlotOf(a);
        const int slotB = s.SlotOf(b);
        if (slotA < 0 || slotB < 0)
        {
            continue;
        }
        // Manifolds keep stale points for a while, and near misses within Bullet's margin: only points that
        // still overlap count as touching.
        for (int p = 0; p < points; ++p)
        {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            if (point.getDistance() < 0.0f)
            {
                out.push_back({{slotA, point.m_index0}, {slotB, point.m_index1}});
            }
        }
    }
}

void BulletScene::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers,
                                std::vector<ShapeHit>& out) const
{
    struct SphereQuery : btCollisionWorld::ContactResultCallback
    {
        const Impl* Scene = nullptr;
        const btCollisionObject* Probe = nullptr;
        uint32_t LayerMask = 0;
        bool IncludeTriggers = true;
        std::vector<ShapeHit>* Out = nullptr;

        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const int group = proxy->m_collisionFilterGroup;
            if ((group & GROUP_EMPTY) || ((group & GROUP_TRIGGER) && !IncludeTriggers))
            {
                return false;
            }
            return ((LayerMask >> (group & GROUP_LAYER)) & 1u) != 0;
        }

        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                                 const btCollisionObjectWrapper* b, int, int indexB) override
        {
            // Bullet also reports near misses within its contact margin.
            if (point.getDistance() <= 0.0f)
            {
                const bool probeIsA = a->getCollisionObject() == Probe;
                const int slot = Scene->SlotOf(*(probeIsA ? b : a)->getCollisionObject());
                if (slot >= 0)
                {
                    Out->push_back({slot, probeIsA ? indexB : indexA});
                }
            }
            return 0;
        }
    };

    btSphereShape sphere(std::max(radius, 0.0f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));
    SphereQuery query;
    query.Scene = _impl.get();
    query.Probe = &probe;
    query.LayerMask = layerMask;
    query.IncludeTriggers = includeTriggers;
    query.Out = &out;
    _impl->World.contactTest(&probe, query);
}

} // namespace Engine
