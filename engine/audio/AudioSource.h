#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace Engine
{

// A sound source on a scene object: one clip by name (see AudioLibrary), played through the process's audio
// backend. Headless runs use the silent backend, which still tracks what plays and for how long.
class AudioSource : public Component
{
    ENGINE_COMPONENT("AudioSource")
public:
    static void Reflect(TypeBuilder<AudioSource>& t);

    const std::string& Clip() const { return _clip; }

    // Changing the clip stops the one playing.
    void SetClip(std::string name);

    float Volume() const { return _volume; }

    // Volume in [0, 1]; applies to the sound playing now.
    void SetVolume(float volume);

    bool Loop() const { return _loop; }

    void SetLoop(bool loop) { _loop = loop; }

    bool PlayOnAwake() const { return _playOnAwake; }

    void SetPlayOnAwake(bool play) { _playOnAwake = play; }

    bool Mute() const { return _mute; }

    // A muted source keeps playing silently, so unmuting resumes mid-sound.
    void SetMute(bool mute);

    // Plays the clip from its beginning, cutting off the sound playing now. A missing clip plays silence.
    void Play();
    void Stop();
    bool IsPlaying() const;

    VoiceId Voice() const { return _voice; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string _clip;
    float _volume = 1.0f;
    bool _loop = false;
    bool _playOnAwake = true;
    bool _mute = false;
    VoiceId _voice = 0;
};

} // namespace Engine
