/*
 * Plays music and interface sounds according to the mute switches in GameManager, and passes
 * changes of the sounds switch on to other sources. Each AudioSourceController subscribes a
 * callback in Start and withdraws it in OnDestroy; MuteSounds runs the callbacks, and each one
 * reads the switch afresh. The switches are not stored here, so GameManager has to be updated
 * before MuteMusic or MuteSounds is called.
 */
#include "game/feedback/AudioManager.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/core/SdkLogger.h"

namespace Brindlemoss::Casual::SDK
{

using Brindlemoss::Services::SdkLogger;

// A linear search of the name table; a value missing from it gives "Unknown" rather than null, so
// the result can always be turned into a string.
const char* ToString(AudioClipsEnum sound)
{
    for (const auto& [name, value] : Engine::EnumNames<AudioClipsEnum>::Values)
    {
        if (value == sound)
        {
            return name;
        }
    }
    return "Unknown";
}

void AudioManager::Reflect(Engine::TypeBuilder<AudioManager>& t)
{
    t.Field("MusicSource", &AudioManager::MusicSource)
        .Field("EffectsSource", &AudioManager::EffectsSource)
        .Field("AudioClipsTypes", &AudioManager::AudioClipsTypes)
        .Field("AudioClips", &AudioManager::AudioClips);
}

void AudioManager::InitializeAudio()
{
    MuteMusic();
}

void AudioManager::MuteMusic()
{
    Engine::AudioSource* music = MusicSource.Get();
    if (!music)
    {
        return;
    }
    const GameManager* game = GameManager::Instance();
    // Without a GameManager the music counts as switched on.
    if (game && game->MusicMuted)
    {
        music->Stop();
    }
    else
    {
        music->Play();
    }
}

void AudioManager::MuteSounds()
{
    // A copy: a listener may leave the notification while it runs.
    const auto listeners = SoundEffects;
    for (const auto& listener : listeners)
    {
        if (listener)
        {
            listener();
        }
    }
}

void AudioManager::PlaySound(AudioClipsEnum soundType)
{
    const GameManager* game = GameManager::Instance();
    if (game && game->SoundsMuted)
    {
        return;
    }
    const auto found = std::find(AudioClipsTypes.begin(), AudioClipsTypes.end(), soundType);
    // For an unlisted sound this equals the size of the list. The check below catches that, as
    // well as a clip list shorter than the type list.
    const auto index = static_cast<size_t>(found - AudioClipsTypes.begin());
    Engine::AudioSource* effects = EffectsSource.Get();
    if (found == AudioClipsTypes.end() || index >= AudioClips.size() || !effects)
    {
        SdkLogger::Warning(SdkLogger::Format("Sount {0} not found", std::string(ToString(soundType))));
        return;
    }
    effects->SetClip(AudioClips[index]);
    effects->Play();
    ++_soundsPlayed;
}

int AudioManager::AddSoundEffectsListener(std::function<void()> listener)
{
    // Ids start at 1 and are not reused, which leaves 0 free to mean "not subscribed" in the
    // controller.
    const int id = _nextListenerId++;
    SoundEffects.push_back(std::move(listener));
    _listenerIds.push_back(id);
    return id;
}

void AudioManager::RemoveSoundEffectsListener(int id)
{
    const auto found = std::find(_listenerIds.begin(), _listenerIds.end(), id);
    // Ids and callbacks are matched by position, so if the public SoundEffects list was changed
    // directly and the lengths differ, nothing is removed.
    if (found == _listenerIds.end() || _listenerIds.size() != SoundEffects.size())
    {
        return;
    }
    const auto index = found - _listenerIds.begin();
    _listenerIds.erase(found);
    SoundEffects.erase(SoundEffects.begin() + index);
}

void AudioSourceController::Reflect(Engine::TypeBuilder<AudioSourceController>& /*t*/) {}

void AudioSourceController::Start()
{
    Source = Engine::Handle<Engine::AudioSource>(GetComponent<Engine::AudioSource>());
    if (AudioManager* audio = AudioManager::Instance())
    {
        // The callback captures this, so it must be withdrawn before the controller goes away.
        _listenerId = audio->AddSoundEffectsListener([this] { UpdateAudioSource(); });
    }
}

void AudioSourceController::OnDestroy()
{
    if (AudioManager* audio = AudioManager::Instance(); audio && _listenerId != 0)
    {
        audio->RemoveSoundEffectsListener(_listenerId);
    }
    _listenerId = 0;
}

void AudioSourceController::UpdateAudioSource()
{
    Engine::AudioSource* source = Source.Get();
    const GameManager* game = GameManager::Instance();
    if (source && game)
    {
        source->SetMute(game->SoundsMuted);
    }
}

} // namespace Brindlemoss::Casual::SDK
