/*
 * Drives at most one voice on the process's backend. Play stops the old voice and keeps the new
 * one's id, to which later volume and mute changes are sent. The id stays set when a clip runs out
 * by itself, so IsPlaying also asks the backend.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace Engine
{

void AudioSource::Reflect(TypeBuilder<AudioSource>& t)
{
    t.Field("clip", &AudioSource::_clip)
        .Custom("volume", [](AudioSource& s, const FieldValue& v) { s._volume = std::clamp(v.AsFloat(), 0.0f, 1.0f); })
        .Field("loop", &AudioSource::_loop)
        .Field("playOnAwake", &AudioSource::_playOnAwake)
        .Field("mute", &AudioSource::_mute);
}

void AudioSource::SetClip(std::string name)
{
    // Setting the same name again leaves the sound playing.
    if (name != _clip)
    {
        Stop();
        _clip = std::move(name);
    }
}

void AudioSource::SetVolume(float volume)
{
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (_voice)
    {
        Audio::Backend().SetVolume(_voice, _volume, _mute);
    }
}

void AudioSource::SetMute(bool mute)
{
    _mute = mute;
    if (_voice)
    {
        Audio::Backend().SetVolume(_voice, _volume, _mute);
    }
}

void AudioSource::Play()
{
    Stop();
    if (_clip.empty())
    {
        return;
    }
    AudioBackend& backend = Audio::Backend();
    // The backend may return 0, which leaves the source without a voice, just as after Stop.
    _voice = backend.Play(backend.PlaysSamples() ? AudioLibrary::Load(_clip) : AudioLibrary::LoadSilent(_clip), _volume,
                          _loop, _mute);
}

void AudioSource::Stop()
{
    if (_voice)
    {
        Audio::Backend().Stop(_voice);
        _voice = 0;
    }
}

bool AudioSource::IsPlaying() const
{
    return _voice != 0 && Audio::Backend().IsPlaying(_voice);
}

void AudioSource::OnEnable()
{
    if (_playOnAwake)
    {
        Play();
    }
}

void AudioSource::OnDisable()
{
    Stop();
}

} // namespace Engine
