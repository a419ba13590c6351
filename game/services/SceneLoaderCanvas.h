#pragma once

#include "game/core/SceneSwitcher.h"

namespace Engine
{
class RectTransform;
}

namespace Brindlemoss::Services
{

// The services layer's loading screen (the resource "SceneLoaderCanvas"): the same switch as the
// framework's SceneSwitcher, but begun by the bootstrap once the services are up, not by itself. It is on the
// screen from the launch's first frame; until the load begins a glint sweeps along the empty bar, so a player
// waiting for the services sees the game alive.
class SceneLoaderCanvas : public Casual::SDK::SceneSwitcher
{
    ENGINE_COMPONENT("SceneLoaderCanvas")
public:
    static void Reflect(Engine::TypeBuilder<SceneLoaderCanvas>& t);

    // Sweeps across its parent (the bar) while nothing loads; hidden once the load fills the bar.
    Engine::Handle<Engine::RectTransform> Glint;
    // Seconds for one sweep of the glint.
    float GlintPeriod = 1.2f;

    void Initialize() { StartCoroutine(DelayedSceneSwitch()); }

    // Where the glint's centre is along the bar (0..1) at this many unscaled seconds since the screen came up.
    static float GlintAt(double seconds, float period);

protected:
    bool StartsByItself() const override { return false; }
    void Start() override;
    void Update() override;

private:
    double _shownAt = 0.0;
};

} // namespace Brindlemoss::Services
