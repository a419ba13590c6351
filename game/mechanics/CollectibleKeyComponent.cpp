/*
 * Credits one key to the game on first contact and removes the pickup, even when there is no game
 * to credit. The flag is set first, so a further contact adds no second key.
 */
#include "game/mechanics/CollectibleKeyComponent.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Runtime.h"

#include "game/core/GameManager.h"
#include "game/mechanics/CollectibleController.h"

namespace Brindlemoss::Casual::Ball
{

void CollectibleKeyComponent::OnTriggerEnter(Engine::Collider& other)
{
    if (_alreadyUsed || !TagContainsPlayer(other.GetGameObject()))
    {
        return;
    }
    _alreadyUsed = true;
    if (SDK::GameManager* game = SDK::GameManager::Instance())
    {
        game->IncreaseKeys();
    }
    GetRuntime().Destroy(&GetGameObject());
}

} // namespace Brindlemoss::Casual::Ball
