// brindlemoss-ball: the game's program. Parses the command line, opens the saved progress, picks the
// backend (a window with sound and haptics where a display opens, else headless) and runs the first scene.
#include "CommandLine.h"
#include "DamagedFilesScreen.h"
#include "RunRecord.h"
#include "WindowSize.h"

#include "engine/audio/AudioBackend.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/host/EngineComponents.h"
#include "engine/host/Harness.h"
#include "engine/host/WindowEvents.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/GameFiles.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/HapticsSdl.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/platform/Window.h"
#ifdef __EMSCRIPTEN__
#include "engine/host/BrowserPage.h"
#endif
#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneAssets.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/UiDump.h"

#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/core/SceneSwitcher.h"
#include "game/core/StateDump.h"
#include "game/services/AutoPlayer.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The loading scene's bootstrap asks for consent, starts the services and loads the main scene.
constexpr const char* FIRST_SCENE = "loading_scene";
constexpr float HEADLESS_FRAME_SECONDS = 1.0f / 60.0f;
constexpr int WINDOW_MULTISAMPLES = 4;

// Resident memory of this process in KB (Linux), 0 where it cannot be read.
long ResidentKb()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    long resident = 0;
    if (statm)
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

uint32_t ClockSeed()
{
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The devices of a windowed run: the window with its GL context, the renderer, and the sound and haptics
// backends installed for the engine. Made before the world and gone after it, so that the world's sound
// sources stop on a live backend; the renderer goes before the context it draws with.
class WindowedBackends
{
public:
    // Opens everything; false (with one line said) when no window opens, and the run goes headless.
    bool Open(const Brindlemoss::App::CommandLine& options, const std::filesystem::path& dataDir)
    {
        if (!OpenWindow(options, dataDir) || !OpenRenderer(options))
        {
            return false;
        }
        OpenDevices(options);
        return true;
    }

    // Open's three parts, in its order (a page runs each in a task of its own). The window with its GL context:
    bool OpenWindow(const Brindlemoss::App::CommandLine& options, const std::filesystem::path& dataDir)
    {
        std::string error;
        Engine::WindowOptions windowOptions;
#ifndef __EMSCRIPTEN__
        // --window wins; else the size the player left the window at last time; else the default portrait.
        if (options.WindowWidth > 0)
        {
            windowOptions.Width = options.WindowWidth;
            windowOptions.Height = options.WindowHeight;
        }
        else if (const auto last = Brindlemoss::App::ReadLastWindowSize(dataDir))
        {
            windowOptions.Width = last->Width;
            windowOptions.Height = last->Height;
        }
        windowOptions.Fullscreen = options.Fullscreen;
        // Multisampling comes from the renderer, from the second frame on: a multisampled window costs a
        // software rasterizer a good part of the start before anything shows.
        windowOptions.Multisample = false;
#endif
        _window = Engine::Window::Open(windowOptions, error);
        if (!_window)
        {
            Engine::Log::Warning("no window could be opened (" + error + "); running headless");
            return false;
        }
        return true;
    }

    // The renderer on the window's context (the window goes when it cannot draw):
    bool OpenRenderer(const Brindlemoss::App::CommandLine& options)
    {
        std::string error;
        Engine::RendererOptions rendererOptions;
        rendererOptions.DevOverlay = options.Dev;
        rendererOptions.Fonts = Engine::FontFiles::ForLanguage(Engine::Application::SystemLanguage());
        rendererOptions.Multisamples = _window->Multisampled() ? 0 : WINDOW_MULTISAMPLES;
        _renderer = Engine::Renderer::Create(rendererOptions, error);
        if (!_renderer)
        {
            Engine::Log::Warning(error + "; running headless");
            _window.reset();
            return false;
        }
        // Desktop contexts name only the version ("4.5 (Core Profile) Mesa ..."), ES ones say "OpenGL ES 3.2 ...".
        const std::string version(_renderer->GlVersion());
        Engine::Log::Info("renderer: " + (version.rfind("OpenGL", 0) == 0 ? version : "OpenGL " + version));
        return true;
    }

    // The sound and haptics backends:
    void OpenDevices(const Brindlemoss::App::CommandLine& options)
    {
        std::string error;
        // Nothing sounds before the first frame: the device opens with the first sound, and a run that never
        // sounds does not wait for it to close. (In a page that is after the player's first touch, the only
        // time a browser lets sound start: its audio context, made earlier, would only wait suspended, and
        // making it is a long pause of the page's own.)
        auto mixer = Engine::MixerAudioBackend::OpenAtFirstSound();
        if (mixer)
        {
            Engine::Audio::SetBackend(std::move(mixer));
            _audioInstalled = true;
        }
        else
        {
            Engine::Log::Warning(error + "; the game is silent");
        }
        std::string haptics;
#ifdef __EMSCRIPTEN__
        // A phone's browser vibrates through the page; the settings' switch stops the pulses before they
        // get here.
        auto device = Engine::BrowserPage::OpenVibration();
        haptics = device ? "vibration through the browser" : "the browser cannot vibrate";
#else
        auto device = Engine::OpenSdlRumbleDevice(haptics);
#endif
        if (device)
        {
            Engine::Haptics::SetDevice(std::move(device));
            _hapticsInstalled = true;
            Engine::Log::Info(haptics);
        }
        else if (options.Dev)
        {
            // The normal case on a desktop; pulses still show on the developer overlay.
            Engine::Log::Info(haptics + "; haptic pulses show on the overlay only");
        }
    }

    ~WindowedBackends()
    {
        if (_hapticsInstalled)
        {
            Engine::Haptics::SetDevice(nullptr);
        }
        if (_audioInstalled)
        {
            Engine::Audio::SetBackend(nullptr);
        }
        _renderer.reset();
        _window.reset();
    }

    Engine::Window& Window()
    {
        return *_window;
    }

    Engine::Renderer& Renderer()
    {
        return *_renderer;
    }

private:
    std::unique_ptr<Engine::Window> _window;
    std::unique_ptr<Engine::Renderer> _renderer;
    bool _audioInstalled = false;
    bool _hapticsInstalled = false;
};

// The windowed loop: events, one frame (drawn at its render step), the screenshot of the last frame read
// before the swap, the swap. Frames last as long as they really took unless a fixed frame time is given.
// A run being recorded, or played back from a recording (either may be absent).
struct RunTape
{
    Brindlemoss::App::RunRecorder* Recorder = nullptr;
    Brindlemoss::App::RunReplay* Replay = nullptr;

    // The length of the next frame (from the replay, or as given), noted by the recorder; nothing when the
    // replay is over.
    std::optional<float> NextFrame(Engine::Runtime& world, float seconds)
    {
        if (Replay)
        {
            const auto recorded = Replay->Next(world.GetInput());
            if (!recorded)
            {
                return std::nullopt;
            }
            seconds = *recorded;
        }
        if (Recorder)
        {
            Recorder->BeginFrame(seconds);
        }
        return seconds;
    }
};

// A run cannot go on once a file the game cannot do without failed to load.
bool GameCannotGoOn()
{
    return Engine::GameFiles::Damaged();
}

int64_t RunHeadlessTaped(Engine::Runtime& world, float frameSeconds, int64_t maxFrames, RunTape& tape)
{
    int64_t frames = 0;
    while ((maxFrames < 0 || frames < maxFrames) && !Engine::Application::QuitRequested() && !GameCannotGoOn())
    {
        const auto seconds = tape.NextFrame(world, frameSeconds);
        if (!seconds)
        {
            break;
        }
        world.Frame(*seconds);
        ++frames;
    }
    return frames;
}

// The world's shaders and meshes, made once the first frame shows rather than before it.
void WarmUpAfterFirstFrame(Engine::Renderer& renderer)
{
    std::string error;
    if (!renderer.WarmUp(error))
    {
        Engine::Log::Error(error + "; only the interface is drawn");
    }
}

int64_t RunWindowed(Engine::Runtime& world, WindowedBackends& backends, const Brindlemoss::App::CommandLine& options,
                    RunTape& tape)
{
    Engine::Window& window = backends.Window();
    Engine::Renderer& renderer = backends.Renderer();
    world.SetRenderHook([&] { renderer.RenderFrame(world, window.DrawableWidth(), window.DrawableHeight()); });
    int64_t frames = 0;
    auto last = std::chrono::steady_clock::now();
    // Once the game cannot go on, the window shows only the screen that says so, until the player closes it.
    std::unique_ptr<Engine::Runtime> damaged;
    while ((options.Frames < 0 || frames < options.Frames) && !Engine::Application::QuitRequested())
    {
        if (!damaged && GameCannotGoOn())
        {
            damaged = Brindlemoss::App::MakeDamagedFilesScreen(window.DrawableWidth(), window.DrawableHeight());
            damaged->SetRenderHook(
                [&] { renderer.RenderFrame(*damaged, window.DrawableWidth(), window.DrawableHeight()); });
        }
        Engine::Runtime& shown = damaged ? *damaged : world;
        PumpWindowEvents(window, shown);
        const auto now = std::chrono::steady_clock::now();
        const float real = std::chrono::duration<float>(now - last).count();
        last = now;
        const float length = options.FixedDt.value_or(frames == 0 ? HEADLESS_FRAME_SECONDS : real);
        const auto seconds = damaged ? std::optional<float>(length) : tape.NextFrame(world, length);
        if (!seconds)
        {
            break;
        }
        shown.Frame(*seconds);
        ++frames;
        const bool lastFrame =
            Engine::Application::QuitRequested() || (options.Frames >= 0 && frames >= options.Frames);
        if (lastFrame && !options.Screenshot.empty())
        {
            const int w = window.DrawableWidth();
            const int h = window.DrawableHeight();
            std::string error;
            if (!Engine::WritePng(options.Screenshot, w, h, renderer.ReadPixels(w, h), error))
            {
                Engine::Log::Error("--screenshot: " + error);
            }
        }
        window.SwapBuffers();
        if (frames == 1 && !lastFrame)
        {
            // The first frame is on the screen: what only later frames need is made now.
            WarmUpAfterFirstFrame(renderer);
        }
        // Without vertical sync an open-ended run would spin as fast as it can: hold it to the phone's 60 Hz.
        if (!window.VSynced() && options.Frames < 0)
        {
            std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
        }
    }
    world.SetRenderHook(nullptr);
    if (damaged)
    {
        damaged->SetRenderHook(nullptr);
    }
    return frames;
}

} // namespace

