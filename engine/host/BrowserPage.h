#pragma once

#include "engine/platform/Haptics.h"

#include <functional>
#include <memory>
#include <vector>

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
    // One part of the program's start. False: the start ends there (the step has said why).
    using Step = std::function<bool()>;

    // Runs the steps in order, each in a browser task of its own, and returns at once (the first runs once
    // the caller's task has ended). Between two steps the browser draws the page and answers the player, so
    // a start made of short steps never blocks the page for long. The steps' state must outlive this call.
    static void RunSteps(std::vector<Step> steps);

    // Runs frame at every animation frame from now on (the world hears the page's pauses) and returns; the
    // frame's state must outlive the call.
    static void StartFrames(Runtime& world, std::function<void()> frame);

    // Whether the page has paused the game (hidden, or left through its back button).
    static bool Paused();

    // The phone's vibration motor through the browser's Vibration API; nullptr where the browser has none
    // (desktop browsers mostly, and Safari).
    static std::unique_ptr<HapticDevice> OpenVibration();
    // The pattern a kind plays on a motor that knows only on and off: milliseconds on, off, on...
    // (stronger kinds last longer; success and warning pulse twice, failure three times).
    static std::vector<int> VibrationPattern(HapticKind kind);

    // Tells the page that the program cannot draw (no WebGL 2 context) and does not start: it says so to
    // the player. (The page does not test for WebGL 2 itself: a context made only to ask costs it a long
    // task at every start.)
    static void SayNoPicture();

    // Tells the page whether a level is being played; it keeps the screen awake while one is. Only a
    // change reaches the page.
    static void SetLevelPlaying(bool playing);
};

} // namespace Engine
