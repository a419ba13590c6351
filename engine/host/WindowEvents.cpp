/*
 * Adapts one window's event callbacks to a world: input goes straight to the world's input object,
 * while resizes and pauses pass through a small listener.
 */
#include "engine/host/WindowEvents.h"

#include "engine/platform/Window.h"
#include "engine/scene/Runtime.h"

namespace Engine
{

namespace
{

class WorldListener final : public WindowListener
{
public:
    explicit WorldListener(Runtime& world)
        : _world(world)
    {}

    void Resized(int drawableWidth, int drawableHeight) override
    {
        _world.SetScreenSize(drawableWidth, drawableHeight);
    }

    void Paused(bool paused) override { _world.SendApplicationPause(paused); }

private:
    Runtime& _world;
};

} // namespace

void PumpWindowEvents(Window& window, Runtime& world)
{
    // Lives only for this call, so the window must not keep it.
    WorldListener listener(world);
    window.PumpEvents(world.GetInput(), listener);
}

} // namespace Engine
