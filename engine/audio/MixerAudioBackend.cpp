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

constexpr int MIXING_CHANNELS = 16;
constexpr int OUTPUT_RATE = 44100;
constexpr int OUTPUT_CHUNK = 1024;

int MixerVolume(float volume, bool muted)
{
    return muted ? 0 : static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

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

struct MixerAudioBackend::Impl
{
    // A backend made by OpenAtFirstSound opens the device when the first sound plays.
    enum class DeviceState
    {
        NotYet,
        Open,
        Failed,
    };

    DeviceState Device = DeviceState::NotYet;

    // The music keeps its WAV bytes: SDL_mixer streams from them while it plays.
    struct Music
    {
        std::vector<uint8_t> Wav;
        Mix_Music* Stream = nullptr;
    };

    std::map<const AudioClip*, std::shared_ptr<const AudioClip>> Held;
    std::map<const AudioClip*, Mix_Chunk*> Chunks;
    std::map<const AudioClip*, Music> Musics;
    std::vector<VoiceId> ChannelVoice = std::vector<VoiceId>(MIXING_CHANNELS, 0);
    VoiceId MusicVoice = 0;

    ~Impl()
    {
        if (Device != DeviceState::Open)
        {
            return;
        }
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [clip, chunk] : Chunks)
        {
            Mix_FreeChunk(chunk);
        }
        for (auto& [clip, music] : Musics)
        {
            Mix_FreeMusic(music.Stream);
        }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Clips are held while a decoded copy exists, so the address stays a valid key.
    void Hold(const std::shared_ptr<const AudioClip>& clip) { Held.emplace(clip.get(), clip); }

    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip)
    {
        if (auto it = Chunks.find(clip.get()); it != Chunks.end())
        {
            return it->second;
        }
        const std::vector<uint8_t> wav = clip->EncodeWav();
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        if (!chunk)
        {
            Log::Error("sound '" + clip->Name + "' could not be prepared for mixing: " + Mix_GetError());
        }
        Hold(clip);
        Chunks.emplace(clip.get(), chunk);
        return chunk;
    }

    Mix_Music* MusicFor(const std::shared_ptr<const AudioClip>& clip)
    {
        if (auto it = Musics.find(clip.get()); it != Musics.end())
        {
            return it->second.Stream;
        }
        Music& music = Musics[clip.get()];
        music.Wav = clip->EncodeWav();
        music.Stream = Mix_LoadMUS_RW(SDL_RWFromConstMem(music.Wav.data(), static_cast<int>(music.Wav.size())), 1);
        if (!music.Stream)
        {
            Log::Error("music '" + clip->Name + "' could not be opened for streaming: " + Mix_GetError());
        }
        Hold(clip);
        return music.Stream;
    }

    int ChannelOf(VoiceId voice) const
    {
        auto it = std::find(ChannelVoice.begin(), ChannelVoice.end(), voice);
        return it == ChannelVoice.end() ? -1 : static_cast<int>(it - ChannelVoice.begin());
    }
};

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
    Mix_AllocateChannels(MIXING_CHANNELS);
    return true;
}

} // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error)
{
    if (!OpenDeviceOrDummy(error))
    {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->Device = Impl::DeviceState::Open;
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(std::move(impl)));
}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::OpenAtFirstSound()
{
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(std::make_unique<Impl>()));
}

bool MixerAudioBackend::EnsureDevice() const
{
    if (_impl->Device == Impl::DeviceState::NotYet)
    {
        std::string error;
        _impl->Device = OpenDeviceOrDummy(error) ? Impl::DeviceState::Open : Impl::DeviceState::Failed;
        if (_impl->Device == Impl::DeviceState::Failed)
        {
            Log::Error(error + "; the game is silent");
        }
    }
    return _impl->Device == Impl::DeviceState::Open;
}

MixerAudioBackend::MixerAudioBackend(std::unique_ptr<Impl> impl)
    : _impl(std::move(impl))
{}

MixerAudioBackend::~MixerAudioBackend() = default;

std::string_view MixerAudioBackend::DriverName() const
{
    if (!EnsureDevice())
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
    if (clip->Streamed)
    {
        Mix_Music* music = _impl->MusicFor(clip);
        if (!music)
        {
            return 0;
        }
        Mix_HaltMusic();
        Mix_VolumeMusic(MixerVolume(volume, muted));
        if (Mix_PlayMusic(music, loop ? -1 : 1) != 0)
        {
            Log::Error("music '" + clip->Name + "' did not start: " + Mix_GetError());
            return 0;
        }
        _impl->MusicVoice = NewVoiceId();
        return _impl->MusicVoice;
    }
    Mix_Chunk* chunk = _impl->ChunkFor(clip);
    if (!chunk)
    {
        return 0;
    }
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= MIXING_CHANNELS)
    {
        // Every channel busy: a casual game's sounds are short, so this sound is simply dropped.
        return 0;
    }
    Mix_Volume(channel, MixerVolume(volume, muted));
    const VoiceId voice = NewVoiceId();
    _impl->ChannelVoice[static_cast<size_t>(channel)] = voice;
    return voice;
}

void MixerAudioBackend::Stop(VoiceId voice)
{
    // A voice exists only once the device is open.
    if (voice == 0)
    {
        return;
    }
    if (voice == _impl->MusicVoice)
    {
        Mix_HaltMusic();
        _impl->MusicVoice = 0;
        return;
    }
    if (const int channel = _impl->ChannelOf(voice); channel >= 0)
    {
        Mix_HaltChannel(channel);
        _impl->ChannelVoice[static_cast<size_t>(channel)] = 0;
    }
}

bool MixerAudioBackend::IsPlaying(VoiceId voice) const
{
    if (voice == 0)
    {
        return false;
    }
    if (voice == _impl->MusicVoice)
    {
        return Mix_PlayingMusic() != 0;
    }
    const int channel = _impl->ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void MixerAudioBackend::SetVolume(VoiceId voice, float volume, bool muted)
{
    if (voice != 0 && voice == _impl->MusicVoice)
    {
        Mix_VolumeMusic(MixerVolume(volume, muted));
    }
    else if (const int channel = _impl->ChannelOf(voice); voice != 0 && channel >= 0)
    {
        Mix_Volume(channel, MixerVolume(volume, muted));
    }
}

} // namespace Engine
