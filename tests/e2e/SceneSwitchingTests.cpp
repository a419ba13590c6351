/*
 * Checks when two loading screens start their scene load and which scene they ask for. Both are
 * built by the same template helper on a bare object with a partly filled bar, then driven by
 * stepping the harness. SceneSwitcher begins by itself after a delay, while SceneLoaderCanvas
 * stays idle until Initialize is called.
 */
#include "engine/host/Harness.h"
#include "engine/scene/SceneLoadOperation.h"
#include "engine/ui/Image.h"

#include "game/core/GameComponents.h"
#include "game/core/SceneSwitcher.h"
#include "game/services/SceneLoaderCanvas.h"

#include "support/TempDir.h"
#include <gtest/gtest.h>

#include <memory>

using Brindlemoss::Casual::SDK::SceneSwitcher;
using Brindlemoss::Services::SceneLoaderCanvas;

namespace
{

class SceneSwitching : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        Engine::HarnessOptions options;
        options.DataDir = _dir.Path();
        _harness = std::make_unique<Engine::Harness>(options);
    }

    // A loading screen of type T with its bar at 0.3, in an otherwise empty scene.
    template <class T>
    T& MakeScreen()
    {
        Engine::Runtime& world = _harness->World();
        Engine::GameObject* root = world.CreateObject("Loader");
        auto* bar = world.CreateObject("Bar", root)->AddComponent<Engine::Image>();
        bar->SetFillAmount(0.3f);
        T* screen = root->AddComponent<T>();
        // The bar is created first and handed over here, before any frame is stepped, so the
        // screen never runs without it.
        screen->ProgressBar = Engine::Handle<Engine::Image>(bar);
        return *screen;
    }

    Engine::Harness& H() { return *_harness; }

    std::string Scene() { return H().World().ActiveScene().Name(); }

private:
    // Declared before the harness on purpose: members are destroyed in reverse order, so the
    // harness goes before the directory it works in.
    TempDir _dir;
    std::unique_ptr<Engine::Harness> _harness;
};

} // namespace

TEST_F(SceneSwitching, TheFrameworksSwitcherStartsByItselfAndLeavesTheBarAloneUntilTheLoadBegins)
{
    SceneSwitcher& switcher = MakeScreen<SceneSwitcher>();
    Engine::Image* bar = switcher.ProgressBar.Get();
    // Together with the 0.2 seconds below this brackets the delay: nothing at 1.4 seconds, loaded
    // by 1.6.
    H().StepSeconds(1.4f);
    EXPECT_EQ(switcher.LoadingOperation, nullptr);
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.3f);
    H().StepSeconds(0.2f);
    EXPECT_EQ(Scene(), "main_scene_182_easy") << "headless, the load is done at the frame it begins";
}

TEST_F(SceneSwitching, TheServicesLoadingScreenWaitsForTheBootstrap)
{
    SceneLoaderCanvas& loader = MakeScreen<SceneLoaderCanvas>();
    // Names a scene that does not exist, so the operation can still be inspected after the load
    // has failed.
    loader.NextSceneNameBase = "loading_scene_missing";
    H().StepSeconds(3.0f);
    EXPECT_EQ(loader.LoadingOperation, nullptr) << "it does not start by itself";
    loader.Initialize();
    H().StepSeconds(1.6f);
    ASSERT_NE(loader.LoadingOperation, nullptr);
    // The screen adds "_182_easy" to the base name it was given.
    EXPECT_EQ(loader.LoadingOperation->SceneName(), "loading_scene_missing_182_easy");
    EXPECT_EQ(Scene(), "Untitled") << "a scene that cannot be read leaves the world where it was";
}
