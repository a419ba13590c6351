#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

namespace Brindlemoss::Casual::SDK
{

// Keeps the main camera at the offset from the ball that the scene placed it at, while a level is played.
class CameraController : public Engine::Component
{
    ENGINE_COMPONENT("CameraController")
public:
    Engine::Handle<Engine::GameObject> player;
    Engine::Vec3 offset{0.0f};
    Engine::Vec3 CameraDefaultPosition{0.0f};
    bool isInitialized = false;

    void InitializeCamera();
    void ResetCameraPosition();
    // Puts the camera at its offset from the ball once, without following: a level put in place starts with the
    // view centred on its ball, whatever side the last run ended on.
    void PlaceBehindPlayer();

protected:
    void LateUpdate() override;

private:
    Engine::GameObject* FindPlayer() const;
};

} // namespace Brindlemoss::Casual::SDK
