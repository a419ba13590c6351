// Only the browser build (emscripten) has a page; the desktop build compiles this file to nothing.
#ifdef __EMSCRIPTEN__

#include "engine/host/BrowserPage.h"

#include "engine/platform/Log.h"
#include "engine/scene/Runtime.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

namespace Engine
{

namespace
{

struct PageState
{
    Runtime* World = nullptr;
    std::function<void()> Frame;
    bool Paused = false;
    bool FirstFrameShown = false;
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

} // namespace

void BrowserPage::Run(Runtime& world, std::function<void()> frame)
{
    PageState& state = State();
    state.World = &world;
    state.Frame = std::move(frame);
    // 0: at the browser's animation frames, as fast as the display shows them; they stop in a hidden tab.
    // The last argument makes this call leave the caller without unwinding its stack.
    emscripten_set_main_loop_arg(RunFrame, nullptr, 0, 1);
    std::abort(); // not reached: the call above leaves through the browser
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
