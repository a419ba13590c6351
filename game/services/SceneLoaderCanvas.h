#pragma once

#include "game/core/SceneSwitcher.h"

namespace Brindlemoss::Services
{

// The services layer's loading screen (the resource "SceneLoaderCanvas"): the same switch as the
// framework's SceneSwitcher, but begun by the bootstrap once the services are up, not by itself.
class SceneLoaderCanvas : public Casual::SDK::SceneSwitcher
{
    ENGINE_COMPONENT("SceneLoaderCanvas")
public:
    static void Reflect(Engine::TypeBuilder<SceneLoaderCanvas>& t);

    void Initialize() { StartCoroutine(DelayedSceneSwitch()); }

protected:
    bool StartsByItself() const override { return false; }
};

} // namespace Brindlemoss::Services
