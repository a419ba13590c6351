#include "game/mechanics/DetachedCollectible.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/Runtime.h"

#include <cmath>

#include "game/core/CameraController.h"
#include "game/core/GameManager.h"

#include <vector>

namespace Brindlemoss::Casual::Ball
{

bool DetachedCollectible::OutOfView(Engine::Vec3 position) const
{
    const SDK::GameManager* game = SDK::GameManager::Instance();
    const SDK::CameraController* rig = game ? game->Camera.Get() : nullptr;
    const Engine::Camera* camera = rig ? rig->GetGameObject().GetComponentInChildren<Engine::Camera>() : nullptr;
    if (!camera)
    {
        return position.z < DEFAULT_CUTOFF_Z;
    }
    // In the camera's frame (looking along +Z): behind it, or below the bottom edge of its view.
    const Engine::Transform& view = camera->GetTransform();
    const Engine::Vec3 local = glm::inverse(view.Rotation()) * (position - view.Position());
    const float slope = std::tan(glm::radians(camera->FieldOfView * 0.5f));
    return local.z < camera->NearClip || local.y < -slope * local.z - VIEW_MARGIN;
}

void DetachedCollectible::Update()
{
    if (_released)
    {
        return;
    }
    const Engine::Vec3 position = GetTransform().Position();
    if (position.y >= BELOW_TRACK_Y && !OutOfView(position))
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
