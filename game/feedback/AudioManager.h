#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Handle.h"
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

const char* ToString(AudioClipsEnum sound);

// Background music and the short interface sounds, following the player's two switches in GameManager.
// Other sound-emitting objects carry an AudioSourceController, which the sounds switch reaches through
// SoundEffects.
class AudioManager : public GenericMBSingletone<AudioManager>
{
    ENGINE_COMPONENT("AudioManager")
public:
    static void Reflect(Engine::TypeBuilder<AudioManager>& t);

    // Raised when the sounds switch changes.
    std::vector<std::function<void()>> SoundEffects;
    Engine::Handle<Engine::AudioSource> MusicSource;
    Engine::Handle<Engine::AudioSource> EffectsSource;
    // Parallel lists: the clip of AudioClipsTypes[i] is AudioClips[i].
    std::vector<AudioClipsEnum> AudioClipsTypes;
    std::vector<std::string> AudioClips;

    void InitializeAudio();
    // Stops the music when the music switch is off, else (re)starts it from the beginning.
    void MuteMusic();
    // Tells every subscribed sound source to apply the sounds switch.
    void MuteSounds();
    // One interface sound on the effects source, cutting off the one still playing. Nothing while sounds are off.
    void PlaySound(AudioClipsEnum soundType);

    // Listener ids let a controller leave the notification again.
    int AddSoundEffectsListener(std::function<void()> listener);
    void RemoveSoundEffectsListener(int id);

    int SoundsPlayed() const { return _soundsPlayed; }

private:
    std::vector<int> _listenerIds;
    int _nextListenerId = 1;
    int _soundsPlayed = 0;
};

// Mutes or unmutes the sound source on its own object whenever the sounds switch changes.
class AudioSourceController : public Engine::Component
{
    ENGINE_COMPONENT("AudioSourceController")
public:
    static void Reflect(Engine::TypeBuilder<AudioSourceController>& t);

    Engine::Handle<Engine::AudioSource> Source;

    void UpdateAudioSource();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int _listenerId = 0;
};

} // namespace Brindlemoss::Casual::SDK

template <>
struct Engine::EnumNames<Brindlemoss::Casual::SDK::AudioClipsEnum>
{
    using E = Brindlemoss::Casual::SDK::AudioClipsEnum;
    static constexpr bool Defined = true;
    static constexpr std::pair<const char*, E> Values[] = {
        {"CoinCollected", E::CoinCollected}, {"Finish", E::Finish},     {"Tap", E::Tap},
        {"Deceleration", E::Deceleration},   {"SkinSelect", E::SkinSelect}, {"SkinSelectFinish", E::SkinSelectFinish},
        {"Water", E::Water},                 {"Impact", E::Impact},     {"Beep", E::Beep}};
};