namespace
{
int Run(const Brindlemoss::App::CommandLine& options, uint32_t seed, Brindlemoss::App::RunReplay* replay);
#ifdef __EMSCRIPTEN__
int StartInPage(const Brindlemoss::App::CommandLine& options, uint32_t seed);
#endif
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

    // A replay brings the seed, screen, start scene, language and clock start of its run.
    Brindlemoss::App::RunReplay replay;
    if (!options->Replay.empty())
    {
        if (!replay.Load(options->Replay, error))
        {
            std::fprintf(stderr, "brindlemoss-ball: %s\n", error.c_str());
            return 2;
        }
    }
    CommandLine effective = *options;
    if (!options->Replay.empty())
    {
        effective.Seed = replay.Header().Seed;
        if (effective.Scene.empty())
        {
            effective.Scene = replay.Header().Scene;
        }
        if (effective.Language.empty())
        {
            effective.Language = replay.Header().Language;
        }
        // A run made from a given moment replays from it, or its days and rewards would differ.
        if (!effective.Now)
        {
            effective.Now = replay.Header().Now;
        }
    }
    const uint32_t seed = effective.Seed.value_or(ClockSeed());
#ifdef __EMSCRIPTEN__
    if (!effective.Headless)
    {
        // A page's windowed run starts step by step and goes on after main has returned.
        return StartInPage(effective, seed);
    }
#endif
    return Run(effective, seed, options->Replay.empty() ? nullptr : &replay);
}

