#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

// One clip playing (or once played) on a backend.
using VoiceId = uint64_t;

struct VoiceInfo
{
    VoiceId Id = 0;
    std::string Clip;
    float Volume = 1.0f;
    bool Loop = false;
    bool Muted = false;
    double StartTime = 0.0;   // on the backend's clock, seconds
    double ClipSeconds = 0.0; // length of one pass through the clip
    double StopTime = -1.0;   // when Stop ended it; negative while not stopped
};

// Where sound goes: a device (the SDL_mixer backend of the windowed program) or nowhere (headless).
class AudioBackend
{
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view Name() const = 0;

    // Whether it plays the clips' samples; one that only keeps time is given clips of the right length that
    // were never synthesized.
    virtual bool PlaysSamples() const { return true; }
    // Starts the clip from its beginning; 0 when it cannot play (no clip: silence).
    virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop, bool muted) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Volume in [0, 1]; a muted voice plays on silently, as a muted source does.
    virtual void SetVolume(VoiceId voice, float volume, bool muted) = 0;

protected:
    // Voice ids are unique across backends, so a voice of a replaced backend never names a new one's.
    static VoiceId NewVoiceId();
};

// Plays nothing but keeps time: which clips play, since when and for how long, by its clock.
class SilentAudioBackend : public AudioBackend
{
public:
    // clock: seconds now; by default the running world's unscaled time (0 with no world).
    explicit SilentAudioBackend(std::function<double()> clock = {});

    std::string_view Name() const override { return "silent"; }

    bool PlaysSamples() const override { return false; }

    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop, bool muted) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume, bool muted) override;

    // Seconds the voice has sounded (or sounded before it ended); 0 for an unknown voice.
    double PlayedSeconds(VoiceId voice) const;
    // Voices playing now, oldest first.
    std::vector<VoiceInfo> PlayingVoices() const;

    // Voices started, oldest first (the oldest are dropped past a few hundred).
    const std::vector<VoiceInfo>& History() const { return _voices; }

    const VoiceInfo* Find(VoiceId voice) const;

private:
    double Now() const;
    VoiceInfo* FindMutable(VoiceId voice);

    std::function<double()> _clock;
    std::vector<VoiceInfo> _voices;
};

// The process's audio backend: silent until the program installs a device backend.
class Audio
{
public:
    static AudioBackend& Backend();
    // Installs a backend (nullptr: a fresh silent one); returns the previous one. Voices of the previous
    // backend read as not playing afterwards.
    static std::unique_ptr<AudioBackend> SetBackend(std::unique_ptr<AudioBackend> backend);
};

} // namespace Engine
