#include "engine/audio/MixerAudioBackend.h"

#include "engine/platform/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine
{

namespace
{

constexpr int OUTPUT_RATE = 44100;
constexpr int OUTPUT_CHUNK = 1024;

// The few entry points of SDL_mixer the device needs. On Linux the library is loaded when the first device opens:
// a run that never sounds (headless, the tools, most tests) then never maps it and the decoders it brings, some
// fourteen libraries and a few milliseconds of every start. Elsewhere (the web build links it statically) they
// are the linked functions.
struct MixerEntries
{
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_HookMusic) HookMusic = nullptr;
};

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// The library's name as the system installs it, then the development link to it.
constexpr const char* MIXER_LIBRARIES[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};
#endif

// SDL_mixer's entry points, or null with what went wrong (said the same way each time it is asked).
const MixerEntries* Mixer(std::string& error)
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    static MixerEntries loaded;
    static std::string failure;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        void* library = nullptr;
        for (const char* name : MIXER_LIBRARIES)
        {
            if ((library = SDL_LoadObject(name)) != nullptr)
            {
                break;
            }
        }
        if (!library)
        {
            failure = std::string("SDL_mixer (") + MIXER_LIBRARIES[0] + ") could not be loaded: " + SDL_GetError();
        }
        const auto take = [&](auto& entry, const char* name) {
            if (library && failure.empty())
            {
                entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(SDL_LoadFunction(library, name));
                if (!entry)
                {
                    failure = std::string("SDL_mixer has no ") + name + ": " + SDL_GetError();
                }
            }
        };
        take(loaded.OpenAudio, "Mix_OpenAudio");
        take(loaded.CloseAudio, "Mix_CloseAudio");
        take(loaded.AllocateChannels, "Mix_AllocateChannels");
        take(loaded.QuerySpec, "Mix_QuerySpec");
        take(loaded.HookMusic, "Mix_HookMusic");
        // The library stays loaded for the rest of the run, as a linked one would.
    }
    if (!failure.empty())
    {
        error = failure;
        return nullptr;
    }
    return &loaded;
#else
    (void)error;
    static const MixerEntries linked{&Mix_OpenAudio, &Mix_CloseAudio, &Mix_AllocateChannels, &Mix_QuerySpec,
                                     &Mix_HookMusic};
    return &linked;
#endif
}

bool OpenDevice(const MixerEntries& mixer, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        error = SDL_GetError();
        return false;
    }
    if (mixer.OpenAudio(OUTPUT_RATE, AUDIO_S16SYS, 2, OUTPUT_CHUNK) != 0)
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
bool OpenDeviceOrDummy(const MixerEntries& mixer, std::string& error)
{
    std::string first;
    const bool noHardware = NoSoundHardware();
    if (noHardware)
    {
        first = "no sound card";
    }
    if (noHardware || !OpenDevice(mixer, first))
    {
        // No sound card (or no sound server): the dummy driver still runs the mixer, so the game's timing and
        // sound bookkeeping behave as with a device.
        // Override: a driver named in the environment would otherwise win over the hint.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        std::string second;
        if (!OpenDevice(mixer, second))
        {
            error = "no sound device (" + first + ") and SDL's dummy audio driver failed too (" + second + ")";
            return false;
        }
        Log::Warning("no sound device (" + first + "); sound goes to SDL's dummy driver");
    }
    // Every sound goes through the game's own mixer, hooked in as SDL_mixer's one stream.
    mixer.AllocateChannels(0);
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
    const MixerEntries* mixer = Mixer(error);
    if (!mixer || !OpenDeviceOrDummy(*mixer, error))
    {
        return false;
    }
    int rate = OUTPUT_RATE;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    mixer->QuerySpec(&rate, &format, &channels);
    SetOutputFormat(rate, channels);
    mixer->HookMusic(FillFromMixer, static_cast<MixingAudioBackend*>(this));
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
    // The hook goes before the mixer it calls. An open device had the library's entry points.
    std::string unused;
    const MixerEntries* mixer = Mixer(unused);
    mixer->HookMusic(nullptr, nullptr);
    mixer->CloseAudio();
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
