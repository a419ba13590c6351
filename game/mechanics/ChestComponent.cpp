/*
 * Animates the chest's fill as a change of scale and runs its opening and payout. Awake records
 * the body's resting scale, Initialize starts the fill, Update advances it and DrawFill turns the
 * weight into a size. OpenChest ends the fill, shows the burst and leaves the coins to a delayed
 * coroutine.
 */
#include "game/mechanics/ChestComponent.h"

#include "engine/animation/Animator.h"
#include "engine/scene/Time.h"

#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/core/GameManager.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/VibrationController.h"
#include "game/mechanics/CollectibleController.h"

#include <algorithm>

namespace Brindlemoss::Casual::Ball
{

void ChestComponent::Reflect(Engine::TypeBuilder<ChestComponent>& t)
{
    t.Field("particles", &ChestComponent::particles)
        .Field("chestCapAnimator", &ChestComponent::chestCapAnimator)
        .Field("chest", &ChestComponent::chest)
        .Field("chestCap", &ChestComponent::chestCap)
        .Field("minBlendshapeValue", &ChestComponent::minBlendshapeValue)
        .Field("maxBlendshapeValue", &ChestComponent::maxBlendshapeValue);
}

void ChestComponent::Awake()
{
    // Scene fields are set before Awake: the chest waits empty for the ball's cubes.
    _fillWeight = minBlendshapeValue;
    if (Engine::GameObject* body = chest.Get())
    {
        // DrawFill multiplies this resting scale, not the current one, so repeated draws do not
        // compound the swelling.
        _bodyScale = body->GetTransform().LocalScale();
    }
    DrawFill();
}

void ChestComponent::Initialize(int capacity)
{
    Capacity = capacity;
    opened = false;
    // The ball brings its cubes in: the chest fills up from empty while it is carried in.
    _fillWeight = minBlendshapeValue;
    _filling = true;
    DrawFill();
}

void ChestComponent::Update()
{
    if (!_filling)
    {
        return;
    }
    // The whole range takes FILL_SECONDS at multiplier 1. With a range of 0 to 100 and multiplier
    // 1.5, the rate is 150 a second and the chest is full after about 0.67 s.
    const float rate = (maxBlendshapeValue - minBlendshapeValue) / FILL_SECONDS * TrackSpeedMultiplier();
    _fillWeight = std::min(maxBlendshapeValue, _fillWeight + rate * Engine::Time::DeltaTime());
    // The weight is capped at the maximum above, so the comparison turns false on the frame that
    // reaches it and Update goes idle.
    _filling = _fillWeight < maxBlendshapeValue;
    DrawFill();
}

void ChestComponent::DrawFill()
{
    Engine::GameObject* body = chest.Get();
    const float range = maxBlendshapeValue - minBlendshapeValue;
    // An empty or inverted range would make the division below meaningless, so the body keeps its
    // present scale.
    if (!body || range <= 0.0f)
    {
        return;
    }
    // A weight of 50 in a range of 0 to 100 gives 0.5, which makes the body 1.07 times as wide and
    // 1.11 times as tall as at rest.
    const float full = std::clamp((_fillWeight - minBlendshapeValue) / range, 0.0f, 1.0f);
    body->GetTransform().SetLocalScale(_bodyScale * Engine::Vec3(1.0f + FULL_SWELL_WIDTH * full,
                                                                 1.0f + FULL_SWELL_HEIGHT * full,
                                                                 1.0f + FULL_SWELL_WIDTH * full));
}

void ChestComponent::OpenChest()
{
    opened = true;
    if (auto* mechanics = SDK::AdditionalGameMechanicsManager::Instance())
    {
        mechanics->ShakeFinishExplosion();
    }
    if (auto* particleController = SDK::ParticleController::Instance())
    {
        particleController->PlayWinChest();
    }
    _fillWeight = minBlendshapeValue;
    // Stops Update from filling the chest again after it has been emptied.
    _filling = false;
    DrawFill();
    if (Engine::Animator* lid = chestCapAnimator.Get())
    {
        // The chest opens once, at the level's pace like every piece of the track.
        lid->SetSpeed(lid->Speed() * TrackSpeedMultiplier());
        lid->Play(OPEN_STATE);
    }
    if (Engine::GameObject* burst = particles.Get())
    {
        burst->SetActive(true);
    }
    StartCoroutine(OpenChestRoutine(REWARD_DELAY_SECONDS));
}

// The managers are looked up after the wait, so no pointer to them is held across it, and each
// part of the reward is skipped if its manager is absent.
Engine::Routine ChestComponent::OpenChestRoutine(float delay)
{
    co_await Engine::WaitSeconds{delay};
    if (SDK::GameManager* game = SDK::GameManager::Instance())
    {
        game->IncreaseCoinsAndSaveDelayed(game->GetChestReward(), game->GetFinishChestGuiTransform(), 1.0f,
                                          REWARD_COIN_STEP_SECONDS);
    }
    if (auto* particleController = SDK::ParticleController::Instance())
    {
        particleController->PlayWinEffect();
    }
    if (auto* vibration = SDK::VibrationController::Instance())
    {
        vibration->VibrateWinLose(true);
    }
}

} // namespace Brindlemoss::Casual::Ball
