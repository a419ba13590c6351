#pragma once

#include <functional>

namespace Engine
{

class Runtime;

// The program's side of the web page it runs in (the browser build only). A page has no loop of its own
// to block in: the browser calls the frame at each of its animation frames. The page tells of going to
// the background (another tab, the phone's home screen), of its own back button and of closing, and the
// world hears them as application pauses, as a phone's app would; no frame runs while the game is paused.
class BrowserPage
{
public:
    // Runs frame at every animation frame from now on and never returns: the page keeps the program's
    // state (this caller's stack included) alive between frames.
    [[noreturn]] static void Run(Runtime& world, std::function<void()> frame);

    // Whether the page has paused the game (hidden, or left through its back button).
    static bool Paused();
};

} // namespace Engine
