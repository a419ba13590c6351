#include "engine/physics/PhysicsWorld.h"

#include "engine/base/BlockPool.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletScene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CubeGap.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TriggerPairs.h"
#include "engine/platform/Log.h"
#include "engine/scene/ComponentCast.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <cassert>
#include <string>
#include <unordered_map>

// Contents:
//   1. actors: what a Bullet body stands for in the scene
//   2. the world's state (Impl)
//   3. building and rebuilding an object's actors
//   4. the step: transforms in, bodies out, triggers
//   5. the public interface and the components' interface

namespace Engine
{

namespace
{

// ---------------------------------------------------------------------------------------------------------
// 1. Actors

enum class ActorKind
{
    Static,          // one collider of an object without a Rigidbody: a kinematic Bullet body following it
    Body,            // a Rigidbody with its object's solid colliders, or with its triggers when it has only those
    AttachedTrigger, // a trigger of a Rigidbody that also has solid colliders: follows the object like a static
};

struct ColliderRef
{
    Handle<Collider> Target;
    uint64_t Serial = 0;
};

// The scene side of one Bullet body, in the slot BulletScene gave it.
// How far beyond any Rigidbody a moved static collider is in Bullet's world and gets its pose every step, world
// units: more than anything travels in one step. Nearer than this a collider may meet a body within the step.
constexpr float NEAR_MARGIN = 1.5f;
// A stale collider (out of Bullet's world) is looked at again after as many steps as it lies margins beyond the
// near region, every sixteenth step at most: nothing on a track comes a margin nearer in one step, so it is back in
// Bullet before it can touch anything. A new Rigidbody, or a query, looks at all of them at once. Most of a long
// track lies many margins away, and looking at it every fourth step was a sixth of the sync's work.
constexpr int STALE_RECHECK_STEPS = 16;

struct Actor
{
    // The collider a contact point belongs to (compound child index, or -1 for a single shape).
    const ColliderRef* ColliderAt(int index) const
    {
        if (Colliders.empty())
        {
            return nullptr;
        }
        return index >= 0 && static_cast<size_t>(index) < Colliders.size() ? &Colliders[static_cast<size_t>(index)]
                                                                           : &Colliders[0];
    }

    ActorKind Kind = ActorKind::Static;
    bool Dynamic = false;
    bool Awake = true;  // a dynamic body writes its pose while awake and once more when it falls asleep
    int StillSteps = 0; // steps since a non-dynamic body last moved
    int Layer = 0;
    uint64_t Version = 0; // the object's Transform::Version() when the body last took or gave its pose
    // What the step reads of most actors every time it looks at them, first.
    Vec3 Scale{1.0f};     // the object's lossy scale the shapes were built for
    float Bound = 0.0f;   // radius about the pose that holds every shape
    bool Stale = false;   // a static collider far from bodies, parked out of Bullet's world while its object moves on
    bool Centred = true;  // Offset is 0
    Vec3 SyncedPosition{0.0f}; // the pose Bullet last took
    // The cube of half size Bound about SyncedPosition, as CubeGap makes it: a parked collider is told far from
    // where Bullet has it by these alone.
    Vec3 SyncedLow{0.0f};
    Vec3 SyncedHigh{0.0f};
    Vec3 Offset{0.0f};    // scaled centre of a single shape that Bullet carries in the body's pose
    float OffsetReach = 0.0f; // more than Offset's length however it is turned, with room for rounding

    void SetOffset(Vec3 offset)
    {
        Offset = offset;
        Centred = offset == Vec3(0.0f);
        OffsetReach = glm::length(offset) * 1.001f + 1e-3f;
    }

    // Where Bullet now has the body, or the bound about it changed.
    void Synced(Vec3 position)
    {
        SyncedPosition = position;
        SyncedLow = position - Vec3(Bound);
        SyncedHigh = position + Vec3(Bound);
    }
    Handle<GameObject> Object;
    Handle<Rigidbody> Owner;
    bool Owned = false; // built for a Rigidbody: listed in OwnedSlots
    std::vector<ColliderRef> Colliders; // Bullet's shape i is Colliders[i]
};

// The actors of one scene object; rebuilt as a whole whenever something on the object changes.
struct ObjectRecord
{
    using ActorList = std::vector<int, PoolAllocator<int>>;

    explicit ObjectRecord(BlockPool& memory)
        : Actors(PoolAllocator<int>(memory))
    {}

