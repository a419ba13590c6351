#pragma once

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine
{

// Sound through SDL_mixer: streamed clips (music) play as the one music stream, the others as sound chunks
// on mixing channels. With no sound card it opens SDL's dummy driver, which mixes and discards.
class MixerAudioBackend : public AudioBackend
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
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume, bool muted) override;

private:
    struct Impl;
    bool EnsureDevice() const;
    explicit MixerAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine
