/*
 * Waits, then loads the next scene in the background while a bar follows the load. Start launches
 * the coroutine, the coroutine stores LoadingOperation, and Update polls it; a null operation
 * means the delay is still running.
 */
#include "game/core/SceneSwitcher.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneLoadOperation.h"
#include "engine/ui/Image.h"

namespace Brindlemoss::Casual::SDK
{

void SceneSwitcher::Reflect(Engine::TypeBuilder<SceneSwitcher>& t)
{
    t.Field("ProgressBar", &SceneSwitcher::ProgressBar)
        .Field("Delay", &SceneSwitcher::Delay)
        .Field("NextSceneNameBase", &SceneSwitcher::NextSceneNameBase);
}

void SceneSwitcher::Start()
{
    // A subclass that answers false has to start DelayedSceneSwitch itself.
    if (StartsByItself())
    {
        StartCoroutine(DelayedSceneSwitch());
    }
}

Engine::Routine SceneSwitcher::DelayedSceneSwitch()
{
    co_await Engine::WaitSeconds{Delay};
    // With the default base this asks for "main_scene_182_easy".
    LoadingOperation = GetRuntime().LoadSceneAsync(NextSceneNameBase + SCENE_SUFFIX);
    if (GetRuntime().Options().Headless)
    {
        // Headless runs are replayed frame for frame: the switch must not depend on how fast the disk is.
        LoadingOperation->WaitForParse();
    }
}

void SceneSwitcher::Update()
{
    if (!LoadingOperation)
    {
        return;
    }
    if (Engine::Image* bar = ProgressBar.Get())
    {
        // A finished load fills the bar whatever Progress reports.
        bar->SetFillAmount(LoadingOperation->IsDone() ? 1.0f : LoadingOperation->Progress());
    }
}

} // namespace Brindlemoss::Casual::SDK
