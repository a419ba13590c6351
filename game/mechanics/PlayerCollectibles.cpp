// PlayerController: cubes sticking to the ball, coming off it, and the size pulse of the player root.
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Runtime.h"

#include "game/core/GameManager.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/VibrationController.h"
#include "game/mechanics/AttractionController.h"
#include "game/mechanics/DetachedCollectible.h"
#include "game/mechanics/PlayerController.h"

namespace Brindlemoss::Casual::Ball
{

using SDK::GameManager;

// The timer doubles as the record that the buzz is on: the first cube finds it run out and starts
// the vibration, later ones only push the end back, and Update stops it on expiry. A
// CubesVibrationFrequency of 0.1 sets the timer to 0.14 seconds.
void PlayerController::CubeBuzz()
{
    auto* vibration = SDK::VibrationController::Instance();
    if (VibrationDeactivateTimer <= 0.0f && vibration)
    {
        vibration->CubesVibration(true);
    }
    VibrationDeactivateTimer =
        (vibration ? vibration->CubesVibrationFrequency : 0.0f) + CUBES_VIBRO_DEACTIVATE_TIME_OFFSET;
}

void PlayerController::AttachCollectible(Engine::GameObject* go)
{
    AttractionController* holder = Attraction.Get();
    GameManager* game = GameManager::Instance();
    if (!go || !holder || !game)
    {
        return;
    }
    // 1. Every CubesForScalePlayerSize-th cube pulses the player root.
    const int every = game->CubesForScalePlayerSize;
    // CurrentCollectible does not include this cube yet, hence the + 1: with a setting of 10, a
    // count of 9 pulses. Testing every > 0 first avoids a modulo by zero.
    if (every > 0 && (holder->CurrentCollectible + 1) % every == 0)
    {
        if (game->DynamicallyScalePlayerSize)
        {
            ScalePlayerSize(game->ScalePlayerSizeModifier);
            if (auto* vibration = SDK::VibrationController::Instance())
            {
                vibration->VibrateGrow();
            }
            if (auto* particles = SDK::ParticleController::Instance())
            {
                particles->PlayPlayerGrow(false);
            }
        }
        else if (game->PlayEffectWithoutScale)
        {
            if (auto* particles = SDK::ParticleController::Instance())
            {
                particles->PlayPlayerGrow(false);
            }
        }
    }
    // 2. Once the root has been enlarged, new cubes take its scale.
    if (ScaleBoostActivated)
    {
        // Update raises ScaleBoostActivated once it sees the root above 1, and it stays up while
        // the root shrinks back; ResetPlayer lowers it.
        if (Engine::GameObject* root = Root())
        {
            go->GetTransform().SetLocalScale(root->GetTransform().LocalScale());
        }
    }
    // 3-4. The buzz, then the holder does the rest.
    CubeBuzz();
    holder->AttachCollectible(go);
}

void PlayerController::DetachCollectible(Engine::GameObject* go, bool reactivate)
{
    GameManager* game = GameManager::Instance();
    if (!go)
    {
        return;
    }
    go->SetParent(game ? game->CurrentLevelGO.Get() : nullptr, true);
    if (auto* collider = go->GetComponent<Engine::Collider>())
    {
        collider->SetIsTrigger(false);
        if (reactivate)
        {
            collider->SetEnabled(true);
            // Start makes this layer ignore the gambling ball's layer and the reward zones.
            go->SetLayer(SHED_CUBE_LAYER);
        }
    }
    // A cube that already has a body or the component keeps it, so detaching twice adds no
    // duplicates.
    if (!go->GetComponent<Engine::Rigidbody>())
    {
        go->AddComponent<Engine::Rigidbody>();
    }
    if (!go->GetComponent<DetachedCollectible>())
    {
        go->AddComponent<DetachedCollectible>();
    }
    CubeBuzz();
}

void PlayerController::RemoveAllCollectibles(bool explode, bool obstacle)
{
    if (AttractionController* holder = Attraction.Get())
    {
        holder->RemoveAllCollectibles(explode, obstacle);
    }
}

// Adds to each axis rather than multiplying: 0.3 takes a root at 1 to 1.3, and a second call
// before it shrinks gives 1.6. Update eases a scale above 1 back down but leaves one below 1
// alone.
void PlayerController::ScalePlayerSize(float ScaleFactor)
{
    if (Engine::GameObject* root = Root())
    {
        root->GetTransform().SetLocalScale(root->GetTransform().LocalScale() + Engine::Vec3(ScaleFactor));
    }
}

void PlayerController::ActivateScaleBoost(float targetScale)
{
    ScalePlayerSize(targetScale);
    if (auto* particles = SDK::ParticleController::Instance())
    {
        particles->PlayPlayerGrow(true);
    }
}

int PlayerController::GetCollectiblesCount() const
{
    const AttractionController* holder = Attraction.Get();
    return holder ? holder->CurrentCollectible : 0;
}

int PlayerController::GetRealCollectiblesCount() const
{
    const AttractionController* holder = Attraction.Get();
    // Leaves out preset cubes: 50 held with 20 preset counts as 30.
    return holder ? holder->CurrentCollectible - holder->PresetedCubes : 0;
}

} // namespace Brindlemoss::Casual::Ball