    Handle<GameObject> Object;
    ActorList Actors;
    bool Dirty = false;
};

using RecordMap = std::unordered_map<uint64_t, ObjectRecord, std::hash<uint64_t>, std::equal_to<>,
                                     PoolAllocator<std::pair<const uint64_t, ObjectRecord>>>;

uint64_t ObjectKey(const GameObject& object)
{
    const HandleId id = object.GetHandleId();
    return (static_cast<uint64_t>(id.Index) << 32) | id.Generation;
}

ShapeDesc DescribeShape(const Collider& collider, Vec3 scale)
{
    const Vec3 s = glm::abs(scale);
    ShapeDesc desc;
    desc.Kind = collider.Shape();
    if (desc.Kind == ColliderShape::Sphere)
    {
        desc.Radius = static_cast<const SphereCollider&>(collider).Radius() * std::max({s.x, s.y, s.z});
    }
    else
    {
        desc.HalfExtents = glm::abs(static_cast<const BoxCollider&>(collider).Size()) * 0.5f * s;
    }
    desc.Offset = collider.Center() * scale;
    return desc;
}

using CubeGaps::CubeGap;
using CubeGaps::CubeGapOf;
using CubeGaps::CubeInside;
using CubeGaps::CubeOutside;
using CubeGaps::CubeOutsideOf;

BodyDynamics DynamicsOf(const Rigidbody& body)
{
    using C = RigidbodyConstraints;
    const C c = body.Constraints();
    auto factor = [c](C x, C y, C z) {
        return Vec3(HasAny(c, x) ? 0.0f : 1.0f, HasAny(c, y) ? 0.0f : 1.0f, HasAny(c, z) ? 0.0f : 1.0f);
    };
    BodyDynamics d;
    d.Mass = body.Mass();
    d.Drag = body.Drag();
    d.AngularDrag = body.AngularDrag();
    d.UseGravity = body.UseGravity();
    d.LinearFactor = factor(C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ);
    d.AngularFactor = factor(C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ);
    return d;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// 2. The world's state

struct PhysicsWorld::Impl
{
    std::vector<int> QuerySlots;
    // Scratch space of the sphere query, kept for a caller that asks every step.
    std::vector<ShapeHit> SphereHits;
    std::vector<std::pair<uint64_t, Collider*>> SphereFound;
    explicit Impl(float fixedDeltaTime)
        : Bullet(fixedDeltaTime)
    {
        // Scratch space of the step, sized for a busy level up front.
        Touching.reserve(TriggerPairs::RESERVED_PAIRS);
        Shapes.reserve(16);
        BuildColliders.reserve(16);
        // Actors ready for the colliders a level switches on as its pieces come into view.
        SpareActors.reserve(SPARE_ACTORS);
        for (size_t i = 0; i < SPARE_ACTORS; ++i)
        {
            SpareActors.push_back(std::make_unique<Actor>());
            SpareActors.back()->Colliders.reserve(2);
        }
        DirtyObjects.reserve(256);
        FlushKeys.reserve(256);
        Objects.reserve(4096);
        Leaving.reserve(64);
        QuerySlots.reserve(256);
        SphereHits.reserve(256);
        SphereFound.reserve(256);
    }

    bool Pending() const { return FilterChanged || !DirtyObjects.empty(); }

    void MarkDirty(GameObject& object);
    void Flush();
    void Rebuild(uint64_t key);
    void ReleaseActor(int slot);
    void BuildActors(GameObject& object, ObjectRecord::ActorList& out);
    int CreateActor(ActorKind kind, GameObject& object, Rigidbody* owner, std::span<Collider* const> colliders);
    // An object that only changed its scale keeps its bodies, with the shapes resized; false when it needs a
    // rebuild (a collider went or changed meanwhile).
    bool Resize(int slot, Actor& actor, Vec3 scale);

    // Gives Bullet the poses of moved objects. A static collider that is and was far from every body (the
    // region of interest, widened by `alsoCover` for a query) is left where Bullet has it until it comes near.
    void SyncTransforms(bool refreshBounds, const Vec3* coverMin = nullptr, const Vec3* coverMax = nullptr);
    void WriteBack();
    void CollectTriggerPairs();

    Actor& ActorAt(int slot) { return *Actors[static_cast<size_t>(slot)]; }

    const ColliderRef* ColliderOf(const ShapeHit& hit) const;
    // The body of a Rigidbody, after queued changes, or -1.
    int BodySlot(const Rigidbody& body);

    BulletScene Bullet;
    bool Stepping = false;
    bool FilterChanged = false;
    bool RecheckStale = false; // a Rigidbody came: every stale collider is looked at in the next sync
    uint64_t NextSerial = 0;
    std::vector<std::unique_ptr<Actor>> Actors; // by BulletScene slot; null where free
    // A slot that holds an actor, with what every step asks of it, so that the many slots with nothing to do are
    // passed over without reaching into their actors (nor into a table beside them).
    struct SlotSummary
    {
        // The first of the syncs that may pass parked colliders over (SkipPasses) in which a stale collider is looked
        // at again: those before it leave it alone (0 for every other slot). A count to compare, not one to bring
        // down in every sync.
        int64_t StaleDue = 0;
        int Slot = -1;
        // Steps after those in which only where Bullet has it is looked at, from its actor: the collider itself is
        // far enough for them, and Bullet's pose needs no more than the region to be told near.
        int WatchSteps = 0;

        friend bool operator<(const SlotSummary& a, int slot) { return a.Slot < slot; }
    };
    // The slots that hold an actor, ascending: what the step and the queries walk, one after another. A level leaves
    // many slots free behind it, more than half of Actors in a long run.
    std::vector<SlotSummary> LiveSlots;
    int64_t SkipPasses = 0; // the syncs so far that could pass parked colliders over (no Rigidbody new, no query box)
    std::vector<int> DynamicSlots; // those of them whose actors are Dynamic, ascending: what writes poses back
    std::vector<int> OwnedSlots;                // the slots of actors that belong to a Rigidbody, in no order
    // Pieces switch their colliders on as they come into view and off again: their records come and go from a
    // pool that keeps the room of the ones gone.
    BlockPool RecordMemory;
    RecordMap Objects{0, RecordMap::hasher(), RecordMap::key_equal(), RecordMap::allocator_type(RecordMemory)};
    std::vector<uint64_t> DirtyObjects;
    TriggerPairs Triggers;

    // Scratch space kept between steps.
    std::vector<uint64_t> FlushKeys;
    std::vector<int> Leaving;
    std::vector<std::pair<ShapeHit, ShapeHit>> Touching;
    std::vector<ShapeDesc> Shapes;
    std::vector<Collider*> BuildColliders;
    std::vector<std::unique_ptr<Actor>> SpareActors;
    static constexpr size_t SPARE_ACTORS = 256;
};

// ---------------------------------------------------------------------------------------------------------
// 3. Building and rebuilding

void PhysicsWorld::Impl::MarkDirty(GameObject& object)
{
    const uint64_t key = ObjectKey(object);
    auto [it, inserted] = Objects.try_emplace(key, RecordMemory);
    if (inserted)
    {
        it->second.Object = Handle<GameObject>(&object);
    }
    if (!it->second.Dirty)
    {
        it->second.Dirty = true;
        DirtyObjects.push_back(key);
    }
}

void PhysicsWorld::Impl::Flush()
{
    assert(!Stepping && "physics changes wait until the Bullet step is over");
    // Rebuilding runs no game code, so this settles at once; objects go in the order they changed.
    while (!DirtyObjects.empty())
    {
        FlushKeys.swap(DirtyObjects);
        // Bullet does not wake what rests on a body that goes away: a ball asleep on a floor switched off would
        // hang in the air.
        Leaving.clear();
        for (const uint64_t key : FlushKeys)
        {
            if (auto it = Objects.find(key); it != Objects.end())
            {
                Leaving.insert(Leaving.end(), it->second.Actors.begin(), it->second.Actors.end());
            }
        }
        if (!Leaving.empty())
        {
            Bullet.WakeTouching(Leaving);
        }
        for (const uint64_t key : FlushKeys)
        {
            Rebuild(key);
        }
        FlushKeys.clear();
    }
    if (FilterChanged)
    {
        FilterChanged = false;
        Bullet.Refilter();
        for (auto& actor : Actors)
        {
            if (actor)
            {
                actor->StillSteps = 0; // awake for a step, to meet sleeping neighbours it may now touch
            }
        }
    }
}

void PhysicsWorld::Impl::Rebuild(uint64_t key)
{
    auto it = Objects.find(key);
    if (it == Objects.end())
    {
        return;
    }
    ObjectRecord& record = it->second;
    record.Dirty = false;
    for (const int slot : record.Actors)
    {
        ReleaseActor(slot);
    }
    record.Actors.clear();
    if (GameObject* object = record.Object.Get())
    {
        BuildActors(*object, record.Actors);
    }
    if (record.Actors.empty())
    {
        Objects.erase(it);
    }
}

void PhysicsWorld::Impl::ReleaseActor(int slot)
{
    Actor& actor = ActorAt(slot);
    if (actor.Kind == ActorKind::Body)
    {
        if (Rigidbody* owner = actor.Owner.Get())
        {
            // A body rebuilt (resized, retyped, collider added) keeps moving as it did.
            if (actor.Dynamic)
            {
                owner->_velocity = Bullet.Velocity(slot, false);
                owner->_angularVelocity = Bullet.Velocity(slot, true);
            }
            if (owner->_actor == slot)
            {
                owner->_actor = -1;
            }
        }
    }
    if (actor.Owned)
    {
        std::erase(OwnedSlots, slot);
    }
    Bullet.DestroyBody(slot);
    LiveSlots.erase(std::lower_bound(LiveSlots.begin(), LiveSlots.end(), slot));
    if (actor.Dynamic)
    {
        DynamicSlots.erase(std::lower_bound(DynamicSlots.begin(), DynamicSlots.end(), slot));
    }
    std::unique_ptr<Actor> spare = std::move(Actors[static_cast<size_t>(slot)]);
    std::vector<ColliderRef> colliders = std::move(spare->Colliders);
    colliders.clear();
    *spare = Actor{};
    spare->Colliders = std::move(colliders);
    SpareActors.push_back(std::move(spare));
}

void PhysicsWorld::Impl::BuildActors(GameObject& object, ObjectRecord::ActorList& out)
{
    // Solid colliders first, then triggers, each in the object's order: kept between rebuilds.
    std::vector<Collider*>& colliders = BuildColliders;
    colliders.clear();
    Rigidbody* owner = nullptr;
    size_t solidCount = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (size_t i = 0; i < object.ComponentCount(); ++i)
        {
            Component& component = object.ComponentAt(i);
            if (auto* collider = ComponentCast<Collider>(&component))
            {
                if (collider->_serial != 0 && collider->IsTrigger() == (pass == 1))
                {
                    colliders.push_back(collider);
                }
            }
            else if (auto* body = ComponentCast<Rigidbody>(&component); body && body->_registered && !owner)
            {
                owner = body;
            }
        }
        if (pass == 0)
        {
            solidCount = colliders.size();
        }
    }
    const std::span<Collider* const> all(colliders);
    if (!owner)
    {
        // The object's own order, as each static collider is a body of its own.
        colliders.clear();
        for (size_t i = 0; i < object.ComponentCount(); ++i)
        {
            if (auto* collider = ComponentCast<Collider>(&object.ComponentAt(i)); collider && collider->_serial != 0)
            {
                colliders.push_back(collider);
            }
        }
        for (size_t i = 0; i < colliders.size(); ++i)
        {
            out.push_back(CreateActor(ActorKind::Static, object, nullptr, std::span(colliders).subspan(i, 1)));
        }
        return;
    }
    // Bullet's no-response flag belongs to a whole body, so triggers beside solid colliders get bodies of their own.
    const auto solid = all.first(solidCount);
    const auto triggers = all.subspan(solidCount);
    if (solid.empty())
    {
        out.push_back(CreateActor(ActorKind::Body, object, owner, triggers));
        return;
    }
    out.push_back(CreateActor(ActorKind::Body, object, owner, solid));
    for (size_t i = 0; i < triggers.size(); ++i)
    {
        out.push_back(CreateActor(ActorKind::AttachedTrigger, object, owner, triggers.subspan(i, 1)));
    }
}

int PhysicsWorld::Impl::CreateActor(ActorKind kind, GameObject& object, Rigidbody* owner,
                                    std::span<Collider* const> colliders)
{
    // Actors of released bodies are used again, their collider lists with them: cubes that stick to the ball
    // rebuild their bodies without allocating.
    std::unique_ptr<Actor> actor;
    if (SpareActors.empty())
    {
        actor = std::make_unique<Actor>();
    }
    else
    {
        actor = std::move(SpareActors.back());
        SpareActors.pop_back();
    }
    actor->Kind = kind;
    actor->Dynamic = kind == ActorKind::Body && !owner->IsKinematic();
    actor->Object = Handle<GameObject>(&object);
    actor->Owner = Handle<Rigidbody>(owner);
    const Transform& transform = object.GetTransform();
    actor->Scale = transform.LossyScale();
    actor->Version = transform.Version();
    actor->Layer = object.Layer();

    // A body's shapes sit in the object's frame, so a dynamic body's pose is its object's. A lone static
    // shape carries its centre in the body's pose instead, which spares a compound.
    std::vector<ShapeDesc>& shapes = Shapes;
    shapes.clear();
    for (Collider* collider : colliders)
    {
        actor->Colliders.push_back({Handle<Collider>(collider), collider->_serial});
        shapes.push_back(DescribeShape(*collider, actor->Scale));
    }
    if (kind != ActorKind::Body && shapes.size() == 1)
    {
        actor->SetOffset(shapes[0].Offset);
        shapes[0].Offset = Vec3(0.0f);
    }
    BodyKind bodyKind;
    bodyKind.Dynamic = actor->Dynamic;
    bodyKind.Rigidbody = owner != nullptr;
    bodyKind.Trigger = !colliders.empty() && std::all_of(colliders.begin(), colliders.end(),
                                                         [](const Collider* c) { return c->IsTrigger(); });
    // Bullet keeps one material per body: a body takes its first collider's.
    const float friction = colliders.empty() ? 0.5f : colliders[0]->Friction();
    const float restitution = colliders.empty() ? 0.0f : colliders[0]->Bounciness();
    const Quat rotation = transform.Rotation();
    const Vec3 position = transform.Position() + rotation * actor->Offset;
    const int slot = Bullet.CreateBody(shapes, bodyKind, actor->Layer, friction, restitution, position, rotation);
    actor->Bound = Bullet.BoundingRadius(slot);
    if (owner)
    {
        RecheckStale = true;
        actor->Owned = true;
        OwnedSlots.push_back(slot);
    }
    actor->Synced(position);

    if (actor->Dynamic)
    {
        Bullet.SetDynamics(slot, DynamicsOf(*owner));
        Bullet.SetVelocity(slot, owner->_velocity, false);
        Bullet.SetVelocity(slot, owner->_angularVelocity, true);
    }
    if (kind == ActorKind::Body)
    {
        owner->_actor = slot;
    }
    if (Actors.size() <= static_cast<size_t>(slot))
    {
        Actors.resize(static_cast<size_t>(slot) + 1);
    }
    if (actor->Dynamic)
    {
        DynamicSlots.insert(std::lower_bound(DynamicSlots.begin(), DynamicSlots.end(), slot), slot);
    }
    Actors[static_cast<size_t>(slot)] = std::move(actor);
    LiveSlots.insert(std::lower_bound(LiveSlots.begin(), LiveSlots.end(), slot), SlotSummary{0, slot});
    return slot;
}

bool PhysicsWorld::Impl::Resize(int slot, Actor& actor, Vec3 scale)
{
    // A growing ball and the cubes on it change scale every frame; rebuilding their bodies each time would
    // allocate and throw away Bullet's contacts with them.
    Shapes.clear();
    for (const ColliderRef& ref : actor.Colliders)
    {
        const Collider* collider = ref.Target.Get();
        if (!collider || collider->_serial != ref.Serial)
        {
            return false;
        }
        Shapes.push_back(DescribeShape(*collider, scale));
    }
    Vec3 offset(0.0f);
    if (actor.Kind != ActorKind::Body && Shapes.size() == 1)
    {
        offset = Shapes[0].Offset;
        Shapes[0].Offset = Vec3(0.0f);
    }
    if (!Bullet.ResizeBody(slot, Shapes))
    {
        return false;
    }
    actor.Scale = scale;
    actor.SetOffset(offset);
    actor.Bound = Bullet.BoundingRadius(slot);
    actor.Synced(actor.SyncedPosition);
    return true;
}

const ColliderRef* PhysicsWorld::Impl::ColliderOf(const ShapeHit& hit) const
{
    const Actor* actor = Actors[static_cast<size_t>(hit.Slot)].get();
    return actor ? actor->ColliderAt(hit.Shape) : nullptr;
}

int PhysicsWorld::Impl::BodySlot(const Rigidbody& body)
{
    if (Pending())
    {
        Flush();
    }
    return body._actor;
}

// ---------------------------------------------------------------------------------------------------------
// 4. The step

void PhysicsWorld::Impl::SyncTransforms(bool refreshBounds, const Vec3* coverMin, const Vec3* coverMax)
{
    // The region where anything can touch a body this step: every Rigidbody's object, widened. Only a pair with
    // a Rigidbody on one side ever collides or reports, so a static collider outside it needs no pose yet.
    Vec3 regionMin(std::numeric_limits<float>::max());
    Vec3 regionMax(-std::numeric_limits<float>::max());
    bool haveRegion = false;
    for (const int slot : OwnedSlots)
    {
        const Actor* actor = Actors[static_cast<size_t>(slot)].get();
        if (!actor->Owner)
        {
            continue;
        }
        if (const GameObject* object = actor->Object.Get())
        {
            // Read without updating the transform: the step moves a dynamic body again before anyone looks.
            const Vec3 p = object->GetTransform().PositionUncached();
            regionMin = glm::min(regionMin, p - Vec3(actor->Bound));
            regionMax = glm::max(regionMax, p + Vec3(actor->Bound));
            haveRegion = true;
        }
    }
    regionMin -= Vec3(NEAR_MARGIN);
    regionMax += Vec3(NEAR_MARGIN);
    if (coverMin && coverMax)
    {
        const bool inside = haveRegion && glm::all(glm::greaterThanEqual(*coverMin, regionMin)) &&
                            glm::all(glm::lessThanEqual(*coverMax, regionMax));
        if (inside)
        {
            // Every collider that can be in a box inside the region already follows its object.
            coverMin = nullptr;
            coverMax = nullptr;
        }
        else
        {
            regionMin = haveRegion ? glm::min(regionMin, *coverMin) : *coverMin;
            regionMax = haveRegion ? glm::max(regionMax, *coverMax) : *coverMax;
            haveRegion = true;
        }
    }
    // How far a collider lies outside the region is the smaller of how far it is where it stands and where Bullet
    // last had it: above 0 when both are outside.
    // Steps a collider that far outside may go unexamined.
    auto skipFor = [](float gap) {
        return static_cast<int>(std::min(gap / NEAR_MARGIN, static_cast<float>(STALE_RECHECK_STEPS - 1)));
    };

    // A parked collider is not looked at for as many steps as the nearer of it and Bullet's pose of it allows, and
    // then for as many as it allows itself, Bullet's pose being looked at on its own.
    const bool maySkip = !RecheckStale && !coverMin;
    // This sync's number among those that may pass colliders over; in any other sync no collider is due later.
    const int64_t pass = maySkip ? ++SkipPasses : std::numeric_limits<int64_t>::max();
    auto park = [&skipFor, this](SlotSummary& summary, float standGap, float syncedGap) {
        const int skip = skipFor(std::min(standGap, syncedGap));
        summary.StaleDue = SkipPasses + skip + 1;
        summary.WatchSteps = std::max(skipFor(standGap) - skip, 0);
    };

    for (SlotSummary& summary : LiveSlots)
    {
        if (summary.StaleDue > pass)
        {
            // Not even its actor is looked at: most of a long track is here, far from every body.
            continue;
        }
        const int slot = summary.Slot;
        Actor* actor = Actors[static_cast<size_t>(slot)].get();
        if (summary.WatchSteps > 0 && maySkip)
        {
            // A collider the ball has left behind: Bullet has it just beyond the region while it moves ever farther
            // away. Looked at in full once the region reaches where Bullet has it, as when it is looked at each step.
            if (haveRegion && CubeOutsideOf(actor->SyncedLow, actor->SyncedHigh, regionMin, regionMax))
            {
                --summary.WatchSteps;
                continue;
            }
            summary.WatchSteps = 0;
        }
        GameObject* object = actor->Object.Get();
        if (!object)
        {
            continue; // its components have left; the next flush removes it
        }
        if (object->Layer() != actor->Layer)
        {
            actor->Layer = object->Layer();
            actor->StillSteps = 0;
            Bullet.SetLayer(slot, actor->Layer);
        }
        const Transform& transform = object->GetTransform();
        const uint64_t version = transform.Version();
        if (version == actor->Version)
        {
            // Bullet keeps a still kinematic body awake for 2 s, waking whatever rests on it all along. One step
            // awake is enough: it meets sleeping neighbours once, and Bullet sets its velocity back to 0.
            if (!actor->Dynamic && ++actor->StillSteps >= 2)
            {
                Bullet.Sleep(slot);
            }
            continue;
        }
        if (actor->Stale && haveRegion && actor->Centred)
        {
            // Still far, as most parked colliders are when looked at again: told from a position read without
            // bringing the transform up to date (nothing else may need it), with the same outcome as below. Where
            // Bullet has it is looked at first: when that is near, so is the collider, and the look below decides.
            const float syncedGap = CubeGapOf(actor->SyncedLow, actor->SyncedHigh, regionMin, regionMax);
            if (syncedGap > 0.0f)
            {
                Vec3 at;
                Vec3 atScale;
                transform.PositionAndScaleUncached(at, atScale);
                const float standGap = CubeGap(at, actor->Bound, regionMin, regionMax);
                const float gap = std::min(standGap, syncedGap);
                if (gap > 0.0f && atScale == actor->Scale)
                {
                    park(summary, standGap, syncedGap);
                    continue;
                }
            }
        }
        // Bullet takes no more of the placement than this; most of what moves here moves again before anything
        // else looks at it.
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        transform.PlacementUncached(position, rotation, scale);
        if (scale != actor->Scale && !Resize(slot, *actor, scale))
        {
            actor->Version = version;
            actor->StillSteps = 0;
            MarkDirty(*object); // rebuilt with the new sizes below
            continue;
        }
        if (!actor->Centred)
        {
            position += rotation * actor->Offset;
        }
        // Most of what moves here is near: told so by the first axis that says it, before any gap is measured.
        if (actor->Kind == ActorKind::Static && haveRegion && CubeOutside(position, actor->Bound, regionMin, regionMax) &&
            CubeOutsideOf(actor->SyncedLow, actor->SyncedHigh, regionMin, regionMax))
        {
            const float standGap = CubeGap(position, actor->Bound, regionMin, regionMax);
            const float syncedGap = CubeGapOf(actor->SyncedLow, actor->SyncedHigh, regionMin, regionMax);
            // Far from every body, before and after: nothing can touch it, so Bullet need not follow it yet, nor
            // keep it in its broadphase. The version stays old, so it is looked at again, the sooner the nearer.
            if (!actor->Stale)
            {
                actor->Stale = true;
                Bullet.Sleep(slot);
                Bullet.Park(slot);
            }
            park(summary, standGap, syncedGap);
            continue;
        }
        actor->Version = version;
        actor->StillSteps = 0;
        if (actor->Stale)
        {
            // Coming near again: placed without the velocity a jump from its old pose would give it.
            actor->Stale = false;
            summary.StaleDue = 0;
            summary.WatchSteps = 0;
            Bullet.TeleportBody(slot, position, rotation, refreshBounds);
        }
        else
        {
            Bullet.MoveBody(slot, position, rotation, refreshBounds);
        }
        actor->Synced(position);
        actor->Awake = true;
    }
    RecheckStale = false;
    if (Pending())
    {
        Flush();
    }
}

void PhysicsWorld::Impl::WriteBack()
{
    for (const int slot : DynamicSlots)
    {
        Actor* actor = Actors[static_cast<size_t>(slot)].get();
        const bool awake = Bullet.IsAwake(slot);
        if (!awake && !actor->Awake)
        {
            continue;
        }
        actor->Awake = awake;
        if (GameObject* object = actor->Object.Get())
        {
            Vec3 position;
            Quat rotation;
            Bullet.GetPose(slot, position, rotation);
            Transform& transform = object->GetTransform();
            transform.SetPositionAndRotation(position, rotation);
            actor->Version = transform.Version();
        }
    }
}

void PhysicsWorld::Impl::CollectTriggerPairs()
{
    Triggers.BeginStep();
    Touching.clear();
    Bullet.TouchingTriggerPairs(Touching);
    for (const auto& [hitA, hitB] : Touching)
    {
        const ColliderRef* a = ColliderOf(hitA);
        const ColliderRef* b = ColliderOf(hitB);
        if (a && b)
        {
            Triggers.Add(a->Serial, a->Target, b->Serial, b->Target);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// 5. The public interface and the components' interface

PhysicsWorld::PhysicsWorld(Runtime& runtime)
    : _impl(std::make_unique<Impl>(runtime.Options().FixedDeltaTime))
{}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt)
{
    Impl& w = *_impl;
    w.Flush();
    w.SyncTransforms(false);
    w.Stepping = true;
    w.Bullet.Step(dt);
    w.Stepping = false;
    w.WriteBack();
    w.CollectTriggerPairs();
    w.Triggers.DispatchEntered();
}

void PhysicsWorld::SyncTransforms()
{
    _impl->Flush();
    _impl->SyncTransforms(true);
}

Vec3 PhysicsWorld::Gravity() const
{
    return _impl->Bullet.Gravity();
}

void PhysicsWorld::SetGravity(Vec3 metresPerSecondSquared)
{
    _impl->Bullet.SetGravity(metresPerSecondSquared);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore)
{
    assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "layers are 0..31");
    if (a < 0 || a >= 32 || b < 0 || b >= 32)
    {
        Log::Error("IgnoreLayerCollision: layers are 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    if (_impl->Bullet.LayersCollide(a, b) == ignore)
    {
        _impl->Bullet.SetLayersCollide(a, b, !ignore);
        _impl->FilterChanged = true;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const
{
    if (a < 0 || a >= 32 || b < 0 || b >= 32)
    {
        return false;
    }
    return !_impl->Bullet.LayersCollide(a, b);
}

std::vector<Collider*> PhysicsWorld::OverlapBounds(Vec3 min, Vec3 max, uint32_t layerMask, bool includeTriggers)
{
    std::vector<Collider*> result;
    OverlapBounds(min, max, result, layerMask, includeTriggers);
    return result;
}

void PhysicsWorld::OverlapBounds(Vec3 min, Vec3 max, std::vector<Collider*>& result, uint32_t layerMask,
                                 bool includeTriggers)
{
    // The box is tested against where each object stands now, not against Bullet's poses: a query moves nothing
    // in Bullet, so the next step meets the same bodies in the same state whether or not anyone looked.
    _impl->Flush();
    std::vector<int>& slots = _impl->QuerySlots;
    slots.clear();
    for (const Impl::SlotSummary& live : _impl->LiveSlots)
    {
        const int slot = live.Slot;
        const Actor* actor = _impl->Actors[static_cast<size_t>(slot)].get();
        const GameObject* object = actor->Object.Get();
        if (!object || ((layerMask >> object->Layer()) & 1u) == 0)
        {
            continue;
        }
        const Transform& transform = object->GetTransform();
        // Most bodies are nowhere near the box: their bounding spheres say so before Bullet's shapes are asked. A
        // centred one is placed for that without a full update of its transform, which most of them never need,
        // and turned only when it is near.
        // The shapes' bounds at any turn lie within the bounding radius, and the contact threshold within the 0.1
        // added to it: a cube wholly inside the box overlaps it however the body is turned, as most near ones do.
        // Settles a body by its bounding cube where that can: far (left out) or wholly inside (counted).
        auto settled = [&](Vec3 p) {
            if (CubeOutside(p, actor->Bound + 0.1f, min, max))
            {
                return true;
            }
            if (!CubeInside(p, actor->Bound + 0.1f, min, max))
            {
                return false;
            }
            if (_impl->Bullet.CountsInBounds(slot, includeTriggers))
            {
                slots.push_back(slot);
            }
            return true;
        };
        Vec3 position;
        Quat rotation;
        if (actor->Centred)
        {
            // Most far ones are behind the box or beyond its end: one coordinate tells them, as CubeOutside would.
            const float z = transform.PositionZUncached();
            const float reach = actor->Bound + 0.1f;
            if (z + reach < min.z || z - reach > max.z)
            {
                continue;
            }
            position = transform.PositionUncached();
            if (settled(position))
            {
                continue;
            }
            rotation = transform.RotationUncached();
        }
        else
        {
            // The shape's centre lies within OffsetReach of the object's position however it is turned: one
            // coordinate of that tells most far ones, with room for the sums' rounding at that distance.
            const float z = transform.PositionZUncached();
            const float reach = actor->Bound + 0.1f + actor->OffsetReach;
            const float slack = 1e-5f * (std::abs(z) + reach);
            if (z + reach + slack < min.z || z - reach - slack > max.z)
            {
                continue;
            }
            Vec3 scale;
            transform.PlacementUncached(position, rotation, scale);
            position += rotation * actor->Offset;
            if (settled(position))
            {
                continue;
            }
        }
        if (_impl->Bullet.BoundsOverlapAt(slot, position, rotation, min, max, includeTriggers))
        {
            slots.push_back(slot);
        }
    }
    result.clear();
    for (const int slot : slots)
    {
        for (const ColliderRef& ref : _impl->ActorAt(slot).Colliders)
        {
            if (Collider* collider = ref.Target.Get(); collider && collider->_serial == ref.Serial)
            {
                result.push_back(collider);
            }
        }
    }
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers)
{
    std::vector<Collider*> result;
    OverlapSphere(center, radius, result, layerMask, includeTriggers);
    return result;
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& result, uint32_t layerMask,
                                 bool includeTriggers)
{
    result.clear();
    // Everything the sphere may reach gets its true pose first.
    _impl->Flush();
    const Vec3 coverMin = center - Vec3(radius);
    const Vec3 coverMax = center + Vec3(radius);
    _impl->SyncTransforms(true, &coverMin, &coverMax);
    std::vector<ShapeHit>& hits = _impl->SphereHits;
    hits.clear();
    _impl->Bullet.OverlapSphere(center, radius, layerMask, includeTriggers, hits);
    std::vector<std::pair<uint64_t, Collider*>>& found = _impl->SphereFound;
    found.clear();
    for (const ShapeHit& hit : hits)
    {
        if (const ColliderRef* ref = _impl->ColliderOf(hit))
        {
            if (Collider* collider = ref->Target.Get(); collider && collider->_serial == ref->Serial)
            {
                found.emplace_back(ref->Serial, collider);
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    found.erase(
        std::unique(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
        found.end());
    result.reserve(found.size());
    for (const auto& entry : found)
    {
        result.push_back(entry.second);
    }
}

void PhysicsWorld::ColliderEnabled(Collider& collider)
{
    collider._serial = ++_impl->NextSerial;
    _impl->MarkDirty(collider.GetGameObject());
}

void PhysicsWorld::ColliderDisabled(Collider& collider)
{
    collider._serial = 0;
    _impl->MarkDirty(collider.GetGameObject());
}

void PhysicsWorld::ColliderChanged(Collider& collider)
{
    if (collider._serial != 0)
    {
        _impl->MarkDirty(collider.GetGameObject());
    }
}

void PhysicsWorld::RigidbodyEnabled(Rigidbody& body)
{
    body._registered = true;
    _impl->MarkDirty(body.GetGameObject());
}

void PhysicsWorld::RigidbodyDisabled(Rigidbody& body)
{
    body._registered = false;
    _impl->MarkDirty(body.GetGameObject());
}

void PhysicsWorld::RigidbodyRetyped(Rigidbody& body)
{
    if (body._registered)
    {
        _impl->MarkDirty(body.GetGameObject());
    }
}

void PhysicsWorld::RigidbodySettingsChanged(Rigidbody& body)
{
    // Values are kept on the component; a body built later starts with them, and one about to be rebuilt
    // takes them again.
    if (body._actor >= 0 && _impl->ActorAt(body._actor).Dynamic)
    {
        _impl->Bullet.SetDynamics(body._actor, DynamicsOf(body));
    }
}

Vec3 PhysicsWorld::BodyVelocity(const Rigidbody& body, bool angular)
{
    // Changes queued for other objects leave this body's velocity as it is: only its own wait for a flush. Shed
    // cubes read theirs one after another while others give up their bodies.
    Impl& w = *_impl;
    int slot = body._actor;
    if (w.Pending())
    {
        const auto record = w.Objects.find(ObjectKey(body.GetGameObject()));
        const bool own = slot < 0 || w.FilterChanged || (record != w.Objects.end() && record->second.Dirty);
        slot = own ? w.BodySlot(body) : slot;
    }
    if (slot >= 0)
    {
        return _impl->Bullet.Velocity(slot, angular);
    }
    return angular ? body._angularVelocity : body._velocity;
}

void PhysicsWorld::SetBodyVelocity(Rigidbody& body, Vec3 velocity, bool angular)
{
    (angular ? body._angularVelocity : body._velocity) = velocity;
    const int slot = _impl->BodySlot(body);
    if (slot >= 0 && _impl->ActorAt(slot).Dynamic)
    {
        _impl->Bullet.SetVelocity(slot, velocity, angular);
    }
}

void PhysicsWorld::AddBodyForce(Rigidbody& body, Vec3 force, ForceMode mode, bool torque)
{
    const int slot = _impl->BodySlot(body);
    if (slot >= 0 && _impl->ActorAt(slot).Dynamic && force != Vec3(0.0f))
    {
        _impl->Bullet.AddForce(slot, force, mode, torque);
    }
}

void PhysicsWorld::WakeBody(Rigidbody& body)
{
    const int slot = _impl->BodySlot(body);
    if (slot >= 0)
    {
        _impl->Bullet.Wake(slot);
    }
}

bool PhysicsWorld::IsBodySleeping(const Rigidbody& body)
{
    const int slot = _impl->BodySlot(body);
    return slot >= 0 && !_impl->Bullet.IsAwake(slot);
}

} // namespace Engine
