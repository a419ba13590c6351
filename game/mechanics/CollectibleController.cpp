/*
 * Handles the ball touching cubes and coins, and supplies the tag tests and speed multiplier other
 * track pieces share. A cube switches itself off as an independent object before the player
 * attaches it; a coin is credited once and hidden.
 */
#include "game/mechanics/CollectibleController.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"

#include "game/core/GameManager.h"
#include "game/mechanics/PlayerController.h"

#include <algorithm>
#include <cctype>

namespace Brindlemoss::Casual::Ball
{

namespace
{

std::string LowerTag(const Engine::GameObject& object)
{
    std::string tag = object.Tag();
    // The unsigned char parameter matters: passing a negative char to tolower is undefined
    // behaviour.
    std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
    return tag;
}

} // namespace

bool IsPlayerTag(const Engine::GameObject& object)
{
    return LowerTag(object) == "player";
}

// A tag such as "PlayerBody" passes here but fails IsPlayerTag.
bool TagContainsPlayer(const Engine::GameObject& object)
{
    return LowerTag(object).find("player") != std::string::npos;
}

float TrackSpeedMultiplier()
{
    const SDK::GameManager* game = SDK::GameManager::Instance();
    return game ? game->GetSpeedMultiplier() : 1.0f;
}

void CollectibleController::Reflect(Engine::TypeBuilder<CollectibleController>& t)
{
    t.Field("animator", &CollectibleController::animator);
}

void CollectibleController::Start()
{
    if (!animator)
    {
        animator = GetGameObject().GetComponent<Engine::Animator>();
    }
    if (Engine::Animator* a = animator.Get())
    {
        // Scales the authored speed instead of replacing it: 1.2 at multiplier 1.5 becomes 1.8.
        a->SetSpeed(a->Speed() * TrackSpeedMultiplier());
    }
}

void CollectibleController::OnTriggerEnter(Engine::Collider& other)
{
    if (!IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    if (Engine::Animator* a = animator.Get())
    {
        a->SetEnabled(false);
    }
    if (auto* collider = GetGameObject().GetComponent<Engine::Collider>())
    {
        // With its collider off, a cube already collected cannot trigger again and be attached
        // twice.
        collider->SetEnabled(false);
    }
    SDK::GameManager* game = SDK::GameManager::Instance();
    if (PlayerController* player = game ? game->CurrentPlayerController.Get() : nullptr)
    {
        player->AttachCollectible(&GetGameObject());
    }
}

void CollectibleItemTrigger::Reflect(Engine::TypeBuilder<CollectibleItemTrigger>& t)
{
    t.Field("isBigItem", &CollectibleItemTrigger::isBigItem);
}

void CollectibleItemTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (!other.GetGameObject().CompareTag("Player") || WasUsed)
    {
        return;
    }
    WasUsed = true;
    if (SDK::GameManager* game = SDK::GameManager::Instance())
    {
        game->IncreaseCoins(isBigItem);
    }
    if (Engine::GameObject* coin = GetGameObject().Parent())
    {
        // The coin is hidden, not destroyed, so a sky ring can still read WasUsed from it
        // afterwards.
        coin->SetActive(false);
    }
}

} // namespace Brindlemoss::Casual::Ball
