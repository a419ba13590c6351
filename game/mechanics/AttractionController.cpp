#include "game/mechanics/AttractionController.h"

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Runtime.h"
#include "game/core/GameManager.h"
#include "game/core/LevelController.h"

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
    if (Engine::SphereCollider* sphere = Sphere())
    {
        DefaultParentSphereRaduis = sphere->Radius();
    }
}

void AttractionController::AttachCollectible(Engine::GameObject* collectible)
{
    CollectiblesRbs.emplace_back(collectible);
    if (static_cast<int>(CollectiblesRbs.size()) > MaxCollectiblesCountOnSphere)
    {
        Engine::Handle<Engine::GameObject> oldest = CollectiblesRbs.front();
        CollectiblesRbs.pop_front();
        if (Engine::GameObject* o = oldest.Get())
        {
            o->SetActive(false);
            GetRuntime().Destroy(o);
        }
    }
    collectible->SetParent(&GetGameObject(), true);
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
    if (ScaleRadiusEveryCollectible > 0 && CurrentCollectible % ScaleRadiusEveryCollectible == 0)
    {
        if (Engine::SphereCollider* sphere = Sphere())
        {
            sphere->SetRadius(sphere->Radius() + RadiusScalingAppendix);
        }
    }
}

void AttractionController::RemoveAllCollectibles(bool explode, bool /*obstacle*/)
{
    if (!explode)
    {
        CollectiblesRbs.clear();
        Engine::GameObject& holder = GetGameObject();
        for (size_t i = 0; i < holder.ChildCount(); ++i)
        {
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
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
        rb->AddExplosionForce(ExplosionForce, centre, ExplosionRadius, ExplosionUpwardForce,
                              Engine::ForceMode::Impulse);
        GetRuntime().Destroy(cube, 3.0f);
    }
    CollectiblesRbs.clear();
}

void AttractionController::ResetRadiuses(bool clearQueue)
{
    Engine::SphereCollider* sphere = Sphere();
    CurrentCollectible = 0;
    if (clearQueue)
    {
        CollectiblesRbs.clear();
    }
    SizeDecreasing = false;
    if (sphere && DefaultParentSphereRaduis > 0.0f)
    {
        sphere->SetRadius(DefaultParentSphereRaduis);
    }
    RemoveTimer = 0.0f;
    PresetedCubes = 0;
}

void AttractionController::PresetCubesCount(int savedCubes)
{
    PresetedCubes = savedCubes;
    CurrentCollectible = savedCubes;
}

} // namespace Brindlemoss::Casual::Ball
