#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

#include <memory>
#include <string>

namespace Engine
{
class Image;
class SceneLoadOperation;
} // namespace Engine

namespace Brindlemoss::Casual::SDK
{

// A loading screen: after Delay seconds it loads the scene NextSceneNameBase + "_182_easy" in the
// background, replacing the current scene when done, and fills ProgressBar with the load's progress. This
// one starts by itself when the component starts.
class SceneSwitcher : public Engine::Component
{
    ENGINE_COMPONENT("SceneSwitcher")
public:
    static constexpr const char* DEFAULT_SCENE_BASE = "main_scene";
    static constexpr const char* SCENE_SUFFIX = "_182_easy";

    Engine::Handle<Engine::Image> ProgressBar;
    float Delay = 1.5f;
    std::string NextSceneNameBase = DEFAULT_SCENE_BASE;
    std::shared_ptr<Engine::SceneLoadOperation> LoadingOperation;

    static void Reflect(Engine::TypeBuilder<SceneSwitcher>& t);

    Engine::Routine DelayedSceneSwitch();

protected:
    void Start() override;
    void Update() override;

    // Whether the switch begins when the component starts.
    virtual bool StartsByItself() const { return true; }
};

} // namespace Brindlemoss::Casual::SDK
