/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into calls on the input,
 * the listener and the application. Open starts SDL video, creates the window and context, with a
 * second try without multisampling, then sets the swap interval and hands the result to a Window.
 * Impl owns the SDL objects and caches the drawable size, which PumpEvents refreshes on a resize
 * and uses to turn finger positions into pixels.
 */
#include "engine/platform/Window.h"

#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"

#include <SDL.h>

namespace Engine
{

namespace
{

// A finger is named by its touch device and its number on that device (the mouse is device -1).
int64_t FingerKey(SDL_TouchID device, SDL_FingerID finger)
{
    // Worked out unsigned, because the product may wrap and signed overflow is undefined; the
    // mouse's device -1 wraps too. Device 1 with finger 2 gives 1000005.
    return static_cast<int64_t>(static_cast<uint64_t>(device) * 1000003u + static_cast<uint64_t>(finger));
}

// Gives the SDL subsystems back when it goes, but only if they were started.
struct SdlVideo
{
    bool Initialized = false;

    ~SdlVideo()
    {
        if (Initialized)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
    }
};

} // namespace

struct Window::Impl
{
    // Members are destroyed after the destructor's body has run, so SDL video ends only once the
    // context and the window are gone.
    SdlVideo Video;
    SDL_Window* Handle = nullptr;
    SDL_GLContext Context = nullptr;
    int DrawableWidth = 0;
    int DrawableHeight = 0;
    bool Multisampled = false;
    bool VSynced = false;

    // Copes with an Impl at any stage of opening, since a failed Open drops it with either handle
    // still null. The context goes before the window it was made for.
    ~Impl()
    {
        if (Context)
        {
            SDL_GL_DeleteContext(Context);
        }
        if (Handle)
        {
            SDL_DestroyWindow(Handle);
        }
    }

    // Needs a live window. The size is cached because each finger event uses it.
    void RefreshDrawableSize() { SDL_GL_GetDrawableSize(Handle, &DrawableWidth, &DrawableHeight); }

    // SDL gives finger positions as fractions of the window, origin top left.
    Vec2 FingerPixels(float x, float y) const
    {
        // The y axis is flipped to put the origin at the bottom left. In a 540 x 960 drawable,
        // (0.5, 0.25) becomes (270, 720).
        return {x * static_cast<float>(DrawableWidth), (1.0f - y) * static_cast<float>(DrawableHeight)};
    }

    // One attempt at window and context. On failure both handles are null again, so it can be
    // called once more with other settings.
    bool Create(const WindowOptions& options, bool multisample, std::string& error)
    {
#ifdef BRINDLEMOSS_GLES
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        const char* const CONTEXT_NAME = "OpenGL ES 3.0";
#else
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        const char* const CONTEXT_NAME = "OpenGL 3.3 core";
#endif
        // SDL reads these attributes when it creates the window and the context, so they must all
        // be set before that.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
        // Both values are written in either case: attributes persist between attempts, and a plain
        // second try would otherwise still ask for four samples.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? 4 : 0);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.Resizable)
        {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        if (options.Fullscreen)
        {
            // The desktop variant keeps the display's current mode instead of switching it to
            // Width x Height.
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        Handle = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.Width,
                                  options.Height, flags);
        if (!Handle)
        {
            error = std::string("the window could not be created: ") + SDL_GetError();
            return false;
        }
        Context = SDL_GL_CreateContext(Handle);
        if (!Context)
        {
            error = std::string("no ") + CONTEXT_NAME + " context: " + SDL_GetError();
            // The window goes too, since the pixel format chosen for it may be what ruled the
            // context out; the next attempt makes a new one.
            SDL_DestroyWindow(Handle);
            Handle = nullptr;
            return false;
        }
        Multisampled = multisample;
        return true;
    }
};

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error)
{
    // A mouse drag arrives as finger events too; only finger events are read, so one gesture is never both.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // Set only after a successful start, so the early return above does not quit subsystems that
    // never came up.
    impl->Video.Initialized = true;
    std::string failure;
    // Tries with multisampling if asked for, then without. When both attempts fail, the message is
    // the second one's, as each failure overwrites the string.
    if (!(options.Multisample && impl->Create(options, true, failure)) && !impl->Create(options, false, failure))
    {
        error = failure;
        return nullptr;
    }
    // Without vertical sync (a virtual display has none) the program paces its own frames.
    impl->VSynced = options.VSync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.VSync)
    {
        // Said outright, because a driver may wait for the refresh by default.
        SDL_GL_SetSwapInterval(0);
    }
    // The cached size starts at 0 x 0; without this, touches would all land at the origin until
    // the first resize.
    impl->RefreshDrawableSize();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl)
    : _impl(std::move(impl))
{}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
Window::~Window() = default;

void Window::PumpEvents(Input& input, WindowListener& listener)
{
    SDL_Event event;
    // Drains the whole queue, so several motions of one finger may reach the input in a single
    // call.
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
            case SDL_QUIT:
                Application::Quit();
                break;
            case SDL_KEYDOWN:
                // Escape and back are the game's to answer (a pause or quit question, closing a window); closing
                // the window is how the desktop quits at once.
                if ((event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) && !event.key.repeat)
                {
                    // A held key counts once because its repeats are filtered out; Backspace below
                    // lets repeats through, so holding it keeps deleting.
                    input.Back();
                }
                else if (event.key.keysym.sym == SDLK_BACKSPACE)
                {
                    input.TypeBackspace();
                }
                break;
            case SDL_TEXTINPUT:
                input.TypeText(event.text.text);
                break;
            case SDL_FINGERDOWN:
                input.FingerDown(FingerKey(event.tfinger.touchId, event.tfinger.fingerId),
                                 _impl->FingerPixels(event.tfinger.x, event.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                input.FingerMove(FingerKey(event.tfinger.touchId, event.tfinger.fingerId),
                                 _impl->FingerPixels(event.tfinger.x, event.tfinger.y));
                break;
            case SDL_FINGERUP:
                input.FingerUp(FingerKey(event.tfinger.touchId, event.tfinger.fingerId),
                               _impl->FingerPixels(event.tfinger.x, event.tfinger.y));
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                {
                    _impl->RefreshDrawableSize();
                    // The size is refreshed first, so that the listener and the touches that
                    // follow agree on it.
                    listener.Resized(_impl->DrawableWidth, _impl->DrawableHeight);
                }
                else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                {
                    // A finger lifted outside the window would otherwise stay down.
                    input.CancelAll();
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                listener.Paused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                listener.Paused(false);
                break;
            default:
                break;
        }
    }
}

void Window::SwapBuffers()
{
    SDL_GL_SwapWindow(_impl->Handle);
}

int Window::Width() const
{
    int w = 0;
    // Asked of SDL at each call, unlike the drawable size, which is the one cached at the last
    // size change.
    SDL_GetWindowSize(_impl->Handle, &w, nullptr);
    return w;
}

int Window::Height() const
{
    int h = 0;
    SDL_GetWindowSize(_impl->Handle, nullptr, &h);
    return h;
}

int Window::DrawableWidth() const
{
    return _impl->DrawableWidth;
}

int Window::DrawableHeight() const
{
    return _impl->DrawableHeight;
}

std::string_view Window::VideoDriver() const
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL returns null when no video driver is running, and a string_view must not be built from
    // null.
    return driver ? driver : "";
}

bool Window::Multisampled() const
{
    return _impl->Multisampled;
}

bool Window::VSynced() const
{
    return _impl->VSynced;
}

} // namespace Engine
