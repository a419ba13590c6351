#include "engine/audio/MixerAudioBackend.h"

#include "engine/platform/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace Engine
{

namespace
{

constexpr int OUTPUT_RATE = 44100;
constexpr int OUTPUT_CHUNK = 1024;

bool OpenDevice(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(OUTPUT_RATE, AUDIO_S16SYS, 2, OUTPUT_CHUNK) != 0)
    {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

namespace
{

// A Linux machine without sound cards (a server, a container): asking ALSA there only prints its own
// complaints to stderr, so the dummy driver is taken at once unless the user named a driver or a sound server.
bool NoSoundHardware()
{
#ifdef __linux__
    std::error_code ec;
    return !std::getenv("SDL_AUDIODRIVER") && !std::getenv("PULSE_SERVER") && !std::filesystem::exists("/dev/snd", ec);
#else
    return false;
#endif
}

// Opens the device, on SDL's dummy driver where there is no sound card or the device fails; false with the
// reason when not even the dummy driver opens.
bool OpenDeviceOrDummy(std::string& error)
{
    std::string first;
    const bool noHardware = NoSoundHardware();
    if (noHardware)
    {
        first = "no sound card";
    }
    if (noHardware || !OpenDevice(first))
    {
        // No sound card (or no sound server): the dummy driver still runs the mixer, so the game's timing and
        // sound bookkeeping behave as with a device.
        // Override: a driver named in the environment would otherwise win over the hint.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        std::string second;
        if (!OpenDevice(second))
        {
            error = "no sound device (" + first + ") and SDL's dummy audio driver failed too (" + second + ")";
            return false;
        }
        Log::Warning("no sound device (" + first + "); sound goes to SDL's dummy driver");
    }
    // Every sound goes through the game's own mixer, hooked in as SDL_mixer's one stream.
    Mix_AllocateChannels(0);
    return true;
}

// SDL_mixer's hook: the device's next bytes, in the format it was opened with (16-bit samples).
void FillFromMixer(void* mixer, Uint8* stream, int bytes)
{
    auto* self = static_cast<MixingAudioBackend*>(mixer);
    const size_t frames = static_cast<size_t>(bytes) / sizeof(int16_t) / static_cast<size_t>(self->OutputChannels());
    self->Render(reinterpret_cast<int16_t*>(stream), frames);
}

} // namespace

bool MixerAudioBackend::StartDevice(std::string& error)
{
    if (!OpenDeviceOrDummy(error))
    {
        return false;
    }
    int rate = OUTPUT_RATE;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    Mix_QuerySpec(&rate, &format, &channels);
    SetOutputFormat(rate, channels);
    Mix_HookMusic(FillFromMixer, static_cast<MixingAudioBackend*>(this));
    return true;
}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error)
{
    std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
    if (!backend->StartDevice(error))
    {
        backend->_device = DeviceState::Failed;
        return nullptr;
    }
    backend->_device = DeviceState::Open;
    return backend;
}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::OpenAtFirstSound()
{
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

bool MixerAudioBackend::EnsureDevice()
{
    if (_device == DeviceState::NotYet)
    {
        std::string error;
        _device = StartDevice(error) ? DeviceState::Open : DeviceState::Failed;
        if (_device == DeviceState::Failed)
        {
            Log::Error(error + "; the game is silent");
        }
    }
    return _device == DeviceState::Open;
}

MixerAudioBackend::~MixerAudioBackend()
{
    if (_device != DeviceState::Open)
    {
        return;
    }
    // The hook goes before the mixer it calls.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string_view MixerAudioBackend::DriverName() const
{
    if (!const_cast<MixerAudioBackend*>(this)->EnsureDevice())
    {
        return "";
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "";
}

VoiceId MixerAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop, bool muted)
{
    if (!clip || clip->Samples.empty() || !EnsureDevice())
    {
        return 0;
    }
    return MixingAudioBackend::Play(clip, volume, loop, muted);
}

} // namespace Engine
