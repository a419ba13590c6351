#pragma once

#include "engine/audio/AudioBackend.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine
{

// Mixes the voices itself into interleaved 16-bit frames, whoever asks for them: the device's thread (the SDL
// backend below it) or a test rendering the mix frame by frame. Every start, stop, cut and volume change is a
// ramp of FADE_SECONDS, and a clip that ends without one gets it over its last samples, so no sound begins
// or ends in a click. Mono clips sound in both channels; a clip at another rate is resampled.
class MixingAudioBackend : public AudioBackend
{
public:
    static constexpr double FADE_SECONDS = 0.006;
    static constexpr size_t MAX_VOICES = 32;

    explicit MixingAudioBackend(int outputRate = 44100, int outputChannels = 2);
    ~MixingAudioBackend() override;

    std::string_view Name() const override { return "mixer"; }

    // A streamed clip (the music) replaces the streamed one still playing, which fades out under it. With every
    // voice busy the oldest short sound gives way.
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop, bool muted) override;
    // Fades the voice out; it reads as stopped at once.
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume, bool muted) override;

    // The next frames of the mix, OutputChannels() samples each, added voices clipped to 16 bits.
    void Render(int16_t* out, size_t frames);

    int OutputRate() const { return _rate; }

    int OutputChannels() const { return _channels; }

    // Changes the output format (the device may give another than asked); voices keep playing.
    void SetOutputFormat(int rate, int channels);

private:
    struct Voice
    {
        VoiceId Id = 0;
        std::shared_ptr<const AudioClip> Clip;
        double Position = 0.0; // in the clip's frames
        double Step = 1.0;     // clip frames per output frame
        float Gain = 0.0f;     // now
        float Target = 0.0f;   // where the ramp goes
        bool Loop = false;
        bool Stopping = false; // fading out to its end
        uint64_t Started = 0;  // order of starting, for giving way
    };

    Voice* Find(VoiceId voice);
    const Voice* Find(VoiceId voice) const;
    void BeginFadeOut(Voice& voice);

    mutable std::mutex _lock;
    std::array<Voice, MAX_VOICES> _voices{};
    std::vector<float> _scratch;
    int _rate;
    int _channels;
    uint64_t _starts = 0;
};

} // namespace Engine
