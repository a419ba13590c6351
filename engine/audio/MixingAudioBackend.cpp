/*
 * Mixes the playing clips into one 16-bit interleaved output stream. Play puts a clip into a voice
 * slot; Stop and SetVolume change the gain a voice is heading for, and Render moves the gain
 * there, resamples and sums the voices, and frees a slot once its sound is over. Callers and the
 * device's hook share the slots, so each public method that reads or changes them takes _lock,
 * while Find and BeginFadeOut rely on it being held. A slot without a Clip is free; one with a
 * Clip but Id 0 is fading out.
 */
#include "engine/audio/MixingAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

namespace
{

float TargetGain(float volume, bool muted)
{
    return muted ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

// The clip's sample at a fractional frame, one channel, read linearly between its neighbours; past the end it
// wraps for a loop and is silent otherwise.
float SampleAt(const AudioClip& clip, double position, int channel, bool loop)
{
    const size_t frames = clip.Samples.size() / static_cast<size_t>(clip.Channels);
    const size_t first = static_cast<size_t>(position);
    const float t = static_cast<float>(position - static_cast<double>(first));
    // A mono clip feeds both sides: channel 1 is brought down to channel 0.
    const int c = std::min(channel, clip.Channels - 1);
    auto at = [&](size_t frame) -> float {
        if (frame >= frames)
        {
            if (!loop)
            {
                return 0.0f;
            }
            // On a loop's last frame the right-hand neighbour is frame 0, so the seam is
            // interpolated like the rest.
            frame %= frames;
        }
        return static_cast<float>(clip.Samples[frame * static_cast<size_t>(clip.Channels) + static_cast<size_t>(c)]);
    };
    const float a = at(first);
    return t == 0.0f ? a : a + (at(first + 1) - a) * t;
}

} // namespace

// The lower limits keep later divisions by the rate and channel count away from zero.
MixingAudioBackend::MixingAudioBackend(int outputRate, int outputChannels)
    : _rate(std::max(outputRate, 1000))
    , _channels(std::clamp(outputChannels, 1, 8))
{}

MixingAudioBackend::~MixingAudioBackend() = default;

void MixingAudioBackend::SetOutputFormat(int rate, int channels)
{
    std::lock_guard guard(_lock);
    _rate = std::max(rate, 1000);
    _channels = std::clamp(channels, 1, 8);
    // Voices already sounding took their step from the old rate and would change pitch without
    // this.
    for (Voice& voice : _voices)
    {
        if (voice.Clip)
        {
            voice.Step = static_cast<double>(voice.Clip->SampleRate) / _rate;
        }
    }
}

MixingAudioBackend::Voice* MixingAudioBackend::Find(VoiceId voice)
{
    for (Voice& v : _voices)
    {
        // Fading voices have Id 0, so a lookup of 0 must not match them.
        if (voice != 0 && v.Id == voice)
        {
            return &v;
        }
    }
    return nullptr;
}

const MixingAudioBackend::Voice* MixingAudioBackend::Find(VoiceId voice) const
{
    return const_cast<MixingAudioBackend*>(this)->Find(voice);
}

void MixingAudioBackend::BeginFadeOut(Voice& voice)
{
    voice.Stopping = true;
    voice.Target = 0.0f;
    // Its id goes: the game sees it stopped while its last few milliseconds fade.
    voice.Id = 0;
}

VoiceId MixingAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop, bool muted)
{
    // Render divides by Channels and advances by SampleRate, so a clip without valid ones never
    // reaches a slot.
    if (!clip || clip->Samples.empty() || clip->Channels < 1 || clip->SampleRate <= 0)
    {
        return 0;
    }
    std::lock_guard guard(_lock);
    Voice* slot = nullptr;
    for (Voice& v : _voices)
    {
        // A new streamed clip replaces the current one; the old keeps its slot while it fades, so
        // the two overlap briefly.
        if (clip->Streamed && v.Clip && v.Clip->Streamed && !v.Stopping)
        {
            BeginFadeOut(v);
        }
    }
    for (Voice& v : _voices)
    {
        if (!v.Clip)
        {
            slot = &v;
            break;
        }
    }
    if (!slot)
    {
        // Every slot sounds: the oldest short sound makes room (a fading one first), cut, as a full mixer must.
        for (Voice& v : _voices)
        {
            if (v.Clip->Streamed)
            {
                continue;
            }
            // With start numbers 5 (playing), 7 and 9 (both fading), 7 is taken: fading beats
            // playing, then the lowest number wins.
            if (!slot || (v.Stopping && !slot->Stopping) ||
                (v.Stopping == slot->Stopping && v.Started < slot->Started))
            {
                slot = &v;
            }
        }
        if (!slot)
        {
            return 0;
        }
    }
    Voice voice;
    voice.Id = NewVoiceId();
    voice.Clip = clip;
    // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz output advances 0.5.
    voice.Step = static_cast<double>(clip->SampleRate) / _rate;
    // Starting from zero lets Render ramp the sound in, which avoids a click.
    voice.Gain = 0.0f;
    voice.Target = TargetGain(volume, muted);
    voice.Loop = loop;
    voice.Started = ++_starts;
    *slot = std::move(voice);
    return slot->Id;
}