namespace
{

int Run(const Brindlemoss::App::CommandLine& commandLine, uint32_t seed, Brindlemoss::App::RunReplay* replay)
{
    using namespace Brindlemoss::App;
    const CommandLine* options = &commandLine;
    // A headless run from the start goes from the loading scene to the main scene as soon as it can, and waits
    // for that scene's parse when it gets there: the parse begins now, beside the work of coming up.
    const bool fromTheStart = options->Scene.empty() || options->Scene == FIRST_SCENE;
    if (options->Headless && fromTheStart)
    {
        using Brindlemoss::Casual::SDK::SceneSwitcher;
        Engine::SceneAssets::Prefetch(std::string(SceneSwitcher::DEFAULT_SCENE_BASE) + SceneSwitcher::SCENE_SUFFIX);
    }

    struct DropPrefetchAtEnd
    {
        ~DropPrefetchAtEnd() { Engine::SceneAssets::DropPrefetch(); }
    } dropPrefetchAtEnd;
    Engine::Application::SetEditor(options->Dev);
    std::string dataDirNote;
    const auto dataDir = ResolveDataDir(*options, &dataDirNote);
    if (!dataDirNote.empty())
    {
        Engine::Log::Warning(dataDirNote);
    }
    Engine::Application::SetDataDir(dataDir);
    auto prefs = Engine::PreferencesStore::Open(dataDir);
    Engine::PreferencesStore::SetCurrent(prefs.get());
    Engine::Random::InitState(seed);
    Brindlemoss::RegisterGameComponents();

    if (!options->Language.empty())
    {
        Engine::Application::SetSystemLanguageOverride(options->Language);
    }
    WindowedBackends backends;
    const bool windowed = !options->Headless && backends.Open(*options, dataDir);
    if (!windowed && !options->Screenshot.empty())
    {
        Engine::Log::Warning("--screenshot needs a window; this run is headless and writes none");
    }

    if (windowed)
    {
        Engine::Application::SetUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    }

    Engine::RuntimeOptions runtimeOptions;
    runtimeOptions.Headless = !windowed;
    runtimeOptions.Unseen = !windowed;
    if (windowed)
    {
        runtimeOptions.ScreenWidth = backends.Window().DrawableWidth();
        runtimeOptions.ScreenHeight = backends.Window().DrawableHeight();
    }
    if (replay)
    {
        // Touches land where they landed: the recorded screen, whatever the window is now.
        runtimeOptions.ScreenWidth = replay->Header().ScreenWidth;
        runtimeOptions.ScreenHeight = replay->Header().ScreenHeight;
    }
    Engine::Runtime world(runtimeOptions);
    if (options->Now)
    {
        // The game's date runs on from --now with the game's own unscaled time, so a run with a fixed frame
        // time reaches the same moments every time.
        const double startedAt = world.TimeData().UnscaledElapsed;
        Engine::Clock::SetStart(options->Now,
                                [&world, startedAt] { return world.TimeData().UnscaledElapsed - startedAt; });
    }
    const std::string scene = options->Scene.empty() ? FIRST_SCENE : options->Scene;
    if (!world.LoadSceneNow(scene))
    {
        Engine::Log::Error("the first scene '" + scene + "' could not be loaded; the game's files are damaged, "
                           "reinstall the game");
        Engine::Clock::SetStart(std::nullopt);
        Engine::PreferencesStore::SetCurrent(nullptr);
        return 1;
    }
    if (options->Dev && !Engine::Instantiate("BRINDLEMOSS_DEV_CANVAS"))
    {
        Engine::Log::Error("--dev: the developer panel could not be made");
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
        player->Skill = options->AutoplaySkill;
        player->Seed = seed;
        player->TakeRewardedOffers = options->AutoplayTakesOffers;
        player->OfferShare = options->AutoplayOfferShare;
        // BRINDLEMOSS_REPORT_MEMORY=1 (scripts/soak) writes the resident memory after level 10 and the last to stderr.
        const bool reportMemory = std::getenv("BRINDLEMOSS_REPORT_MEMORY") != nullptr;
        player->OnLevel = [&, reportMemory, levels = options->AutoplayLevels](
                              const Brindlemoss::Services::AutoPlayer::LevelResult& result) {
            (result.Won ? won : lost) += 1;
            if (reportMemory && (won + lost == 10 || won + lost == levels))
            {
                std::fprintf(stderr, "resident memory after level %d: %ld KB\n", won + lost, ResidentKb());
            }
            std::printf("%s\n", Brindlemoss::Services::AutoPlayer::ToJsonLine(result).c_str());
            std::fflush(stdout);
        };
        player->OnFinished = [] {
            Engine::Application::Quit();
        };
    }
    RunRecorder recorder;
    RunTape tape;
    tape.Replay = replay;
    if (!options->Record.empty())
    {
        RunHeader header;
        header.Seed = seed;
        header.ScreenWidth = world.ScreenWidth();
        header.ScreenHeight = world.ScreenHeight();
        header.Scene = scene;
        header.Language = options->Language;
        header.Now = options->Now;
        std::string recordError;
        if (!recorder.Open(options->Record, header, recordError))
        {
            Engine::Log::Error(recordError);
        }
        else
        {
            tape.Recorder = &recorder;
            world.GetInput().SetObserver([&recorder](Engine::Input::EventKind kind, int64_t finger, Engine::Vec2 at) {
                recorder.Event(kind, finger, at);
            });
        }
    }
    const float frameSeconds = options->FixedDt.value_or(HEADLESS_FRAME_SECONDS);
    // Without a frame limit a headless run would never end until the game quits.
    const int64_t frames = windowed ? RunWindowed(world, backends, *options, tape)
                                    : RunHeadlessTaped(world, frameSeconds, options->Frames, tape);
    world.GetInput().SetObserver(nullptr);
    recorder.Close();
#ifndef __EMSCRIPTEN__
    // A full screen says nothing of the window the player wants back; the size it returns to stays as kept.
    if (windowed && !options->Fullscreen)
    {
        WriteLastWindowSize(dataDir, {backends.Window().Width(), backends.Window().Height()});
    }
#endif
    if (GameCannotGoOn())
    {
        // Said once, plainly: the line before it names the file and what was wrong with it.
        Engine::Log::Error("the game's files are damaged (" + Engine::GameFiles::DamageReason() +
                           "); the game cannot go on: reinstall it");
        Engine::Clock::SetStart(std::nullopt);
        Engine::PreferencesStore::SetCurrent(nullptr);
        return 1;
    }
    if (options->AutoplayLevels > 0)
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::printf("{\"summary\":{\"levels\":%d,\"won\":%d,\"lost\":%d,\"sim_seconds\":%.1f,\"wall_seconds\":%.2f}}\n",
                    won + lost, won, lost, world.TimeData().Elapsed, wall);
    }
    Engine::Log::Info("ran " + std::to_string(frames) + " frames (" + std::to_string(world.TimeData().Elapsed) +
                      " s simulated)");
    if (options->DumpState)
    {
        if (const auto* game = Brindlemoss::Casual::SDK::GameManager::Instance())
        {
            std::printf("%s\n", Brindlemoss::Casual::SDK::DumpGameState(*game).c_str());
        }
        else
        {
            // The main scene never ran (a consent screen nobody answered): the progress as it would be read.
            Engine::GameObject* holder = world.CreateObject("SavedProgress");
            holder->SetActive(false);
            auto* stored = holder->AddComponent<Brindlemoss::Casual::SDK::GameManager>();
            stored->ReadSavedProgress();
            std::printf("%s\n", Brindlemoss::Casual::SDK::DumpGameState(*stored).c_str());
        }
    }
    if (options->DumpUi)
    {
        std::printf("%s\n", Engine::DumpVisibleUi(world).c_str());
    }
    Engine::Clock::SetStart(std::nullopt);
    Engine::PreferencesStore::SetCurrent(nullptr);
    return 0;
}

} // namespace

