/*
 * Holds the process's one backend and implements the silent one, which reduces playback to
 * records. Play appends a record with its start time, Stop stamps an end time, and the queries
 * work out the rest from the clock when asked. Nothing runs as time passes: a voice that does not
 * loop ends once the clock moves past its length.
 */
#include "engine/audio/AudioBackend.h"

#include "engine/scene/Runtime.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace Engine
{

namespace
{

constexpr size_t VOICE_HISTORY_LIMIT = 512;

std::unique_ptr<AudioBackend>& CurrentBackend()
{
    static std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
    return backend;
}

} // namespace

VoiceId AudioBackend::NewVoiceId()
{
    // Starts at 1 because 0 means no voice.
    static std::atomic<VoiceId> next{1};
    return next++;
}

SilentAudioBackend::SilentAudioBackend(std::function<double()> clock)
    : _clock(std::move(clock))
{}

double SilentAudioBackend::Now() const
{
    if (_clock)
    {
        return _clock();
    }
    return Runtime::HasCurrent() ? Runtime::Current().TimeData().UnscaledElapsed : 0.0;
}

VoiceId SilentAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop, bool muted)
{
    if (!clip)
    {
        return 0;
    }
    if (_voices.size() >= VOICE_HISTORY_LIMIT)
    {
        // Drops the older half at once, 256 of 512, so most calls erase nothing. Ids of dropped
        // voices are no longer found and read as not playing.
        _voices.erase(_voices.begin(), _voices.begin() + VOICE_HISTORY_LIMIT / 2);
    }
    VoiceInfo voice;
    voice.Id = NewVoiceId();
    voice.Clip = clip->Name;
    voice.Volume = volume;
    voice.Loop = loop;
    voice.Muted = muted;
    voice.StartTime = Now();
    voice.ClipSeconds = clip->DurationSeconds();
    _voices.push_back(voice);
    return voice.Id;
}

// The pointer leads into _voices, so a later Play may invalidate it.
const VoiceInfo* SilentAudioBackend::Find(VoiceId voice) const
{
    auto it = std::find_if(_voices.begin(), _voices.end(), [voice](const VoiceInfo& v) { return v.Id == voice; });
    return it == _voices.end() ? nullptr : &*it;
}

VoiceInfo* SilentAudioBackend::FindMutable(VoiceId voice)
{
    return const_cast<VoiceInfo*>(std::as_const(*this).Find(voice));
}

void SilentAudioBackend::Stop(VoiceId voice)
{
    // A voice that already ended keeps its record unchanged; one that is playing was just found,
    // so FindMutable cannot return null here.
    if (IsPlaying(voice))
    {
        FindMutable(voice)->StopTime = Now();
    }
}

bool SilentAudioBackend::IsPlaying(VoiceId voice) const
{
    const VoiceInfo* v = Find(voice);
    if (!v || v->StopTime >= 0.0)
    {
        return false;
    }
    return v->Loop || Now() < v->StartTime + v->ClipSeconds;
}

void SilentAudioBackend::SetVolume(VoiceId voice, float volume, bool muted)
{
    if (VoiceInfo* v = FindMutable(voice))
    {
        v->Volume = volume;
        v->Muted = muted;
    }
}

double SilentAudioBackend::PlayedSeconds(VoiceId voice) const
{
    const VoiceInfo* v = Find(voice);
    if (!v)
    {
        return 0.0;
    }
    const double end = v->StopTime >= 0.0 ? v->StopTime : Now();
    // A 2 s clip started at 10 and asked about at 15 gives 2, or 5 when looping. The max covers a
    // clock reading earlier than the start.
    const double played = std::max(0.0, end - v->StartTime);
    return v->Loop ? played : std::min(played, v->ClipSeconds);
}

std::vector<VoiceInfo> SilentAudioBackend::PlayingVoices() const
{
    std::vector<VoiceInfo> playing;
    for (const VoiceInfo& v : _voices)
    {
        if (IsPlaying(v.Id))
        {
            playing.push_back(v);
        }
    }
    return playing;
}

AudioBackend& Audio::Backend()
{
    return *CurrentBackend();
}

std::unique_ptr<AudioBackend> Audio::SetBackend(std::unique_ptr<AudioBackend> backend)
{
    if (!backend)
    {
        backend = std::make_unique<SilentAudioBackend>();
    }
    return std::exchange(CurrentBackend(), std::move(backend));
}

} // namespace Engine
