/*
 * Holds its object at a fixed offset from the ball, found by its "Player" tag. InitializeCamera
 * must run first: it measures the offset and records the default position, and until then
 * following and placing do nothing. Both look the ball up again once its handle is empty or marked
 * for destruction, keeping the measured offset.
 */
#include "game/core/CameraController.h"

#include "engine/scene/Runtime.h"
#include "game/core/GameManager.h"

namespace Brindlemoss::Casual::SDK
{

namespace
{

// Depth first, parent before children; an object marked for destruction is passed over, so a
// replacement with the same tag is found instead.
Engine::GameObject* FindTagged(const Engine::GameObject& object, std::string_view tag)
{
    if (object.ActiveInHierarchy() && !object.IsDestroyMarked() && object.CompareTag(tag))
    {
        return const_cast<Engine::GameObject*>(&object);
    }
    for (size_t i = 0; i < object.ChildCount(); ++i)
    {
        if (Engine::GameObject* found = FindTagged(object.Child(i), tag))
        {
            return found;
        }
    }
    return nullptr;
}

} // namespace

Engine::GameObject* CameraController::FindPlayer() const
{
    for (const auto& scene : GetRuntime().Scenes())
    {
        for (size_t i = 0; i < scene->RootCount(); ++i)
        {
            if (Engine::GameObject* found = FindTagged(scene->Root(i), "Player"))
            {
                return found;
            }
        }
    }
    return nullptr;
}

void CameraController::InitializeCamera()
{
    player = FindPlayer();
    const Engine::Vec3 camera = GetTransform().Position();
    // A camera at (0, 5, -8) and a ball at (0, 1, 0) give (0, 4, -8).
    offset = player ? camera - player->GetTransform().Position() : Engine::Vec3(0.0f);
    CameraDefaultPosition = camera;
    isInitialized = true;
}

void CameraController::ResetCameraPosition()
{
    // Zero doubles as "not recorded yet", so a default at the exact origin is not restored either.
    if (CameraDefaultPosition != Engine::Vec3(0.0f))
    {
        GetTransform().SetPosition(CameraDefaultPosition);
    }
}

// Unlike LateUpdate, this ignores GameOver, so it also works between runs.
void CameraController::PlaceBehindPlayer()
{
    if (!isInitialized)
    {
        return;
    }
    if (!player || player->IsDestroyMarked())
    {
        player = FindPlayer();
    }
    if (Engine::GameObject* ball = player.Get())
    {
        GetTransform().SetPosition(ball->GetTransform().Position() + offset);
    }
}

void CameraController::LateUpdate()
{
    const GameManager* game = GameManager::Instance();
    // Without a GameManager the camera still follows.
    if ((game && game->GameOver) || !isInitialized)
    {
        return;
    }
    // A skin change replaces the ball: the old one is renamed and goes at the end of the frame.
    if (!player || player->IsDestroyMarked())
    {
        player = FindPlayer();
    }
    if (Engine::GameObject* ball = player.Get())
    {
        GetTransform().SetPosition(ball->GetTransform().Position() + offset);
    }
}

} // namespace Brindlemoss::Casual::SDK