#ifdef __EMSCRIPTEN__
namespace
{

// A page's windowed start: Run's, in the same order, cut into steps that each run in a browser task of their
// own, for a page that computes for long without a break can be neither drawn nor touched (its loading bar
// stands still). The frames then run at the browser's animation frames, and the world's shaders and meshes are
// made a part a frame after the first. A page takes no replay, recording, screenshot or frame limit, and its
// loop never ends, so nothing after Run's loop happens here. What the steps make lives as long as the page.
struct PageStart
{
    Brindlemoss::App::CommandLine Options;
    uint32_t Seed = 0;
    std::unique_ptr<Engine::PreferencesStore> Prefs;
    WindowedBackends Backends;
    std::unique_ptr<Engine::Runtime> World;
    int64_t Frames = 0;
    std::chrono::steady_clock::time_point Last;
    bool WarmingUp = true;

    // The frame of the page's loop: a part of the warm-up (from the second frame on, once the first is on the
    // screen; before the frame's drawing, which the driver would have to finish before answering), events, the
    // world's frame drawn, the swap.
    void Frame()
    {
        if (WarmingUp && Frames > 0)
        {
            std::string error;
            const auto progress = Backends.Renderer().WarmUpNext(error);
            WarmingUp = progress == Engine::Renderer::WarmUpProgress::More;
            if (progress == Engine::Renderer::WarmUpProgress::Failed)
            {
                Engine::Log::Error(error + "; only the interface is drawn");
            }
        }
        Engine::Window& window = Backends.Window();
        PumpWindowEvents(window, *World);
        const auto now = std::chrono::steady_clock::now();
        const float real = std::chrono::duration<float>(now - Last).count();
        Last = now;
        World->Frame(Options.FixedDt.value_or(Frames++ == 0 ? HEADLESS_FRAME_SECONDS : real));
        window.SwapBuffers();
        // The page keeps the screen awake while a level rolls.
        const auto* game = Brindlemoss::Casual::SDK::GameManager::Instance();
        Engine::BrowserPage::SetLevelPlaying(game && game->LevelStarted && !game->GameOver);
    }
};

// The page's start ends without a window: running headless without end would never give the browser its thread
// back. Always false.
bool NoPicture()
{
    Engine::Log::Error("the page has no WebGL 2 canvas to draw on; the game does not start");
    Engine::BrowserPage::SayNoPicture();
    Engine::PreferencesStore::SetCurrent(nullptr);
    return false;
}

int StartInPage(const Brindlemoss::App::CommandLine& options, uint32_t seed)
{
    auto* start = new PageStart(); // the page's for good: its loop never ends
    start->Options = options;
    start->Seed = seed;
    std::vector<Engine::BrowserPage::Step> steps;
    // The saved progress.
    steps.push_back([start] {
        const Brindlemoss::App::CommandLine& options = start->Options;
        Engine::Application::SetEditor(options.Dev);
        const auto dataDir = Brindlemoss::App::ResolveDataDir(options);
        Engine::Application::SetDataDir(dataDir);
        start->Prefs = Engine::PreferencesStore::Open(dataDir);
        Engine::PreferencesStore::SetCurrent(start->Prefs.get());
        Engine::Random::InitState(start->Seed);
        return true;
    });
    // The components the scenes name: the engine's (which the game's registration begins with), then the rest.
    steps.push_back([] {
        Engine::RegisterEngineComponents();
        return true;
    });
    steps.push_back([] {
        Brindlemoss::RegisterGameComponents();
        return true;
    });
    // The window, the renderer, the devices.
    steps.push_back([start] {
        if (!start->Options.Language.empty())
        {
            Engine::Application::SetSystemLanguageOverride(start->Options.Language);
        }
        return start->Backends.OpenWindow(start->Options, {}) || NoPicture();
    });
    steps.push_back([start] {
        if (!start->Backends.OpenRenderer(start->Options))
        {
            return NoPicture();
        }
        start->Backends.OpenDevices(start->Options);
        Engine::Application::SetUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
        return true;
    });
    // The world and its first scene.
    steps.push_back([start] {
        Engine::RuntimeOptions runtimeOptions;
        runtimeOptions.ScreenWidth = start->Backends.Window().DrawableWidth();
        runtimeOptions.ScreenHeight = start->Backends.Window().DrawableHeight();
        start->World = std::make_unique<Engine::Runtime>(runtimeOptions);
        if (start->Options.Now)
        {
            Engine::Runtime* world = start->World.get();
            const double startedAt = world->TimeData().UnscaledElapsed;
            Engine::Clock::SetStart(start->Options.Now,
                                    [world, startedAt] { return world->TimeData().UnscaledElapsed - startedAt; });
        }
        return true;
    });
    steps.push_back([start] {
        const std::string scene = start->Options.Scene.empty() ? FIRST_SCENE : start->Options.Scene;
        if (!start->World->LoadSceneNow(scene))
        {
            Engine::Log::Error("the first scene '" + scene + "' could not be loaded");
            Engine::Clock::SetStart(std::nullopt);
            Engine::PreferencesStore::SetCurrent(nullptr);
            return false;
        }
        if (start->Options.Dev && !Engine::Instantiate("BRINDLEMOSS_DEV_CANVAS"))
        {
            Engine::Log::Error("--dev: the developer panel could not be made");
        }
        return true;
    });
    // The frames.
    steps.push_back([start] {
        Engine::Runtime& world = *start->World;
        Engine::Window& window = start->Backends.Window();
        Engine::Renderer& renderer = start->Backends.Renderer();
        world.SetRenderHook([&] { renderer.RenderFrame(world, window.DrawableWidth(), window.DrawableHeight()); });
        start->Last = std::chrono::steady_clock::now();
        Engine::BrowserPage::StartFrames(world, [start] { start->Frame(); });
        return true;
    });
    Engine::BrowserPage::RunSteps(std::move(steps));
    return 0;
}

} // namespace
#endif // __EMSCRIPTEN__
