#include "game/mechanics/DetachedCollectible.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Runtime.h"

#include "game/core/CameraController.h"
#include "game/core/GameManager.h"

#include <vector>

namespace Brindlemoss::Casual::Ball
{

void DetachedCollectible::Update()
{
    if (_released)
    {
        return;
    }
    const SDK::GameManager* game = SDK::GameManager::Instance();
    const SDK::CameraController* camera = game ? game->Camera.Get() : nullptr;
    const float cutoffZ = camera ? camera->GetTransform().Position().z - BEHIND_CAMERA_MARGIN : DEFAULT_CUTOFF_Z;
    const Engine::Vec3 position = GetTransform().Position();
    if (position.z >= cutoffZ && position.y >= BELOW_TRACK_Y)
    {
        return;
    }
    _released = true;
    Engine::GameObject& cube = GetGameObject();
    Engine::Runtime& world = GetRuntime();
    if (auto* body = cube.GetComponent<Engine::Rigidbody>())
    {
        world.Destroy(body);
    }
    std::vector<Engine::Collider*> colliders;
    cube.GetComponents(colliders);
    for (Engine::Collider* collider : colliders)
    {
        world.Destroy(collider);
    }
    SetEnabled(false);
}

} // namespace Brindlemoss::Casual::Ball