void MixingAudioBackend::Stop(VoiceId voice)
{
    std::lock_guard guard(_lock);
    if (Voice* v = Find(voice))
    {
        BeginFadeOut(*v);
    }
}

bool MixingAudioBackend::IsPlaying(VoiceId voice) const
{
    std::lock_guard guard(_lock);
    return Find(voice) != nullptr;
}

void MixingAudioBackend::SetVolume(VoiceId voice, float volume, bool muted)
{
    std::lock_guard guard(_lock);
    if (Voice* v = Find(voice))
    {
        v->Target = TargetGain(volume, muted);
    }
}

void MixingAudioBackend::Render(int16_t* out, size_t frames)
{
    std::lock_guard guard(_lock);
    const size_t channels = static_cast<size_t>(_channels);
    _scratch.assign(frames * channels, 0.0f);
    const float rampStep = static_cast<float>(1.0 / (FADE_SECONDS * _rate));
    for (Voice& voice : _voices)
    {
        if (!voice.Clip)
        {
            continue;
        }
        const AudioClip& clip = *voice.Clip;
        const double length = static_cast<double>(clip.Samples.size() / static_cast<size_t>(clip.Channels));
        // Counted in clip frames, as Position is, whereas rampStep is per output frame.
        const double fadeFrames = FADE_SECONDS * clip.SampleRate;
        bool ended = false;
        for (size_t f = 0; f < frames; ++f)
        {
            if (!voice.Loop && voice.Position >= length)
            {
                ended = true;
                break;
            }
            // The ramp: a full swing takes FADE_SECONDS, a smaller change proportionally less.
            if (voice.Gain < voice.Target)
            {
                voice.Gain = std::min(voice.Target, voice.Gain + rampStep);
            }
            else if (voice.Gain > voice.Target)
            {
                voice.Gain = std::max(voice.Target, voice.Gain - rampStep);
            }
            if (voice.Stopping && voice.Gain <= 0.0f)
            {
                ended = true;
                break;
            }
            // A copy, so the end fade below doesn't disturb the ramp kept in voice.Gain.
            float gain = voice.Gain;
            // A clip that ends on its own fades over its last frames, whatever its samples do there.
            if (!voice.Loop && length - voice.Position < fadeFrames)
            {
                gain *= static_cast<float>((length - voice.Position) / fadeFrames);
            }
            // A muted voice skips the sampling but still advances, so unmuting resumes mid-sound.
            if (gain > 0.0f)
            {
                for (size_t c = 0; c < channels; ++c)
                {
                    // Past the second channel a device gets silence: the game's sounds are stereo at most.
                    if (c < 2)
                    {
                        _scratch[f * channels + c] +=
                            gain * SampleAt(clip, voice.Position, static_cast<int>(c), voice.Loop);
                    }
                }
            }
            voice.Position += voice.Step;
            if (voice.Loop && voice.Position >= length)
            {
                // Subtracting keeps the fraction: with length 100, position 100.25 becomes 0.25,
                // not 0.
                voice.Position -= length;
            }
        }
        if (ended)
        {
            // Frees the slot and drops its reference to the clip.
            voice = Voice{};
        }
    }
    for (size_t i = 0; i < frames * channels; ++i)
    {
        // Voices can add up beyond 16 bits: two samples of 20000 make 40000, held at 32767 instead
        // of wrapping negative.
        out[i] = static_cast<int16_t>(std::clamp(std::lround(_scratch[i]), -32768L, 32767L));
    }
}

} // namespace Engine
