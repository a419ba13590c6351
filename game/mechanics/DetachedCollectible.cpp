#include "game/mechanics/DetachedCollectible.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/Runtime.h"

#include "game/core/CameraController.h"
#include "game/core/GameManager.h"

#include <cmath>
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

bool DetachedCollectible::Settled(const Engine::Rigidbody* body)
{
    // The track runs along Z: a cube lying on it moves with it and no other way. One still flying or sliding
    // sideways may yet fall off, and would hang in the air where the camera can come to see it again.
    if (!body)
    {
        return true;
    }
    const Engine::Vec3 velocity = body->Velocity();
    return std::abs(velocity.x) < SETTLED_SPEED && std::abs(velocity.y) < SETTLED_SPEED;
}

void DetachedCollectible::Awake()
{
    if (GetRuntime().Options().Unseen)
    {
        Release();
    }
}

void DetachedCollectible::Update()
{
    if (_released)
    {
        return;
    }
    const Engine::Vec3 position = GetTransform().Position();
    Engine::GameObject& cube = GetGameObject();
    auto* body = cube.GetComponent<Engine::Rigidbody>();
    // A moment of stillness (a bounce's top, a body that has not stepped yet) is not lying still.
    _settledFrames = Settled(body) ? _settledFrames + 1 : 0;
    if (position.y >= BELOW_TRACK_Y && !(_settledFrames >= SETTLED_FRAMES && OutOfView(position)))
    {
        return;
    }
    Release();
}

void DetachedCollectible::Release()
{
    _released = true;
    Engine::Runtime& world = GetRuntime();
    Engine::GameObject& cube = GetGameObject();
    if (auto* body = cube.GetComponent<Engine::Rigidbody>())
    {
        world.Destroy(body);
    }
    static thread_local std::vector<Engine::Collider*> colliders;
    colliders.clear();
    cube.GetComponents(colliders);
    for (Engine::Collider* collider : colliders)
    {
        world.Destroy(collider);
    }
    SetEnabled(false);
}

} // namespace Brindlemoss::Casual::Ball
