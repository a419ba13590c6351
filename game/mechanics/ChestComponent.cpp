#include "game/mechanics/ChestComponent.h"

#include "engine/animation/Animator.h"

#include "game/core/AdditionalGameMechanicsManager.h"
#include "game/core/GameManager.h"
#include "game/feedback/ParticleController.h"
#include "game/feedback/VibrationController.h"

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
    // Scene fields are set before Awake: a closed chest shows full.
    _fillWeight = maxBlendshapeValue;
}

void ChestComponent::Initialize(int capacity)
{
    Capacity = capacity;
    opened = false;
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
    if (Engine::Animator* lid = chestCapAnimator.Get())
    {
        lid->Play(OPEN_STATE);
    }
    if (Engine::GameObject* burst = particles.Get())
    {
        burst->SetActive(true);
    }
    StartCoroutine(OpenChestRoutine(REWARD_DELAY_SECONDS));
}

Engine::Routine ChestComponent::OpenChestRoutine(float delay)
{
    co_await Engine::WaitSeconds{delay};
    if (SDK::GameManager* game = SDK::GameManager::Instance())
    {
        game->IncreaseCoinsAndSaveDelayed(game->ChestFinishReward, game->GetFinishChestGuiTransform(), 1.0f,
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
