#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Engine
{

class Input;

// What the window reports besides touches; the host passes them on to the running world.
class WindowListener
{
public:
    virtual ~WindowListener() = default;
    // The drawable's new size in pixels.
    virtual void Resized(int drawableWidth, int drawableHeight) = 0;
    // Going to (true) and coming back from (false) the background.
    virtual void Paused(bool paused) = 0;
};

struct WindowOptions
{
    std::string Title = "Brindlemoss Ball";
    // Window size in screen coordinates; on a high-DPI screen the drawable has more pixels.
    int Width = 540;
    int Height = 960;
    bool Resizable = true;
    // Fills the desktop at its own resolution (Width and Height are then only the size to return to).
    bool Fullscreen = false;
    bool VSync = true;
    // 4x multisampling where the driver has it; the window opens without it otherwise.
    bool Multisample = true;
};

// The game's window: SDL2 with an OpenGL 3.3 core context, current on the calling thread while the window
// lives. Touches reach the world's input in drawable pixels with the origin at the bottom left; a mouse drag
// counts as one finger.
class Window
{
public:
    // Opens SDL video, the window and its GL context; nullptr with a one-line reason when there is no display.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands pending events on: fingers to the input, size changes and going to the background to the listener;
    // closing the window asks the application to quit.
    void PumpEvents(Input& input, WindowListener& listener);
    // Shows the frame drawn since the last call; read pixels before it, the back buffer is undefined after.
    void SwapBuffers();

    // Size in screen coordinates (what the desktop calls the window's size).
    int Width() const;
    int Height() const;
    // Size of the GL drawable in pixels: what the renderer draws and the input reports.
    int DrawableWidth() const;
    int DrawableHeight() const;
    // SDL's video driver ("x11", "wayland", "offscreen", ...).
    std::string_view VideoDriver() const;
    // Whether the context got the multisampled back buffer it asked for.
    bool Multisampled() const;
    // Whether swaps wait for the display's refresh.
    bool VSynced() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine
