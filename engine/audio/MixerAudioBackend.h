#pragma once

#include "engine/audio/MixingAudioBackend.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine
{

// Sound on the device through SDL_mixer: the device is opened by SDL_mixer and fed by the game's own mixer
// (MixingAudioBackend, as the mixer's one hooked stream), so every sound and the music fade in and out by the
// sample. With no sound card it opens SDL's dummy driver, which mixes and discards.
class MixerAudioBackend : public MixingAudioBackend
{
public:
    // Opens the device; nullptr with a one-line reason in error when not even the dummy driver opens.
    static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
    // Opens the device when the first sound plays (or the driver is asked for): a start with nothing to hear
    // before its first frame does not wait on the sound system, and a run that never sounds neither opens nor
    // closes it (closing waits for two buffers to drain). When not even the dummy driver opens then, one error
    // line says so and every sound is silent.
    static std::unique_ptr<MixerAudioBackend> OpenAtFirstSound();
    ~MixerAudioBackend() override;

    std::string_view Name() const override { return "sdl_mixer"; }

    // SDL's audio driver in use ("pulseaudio", "alsa", "dummy", ...); "" when none opens.
    std::string_view DriverName() const;
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop, bool muted) override;

private:
    enum class DeviceState
    {
        NotYet,
        Open,
        Failed,
    };

    MixerAudioBackend() = default;
    bool EnsureDevice();
    bool StartDevice(std::string& error);

    DeviceState _device = DeviceState::NotYet;
};

} // namespace Engine
