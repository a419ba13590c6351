#include "engine/host/BrowserPage.h"

namespace Engine
{

std::vector<int> BrowserPage::VibrationPattern(HapticKind kind)
{
    const int on = Haptics::DurationMilliseconds(kind);
    if (kind == HapticKind::None || on <= 0)
    {
        return {};
    }
    constexpr int GAP = 60;
    switch (kind)
    {
        case HapticKind::Success:
        case HapticKind::Warning:
            return {on, GAP, on};
        case HapticKind::Failure:
            return {on, GAP, on, GAP, on};
        default:
            return {on};
    }
}

} // namespace Engine

// Only the browser build (emscripten) has a page; the desktop build keeps the pattern above only.
#ifdef __EMSCRIPTEN__

#include "engine/platform/Log.h"
#include "engine/scene/Runtime.h"

#include <emscripten.h>

#include <utility>

namespace Engine
{

namespace
{

struct PageState
{
    Runtime* World = nullptr;
    std::function<void()> Frame;
    std::vector<BrowserPage::Step> Steps; // the start's steps, NextStep the one to run next
    size_t NextStep = 0;
    bool Paused = false;
    bool FirstFrameShown = false;
    bool LevelPlaying = false;
};

PageState& State()
{
    static PageState state;
    return state;
}

void RunFrame(void*)
{
    PageState& state = State();
    if (state.Paused || !state.Frame)
    {
        return;
    }
    state.Frame();
    if (!state.FirstFrameShown)
    {
        state.FirstFrameShown = true;
        // The page measures its start from here and takes its loading text away.
        EM_ASM({
            if (Module.brindlemossFirstFrame)
                Module.brindlemossFirstFrame();
        });
    }
}

// Runs the next step of the start, then asks the browser for a new task for the one after it.
void RunNextStep(void*)
{
    PageState& state = State();
    if (state.NextStep >= state.Steps.size())
    {
        return;
    }
    BrowserPage::Step step = std::move(state.Steps[state.NextStep++]);
    const bool goOn = step();
    if (!goOn)
    {
        state.Steps.clear();
        state.NextStep = 0;
        return;
    }
    if (state.NextStep < state.Steps.size())
    {
        // A task of its own (0 ms): the browser may draw and answer the player before it.
        emscripten_async_call(RunNextStep, nullptr, 0);
    }
    else
    {
        state.Steps.clear();
        state.NextStep = 0;
    }
}

// navigator.vibrate through the page (web/page.js), which knows whether the player has touched it yet:
// before that a browser refuses the call, and says so on the console.
class BrowserVibration : public HapticDevice
{
public:
    void Play(HapticKind kind) override
    {
        const std::vector<int> pattern = BrowserPage::VibrationPattern(kind);
        if (pattern.empty())
        {
            return;
        }
        EM_ASM(
            {
                if (Module.brindlemossVibrate)
                    Module.brindlemossVibrate(Array.from(HEAP32.subarray($0 >> 2, ($0 >> 2) + $1)));
            },
            pattern.data(), static_cast<int>(pattern.size()));
    }

    std::string_view Name() const override { return "the browser's vibration"; }
};

} // namespace

std::unique_ptr<HapticDevice> BrowserPage::OpenVibration()
{
    const int available = EM_ASM_INT({ return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0; });
    if (!available)
    {
        return nullptr;
    }
    return std::make_unique<BrowserVibration>();
}

void BrowserPage::SayNoPicture()
{
    EM_ASM({
        if (Module.brindlemossNoPicture)
            Module.brindlemossNoPicture();
    });
}

void BrowserPage::SetLevelPlaying(bool playing)
{
    PageState& state = State();
    if (state.LevelPlaying == playing)
    {
        return;
    }
    state.LevelPlaying = playing;
    EM_ASM(
        {
            if (Module.brindlemossLevelPlaying)
                Module.brindlemossLevelPlaying(!!$0);
        },
        playing ? 1 : 0);
}

void BrowserPage::RunSteps(std::vector<Step> steps)
{
    PageState& state = State();
    state.Steps = std::move(steps);
    state.NextStep = 0;
    if (!state.Steps.empty())
    {
        emscripten_async_call(RunNextStep, nullptr, 0);
    }
}

void BrowserPage::StartFrames(Runtime& world, std::function<void()> frame)
{
    PageState& state = State();
    state.World = &world;
    state.Frame = std::move(frame);
    if (state.Paused)
    {
        // The page went to the background while the program started.
        world.SendApplicationPause(true);
    }
    // 0: at the browser's animation frames, as fast as the display shows them; they stop in a hidden tab.
    // The last argument: this call returns (the caller's state lives on the heap, not on its stack).
    emscripten_set_main_loop_arg(RunFrame, nullptr, 0, 0);
}

bool BrowserPage::Paused()
{
    return State().Paused;
}

} // namespace Engine

// Called by the page (web/page.js): 1 when it goes to the background or its back button is pressed,
// 0 when the player comes back. Repeated calls with the same value are ignored.
extern "C" EMSCRIPTEN_KEEPALIVE void brindlemoss_page_pause(int paused)
{
    Engine::PageState& state = Engine::State();
    const bool pause = paused != 0;
    if (pause == state.Paused)
    {
        return;
    }
    state.Paused = pause;
    Engine::Log::Info(pause ? "page: paused" : "page: resumed");
    if (state.World)
    {
        state.World->SendApplicationPause(pause);
    }
}

#endif // __EMSCRIPTEN__
