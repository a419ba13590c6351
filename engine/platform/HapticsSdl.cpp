/*
 * Finds a haptic device through SDL that can rumble and wraps it for Haptics. Opening starts SDL's
 * haptic subsystem, and the returned object takes over both the open device and that start,
 * undoing them when it is destroyed. When no device fits, the function undoes the start itself.
 */
#include "engine/platform/HapticsSdl.h"

#include <SDL.h>

namespace Engine
{

namespace
{

class SdlRumble : public HapticDevice
{
public:
    SdlRumble(SDL_Haptic* haptic, std::string name)
        : _haptic(haptic)
        , _name(std::move(name))
    {}

    ~SdlRumble() override
    {
        // The device has to be closed while the subsystem is still running.
        SDL_HapticClose(_haptic);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }

    void Play(HapticKind kind) override
    {
        SDL_HapticRumblePlay(_haptic, Haptics::Strength(kind),
                             static_cast<Uint32>(Haptics::DurationMilliseconds(kind)));
    }

    std::string_view Name() const override { return _name; }

private:
    SDL_Haptic* _haptic;
    std::string _name;
};

} // namespace

std::unique_ptr<HapticDevice> OpenSdlRumbleDevice(std::string& status)
{
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0)
    {
        status = std::string("haptics unavailable: ") + SDL_GetError();
        return nullptr;
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i)
    {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic)
        {
            continue;
        }
        // Support alone is not enough: SDL needs the rumble effect set up before
        // SDL_HapticRumblePlay can be used.
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0)
        {
            const char* name = SDL_HapticName(i);
            status = std::string("rumble on ") + (name ? name : "a haptic device");
            return std::make_unique<SdlRumble>(haptic, name ? name : "haptic device");
        }
        // A device that cannot rumble is released before the next one is tried.
        SDL_HapticClose(haptic);
    }
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    status = "no haptic device";
    return nullptr;
}

} // namespace Engine
