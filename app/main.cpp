// brindlemoss-ball: the game's program. Parses the command line, opens the saved progress, picks the
// backend (headless here; the window arrives with the renderer) and runs the first scene.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Harness.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/scene/Runtime.h"
#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/core/StateDump.h"
#include "game/services/AutoPlayer.h"
#include "game/services/BrindlemossAbTestManager.h"
#include "game/services/analytics/GameAnalyticsSDKService.h"

namespace
{

// The loading scene and its bootstrap come later; until then the game starts in the main scene.
constexpr const char* FIRST_SCENE = "main_scene_182_easy";
constexpr float HEADLESS_FRAME_SECONDS = 1.0f / 60.0f;

uint32_t ClockSeed()
{
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Brindlemoss::App;
    std::string error;
    const auto options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options)
    {
        std::fprintf(stderr, "brindlemoss-ball: %s\n", error.c_str());
        return 2;
    }
    if (options->Help)
    {
        std::fputs(UsageText(), stdout);
        return 0;
    }

    Engine::Application::SetEditor(options->Dev);
    const auto dataDir = ResolveDataDir(*options);
    Engine::Application::SetDataDir(dataDir);
    auto prefs = Engine::PreferencesStore::Open(dataDir);
    Engine::PreferencesStore::SetCurrent(prefs.get());
    Engine::Random::InitState(options->Seed.value_or(ClockSeed()));
    Brindlemoss::RegisterGameComponents();

    if (!options->Headless)
    {
        Engine::Log::Warning("this build has no window yet; running headless");
    }
    if (!options->Language.empty())
    {
        Engine::Application::SetSystemLanguageOverride(options->Language);
    }
    for (const char* later : {"--screenshot", "--dump-ui"})
    {
        const std::string flag = later;
        const bool asked = (flag == "--screenshot" && !options->Screenshot.empty()) ||
                           (flag == "--dump-ui" && options->DumpUi);
        if (asked)
        {
            Engine::Log::Warning(flag + " is not available in this build yet");
        }
    }

    // The services the bootstrap starts before the main scene: analytics and the player's cohort.
    Brindlemoss::Services::GameAnalyticsSDKService::Initialize(dataDir);
    Brindlemoss::Services::BrindlemossAbTestManager::InitializeCohort();

    Engine::RuntimeOptions runtimeOptions;
    Engine::Runtime world(runtimeOptions);
    const std::string scene = options->Scene.empty() ? FIRST_SCENE : options->Scene;
    if (!world.LoadSceneNow(scene))
    {
        Engine::Log::Error("the first scene '" + scene + "' could not be loaded");
        Engine::PreferencesStore::SetCurrent(nullptr);
        return 1;
    }
    // The built-in player: one JSON line per level on stdout, then the summary, then the program ends.
    int won = 0;
    int lost = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    if (options->AutoplayLevels > 0)
    {
        auto* player = world.CreateObject("AutoPlayer")->AddComponent<Brindlemoss::Services::AutoPlayer>();
        world.DontDestroyOnLoad(&player->GetGameObject());
        player->LevelsToPlay = options->AutoplayLevels;
        player->OnLevel = [&](const Brindlemoss::Services::AutoPlayer::LevelResult& result) {
            (result.Won ? won : lost) += 1;
            std::printf("%s\n", Brindlemoss::Services::AutoPlayer::ToJsonLine(result).c_str());
            std::fflush(stdout);
        };
        player->OnFinished = [] { Engine::Application::Quit(); };
    }
    const float frameSeconds = options->FixedDt.value_or(HEADLESS_FRAME_SECONDS);
    // Without a frame limit a headless run would never end until the game quits.
    const int64_t frames = Engine::RunHeadless(world, frameSeconds, options->Frames);
    if (options->AutoplayLevels > 0)
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::printf("{\"summary\":{\"levels\":%d,\"won\":%d,\"lost\":%d,\"sim_seconds\":%.1f,\"wall_seconds\":%.2f}}\n",
                    won + lost, won, lost, world.TimeData().Elapsed, wall);
    }
    Engine::Log::Info("ran " + std::to_string(frames) + " frames (" +
                      std::to_string(world.TimeData().Elapsed) + " s simulated)");
    if (options->DumpState)
    {
        if (const auto* game = Brindlemoss::Casual::SDK::GameManager::Instance())
        {
            std::printf("%s\n", Brindlemoss::Casual::SDK::DumpGameState(*game).c_str());
        }
        else
        {
            Engine::Log::Error("--dump-state: the scene '" + scene + "' has no GameManager");
        }
    }
    Engine::PreferencesStore::SetCurrent(nullptr);
    return 0;
}
