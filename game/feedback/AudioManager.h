#pragma once

#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

// Music and interface sounds, following the settings switches.
class AudioManager : public GenericMBSingletone<AudioManager>
{
    ENGINE_COMPONENT("AudioManager")
public:
    void InitializeAudio();
    void MuteMusic(bool mute);
    void MuteSounds(bool mute);

    bool MusicMuted() const { return _musicMuted; }
    bool SoundsMuted() const { return _soundsMuted; }
    bool Initialized() const { return _initialized; }

private:
    bool _initialized = false;
    bool _musicMuted = false;
    bool _soundsMuted = false;
};

} // namespace Brindlemoss::Casual::SDK
