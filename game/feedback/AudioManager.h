#pragma once

#include "game/core/GenericMBSingletone.h"

namespace Brindlemoss::Casual::SDK
{

enum class AudioClipsEnum
{
    CoinCollected = 0,
    Finish = 1,
    Tap = 2,
    Deceleration = 3,
    SkinSelect = 4,
    SkinSelectFinish = 5,
    Water = 6,
    Impact = 7,
    Beep = 8,
};

// Music and interface sounds, following the settings switches.
class AudioManager : public GenericMBSingletone<AudioManager>
{
    ENGINE_COMPONENT("AudioManager")
public:
    void InitializeAudio();
    void MuteMusic(bool mute);
    void MuteSounds(bool mute);
    // One interface sound, unless sounds are switched off.
    void PlaySound(AudioClipsEnum soundType);
    int SoundsPlayed() const { return _soundsPlayed; }

    bool MusicMuted() const { return _musicMuted; }
    bool SoundsMuted() const { return _soundsMuted; }
    bool Initialized() const { return _initialized; }

private:
    bool _initialized = false;
    bool _musicMuted = false;
    bool _soundsMuted = false;
    int _soundsPlayed = 0;
};

} // namespace Brindlemoss::Casual::SDK
