#include "game/feedback/AudioManager.h"

#include "game/core/GameManager.h"

namespace Brindlemoss::Casual::SDK
{

void AudioManager::InitializeAudio()
{
    _initialized = true;
    if (const GameManager* game = GameManager::Instance())
    {
        MuteMusic(game->MusicMuted);
        MuteSounds(game->SoundsMuted);
    }
}

void AudioManager::MuteMusic(bool mute)
{
    _musicMuted = mute;
}

void AudioManager::MuteSounds(bool mute)
{
    _soundsMuted = mute;
}

} // namespace Brindlemoss::Casual::SDK

namespace Brindlemoss::Casual::SDK
{

void AudioManager::PlaySound(AudioClipsEnum /*soundType*/)
{
    const GameManager* game = GameManager::Instance();
    if (game && game->SoundsMuted)
    {
        return;
    }
    ++_soundsPlayed;
}

} // namespace Brindlemoss::Casual::SDK
