/*
 * Keeps the clump of cubes stuck to the ball: it attaches them, widens the parent's sphere
 * collider as they add up, and later scatters, clears or sheds them. CollectiblesRbs holds
 * attached cubes in order of arrival, while CurrentCollectible is a running total that does not
 * drop when an old cube is removed. Start records the base radius that later resets and shrinking
 * return to. StartGambling only sets state; Update then does the shedding and shrinking frame by
 * frame.
 */
#include "game/mechanics/AttractionController.h"

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Random.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Time.h"

#include "game/core/GameManager.h"
#include "game/core/LevelController.h"
#include "game/mechanics/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Brindlemoss::Casual::Ball
{

using SDK::GameManager;

void AttractionController::Reflect(Engine::TypeBuilder<AttractionController>& t)
{
    t.Field("MaxCollectiblesCountOnSphere", &AttractionController::MaxCollectiblesCountOnSphere)
        .Field("ScaleRadiusEveryCollectible", &AttractionController::ScaleRadiusEveryCollectible)
        .Field("RadiusScalingAppendix", &AttractionController::RadiusScalingAppendix)
        .Field("ExplosionForce", &AttractionController::ExplosionForce)
        .Field("ExplosionRadius", &AttractionController::ExplosionRadius)
        .Field("ExplosionUpwardForce", &AttractionController::ExplosionUpwardForce)
        .Field("ParentSphere", &AttractionController::ParentSphere);
}

// Uses the collider set in the scene, or else looks on the parent object and keeps what it finds.
// The result can still be null, so callers check it.
Engine::SphereCollider* AttractionController::Sphere()
{
    if (!ParentSphere)
    {
        if (Engine::GameObject* parent = GetGameObject().Parent())
        {
            ParentSphere = parent->GetComponent<Engine::SphereCollider>();
        }
    }
    return ParentSphere.Get();
}

void AttractionController::Start()
{
    // Room for a full clump up front: a cube that sticks allocates nothing.
    const size_t room = static_cast<size_t>(std::clamp(MaxCollectiblesCountOnSphere + 1, 0, MAX_RESERVED_CUBES));
    // One place more than the limit, because AttachCollectible adds the new cube before it drops
    // the oldest: a limit of 100 briefly holds 101. The clamp keeps a negative or huge limit out
    // of the reservation.
    CollectiblesRbs.reserve(room);
    GetGameObject().ReserveChildren(room);
    if (Engine::SphereCollider* sphere = Sphere())
    {
        // Has to be read before any cube widens the sphere, or the widened size would become the
        // base.
        DefaultParentSphereRaduis = sphere->Radius();
    }
}

void AttractionController::AttachCollectible(Engine::GameObject* collectible)
{
    CollectiblesRbs.emplace_back(collectible);
    // Over the limit the cube at the front, the oldest, makes room. Its handle may already be
    // empty, in which case only the entry goes.
    if (static_cast<int>(CollectiblesRbs.size()) > MaxCollectiblesCountOnSphere)
    {
        Engine::Handle<Engine::GameObject> oldest = CollectiblesRbs.front();
        CollectiblesRbs.erase(CollectiblesRbs.begin());
        if (Engine::GameObject* o = oldest.Get())
        {
            o->SetActive(false);
            GetRuntime().Destroy(o);
        }
    }
    collectible->SetParent(&GetGameObject(), true);
    // Counts every cube attached since the last reset, including those dropped at the limit, so
    // the win check can go beyond the number of cubes still on the ball.
    CurrentCollectible += 1;
    GameManager* game = GameManager::Instance();
    if (game)
    {
        if (SDK::LevelController* level = game->CurrentLevelController.Get())
        {
            level->CheckWin(CurrentCollectible);
        }
        game->IncreaseScore(false);
    }
    // With a step of 10, the 10th and 20th cubes each add RadiusScalingAppendix. A step of 0 or
    // less turns growth off and also keeps the modulo from dividing by zero.
    if (ScaleRadiusEveryCollectible > 0 && CurrentCollectible % ScaleRadiusEveryCollectible == 0)
    {
        if (Engine::SphereCollider* sphere = Sphere())
        {
            sphere->SetRadius(sphere->Radius() + RadiusScalingAppendix);
        }
    }
}

// Either throws the listed cubes outward and destroys them after a delay, or destroys all the
// holder's children without effects. Both ways empty the list but leave CurrentCollectible and the
// radius alone; ResetRadiuses handles those.
void AttractionController::RemoveAllCollectibles(bool explode, bool /*obstacle*/)
{
    if (!explode)
    {
        CollectiblesRbs.clear();
        Engine::GameObject& holder = GetGameObject();
        for (size_t i = 0; i < holder.ChildCount(); ++i)
        {
            // Walking by index counts on Destroy leaving the child list unchanged during the loop.
            GetRuntime().Destroy(&holder.Child(i));
        }
        return;
    }
    const Engine::Vec3 centre = GetTransform().Position();
    for (const auto& handle : CollectiblesRbs)
    {
        Engine::GameObject* cube = handle.Get();
        if (!cube)
        {
            continue;
        }
        auto* rb = cube->GetComponent<Engine::Rigidbody>();
        if (!rb)
        {
            rb = cube->AddComponent<Engine::Rigidbody>();
        }
        // A kinematic body does not respond to forces, so this has to come before the explosion.
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
        rb->AddExplosionForce(ExplosionForce, centre, ExplosionRadius, ExplosionUpwardForce,
                              Engine::ForceMode::Impulse);
        GetRuntime().Destroy(cube, 3.0f);
    }
    CollectiblesRbs.clear();
}

// Returns the counters, timer and radius to their starting state. With clearQueue false the cubes
// stay listed although the total restarts at 0.
void AttractionController::ResetRadiuses(bool clearQueue)
{
    Engine::SphereCollider* sphere = Sphere();
    CurrentCollectible = 0;
    if (clearQueue)
    {
        CollectiblesRbs.clear();
    }
    SizeDecreasing = false;
    // Without a recorded positive base radius the sphere keeps its present size instead of
    // collapsing to zero.
    if (sphere && DefaultParentSphereRaduis > 0.0f)
    {
        sphere->SetRadius(DefaultParentSphereRaduis);
    }
    RemoveTimer = 0.0f;
    PresetedCubes = 0;
    // A run cut short by a new level must not go on shedding the next level's cubes.
    GamblingStarted = false;
}

// Continues the total from a saved count without creating cubes or widening the sphere: after 40,
// the next attached cube is number 41. Call it after ResetRadiuses, which would set both values
// back to 0.
void AttractionController::PresetCubesCount(int savedCubes)
{
    PresetedCubes = savedCubes;
    CurrentCollectible = savedCubes;
}

// Despite its name, frequency is used as the seconds between removals, so a larger value sheds
// more slowly. Shrinking starts at once, alongside the shedding.
void AttractionController::StartGambling(float frequency)
{
    CubesForRemoveCounter = frequency;
    SizeDecreasing = true;
    GamblingStarted = true;
}

// Makes up for frames longer than the interval: 0.1 s with an interval of 0.03 s gives 3.33, so 3
// cubes, while a shorter frame gives 1.
int AttractionController::CubesToShed(float frameSeconds, float intervalSeconds)
{
    if (frameSeconds <= intervalSeconds)
    {
        return 1;
    }
    // nearbyint follows the default rounding mode, round to nearest with halves to even.
    return static_cast<int>(std::nearbyint(frameSeconds / intervalSeconds));
}

void AttractionController::Update()
{
    const float dt = Engine::Time::DeltaTime();
    // Shedding comes first: the sphere shrinks from what the frame's removals left.
    if (GamblingStarted)
    {
        ShedCubes(dt);
    }
    if (SizeDecreasing)
    {
        ShrinkSphere(dt);
    }
}

void AttractionController::ShedCubes(float dt)
{
    RemoveTimer += dt;
    if (RemoveTimer < CubesForRemoveCounter)
    {
        return;
    }
    // Time beyond the interval is dropped: with 0.05 s and frames of 0.02 s, the third frame
    // reaches 0.06 s, removes one cube and starts again from 0.
    RemoveTimer = 0.0f;
    const int n = CubesToShed(dt, CubesForRemoveCounter);
    SDK::GameManager* game = GameManager::Instance();
    PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr;
    Engine::GameObject& holder = GetGameObject();
    // With 2 cubes left and 3 due, this branch ends the run. An empty holder ends here too, since
    // n is at least 1.
    if (static_cast<int>(holder.ChildCount()) < n)
    {
        // Too few for this removal: the rest drop at once and the run ends in this frame.
        std::vector<Engine::GameObject*> rest;
        // Collected first, because detaching a cube may change the child list being walked.
        for (size_t i = 0; i < holder.ChildCount(); ++i)
        {
            rest.push_back(&holder.Child(i));
        }
        if (player)
        {
            for (Engine::GameObject* cube : rest)
            {
                player->DetachCollectible(cube, true);
            }
        }
        // Cleared before the player is told, so a new run started from that call would not be
        // cancelled here.
        GamblingStarted = false;
        if (player)
        {
            player->GamblingFinished(false);
        }
        return;
    }
    if (!player)
    {
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        // The count is read afresh on each pass, so the random index fits what the previous
        // removal left.
        const int pick = Engine::Random::Range(0, static_cast<int>(holder.ChildCount()));
        player->DetachCollectible(&holder.Child(static_cast<size_t>(pick)), true);
    }
}

// Eases the radius towards its base value and stops once it is there or when no sphere is found.
void AttractionController::ShrinkSphere(float dt)
{
    Engine::SphereCollider* sphere = Sphere();
    if (!sphere)
    {
        SizeDecreasing = false;
        return;
    }
    const float r = sphere->Radius();
    const float d = DefaultParentSphereRaduis;
    if (r <= d)
    {
        SizeDecreasing = false;
        return;
    }
    // Covers a share of the remaining gap: from 2 towards 1 with dt 0.1 the share is 0.25, giving
    // 1.75. The cap at 1 keeps a long frame from overshooting.
    float next = r + (d - r) * std::min(1.0f, dt * 2.5f);
    // Easing alone would only creep closer, so the last 0.1 is closed in one step; the next frame
    // then finds r equal to d and ends the shrinking.
    if (next - d < 0.1f)
    {
        next = d;
    }
    sphere->SetRadius(next);
}

} // namespace Brindlemoss::Casual::Ball
