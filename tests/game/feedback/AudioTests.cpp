/*
 * Covers which clip an interface sound plays and how the music and sounds switches reach the audio
 * sources. The fixture wires an AudioManager to one music and one effects source beside a
 * GameManager. Tests either call the manager directly or flip a switch on GameManager and then
 * look at the sources. Sources with an AudioSourceController follow the sounds switch through the
 * manager's SoundEffects notification.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/host/Harness.h"
#include "engine/platform/Log.h"
#include "game/core/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/feedback/AudioManager.h"

using namespace Brindlemoss::Casual::SDK;

namespace
{

class Audio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brindlemoss::RegisterGameComponents();
        Engine::GameObject* managers = _harness.World().CreateObject("Managers");
        _game = managers->AddComponent<GameManager>();
        _audio = managers->AddComponent<AudioManager>();
        _music = NewSource("Music", "Music", true);
        _effects = NewSource("Effects", "", false);
        _audio->MusicSource = _music;
        _audio->EffectsSource = _effects;
        // Types and clips are matched by index. Tap sits at 0 and 1, and the first match wins,
        // giving "Tap" and not "Beep". SkinSelect at 2 has its clip, while Beep at 3 lies past the
        // three clips.
        _audio->AudioClipsTypes = {AudioClipsEnum::Tap, AudioClipsEnum::Tap, AudioClipsEnum::SkinSelect,
                                   AudioClipsEnum::Beep};
        _audio->AudioClips = {"Tap", "Beep", "SkinSelect"};
        _harness.Step();
        _game->MusicMuted = false;
        _game->SoundsMuted = false;
    }

    Engine::AudioSource* NewSource(const std::string& name, const std::string& clip, bool loop)
    {
        auto* source = _harness.World().CreateObject(name)->AddComponent<Engine::AudioSource>();
        source->SetClip(clip);
        source->SetLoop(loop);
        // With play-on-awake off, a source that is playing was started by the manager or by the
        // test itself.
        source->SetPlayOnAwake(false);
        return source;
    }

    Engine::Harness _harness;
    GameManager* _game = nullptr;
    AudioManager* _audio = nullptr;
    Engine::AudioSource* _music = nullptr;
    Engine::AudioSource* _effects = nullptr;
};

} // namespace

TEST_F(Audio, InterfaceSoundUsesTheFirstEntryAndRestartsOnEachCall)
{
    _audio->PlaySound(AudioClipsEnum::Tap);
    EXPECT_EQ(_effects->Clip(), "Tap") << "the first of the two Tap entries";
    ASSERT_TRUE(_effects->IsPlaying());
    // The voice id tells one playback from the next. IsPlaying is true before and after the second
    // call, so it could not show a restart.
    const Engine::VoiceId first = _effects->Voice();
    _audio->PlaySound(AudioClipsEnum::Tap);
    EXPECT_TRUE(_effects->IsPlaying());
    EXPECT_NE(_effects->Voice(), first) << "a new tap cuts off the one playing";

    _audio->PlaySound(AudioClipsEnum::SkinSelect);
    EXPECT_EQ(_effects->Clip(), "SkinSelect");
}

TEST_F(Audio, MissingSoundWarnsAndLeavesTheEffectsSourceAlone)
{
    // Leaves a known clip on the source, so the checks below can tell that a failed lookup did not
    // replace it.
    _audio->PlaySound(AudioClipsEnum::Tap);
    struct Case
    {
        AudioClipsEnum Sound;
        const char* Line;
    };
    for (const Case& c : {Case{AudioClipsEnum::Water, "Sount Water not found"},
                          Case{AudioClipsEnum::Beep, "Sount Beep not found"}}) // listed, but past the clips
    {
        // A fresh capture per case keeps the warning of one case out of the count of the next.
        Engine::LogCapture log;
        _audio->PlaySound(c.Sound);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning, c.Line), 1) << log.Joined();
        EXPECT_EQ(_effects->Clip(), "Tap");
    }
}

TEST_F(Audio, MutedSoundsPlayNothingAndWarnAboutNothing)
{
    _game->SwitchSounds();
    Engine::LogCapture log;
    _audio->PlaySound(AudioClipsEnum::Tap);
    // Water has no entry and would warn if sounds were on, so silence here shows that the mute
    // check comes before the lookup.
    _audio->PlaySound(AudioClipsEnum::Water);
    EXPECT_FALSE(_effects->IsPlaying());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0) << log.Joined();
}

TEST_F(Audio, MusicFollowsItsSwitchAndRestartsWhenSwitchedOnAgain)
{
    _audio->InitializeAudio();
    ASSERT_TRUE(_music->IsPlaying());
    const Engine::VoiceId first = _music->Voice();
    // MuteMusic applies the current switch and does not force silence: with MusicMuted false it
    // starts the track again.
    _audio->MuteMusic();
    EXPECT_NE(_music->Voice(), first) << "applying 'on' while playing starts the track over";

    _game->SwitchMusic();
    EXPECT_FALSE(_music->IsPlaying());
    _game->SwitchMusic();
    EXPECT_TRUE(_music->IsPlaying());
}

TEST_F(Audio, SourceControllersFollowTheSoundsSwitchFromTheNextChange)
{
    Engine::AudioSource* ambient = NewSource("Waterfall", "Water", true);
    ambient->Play();
    ambient->GetGameObject().AddComponent<AudioSourceController>();
    _game->SoundsMuted = true; // set behind the manager's back: not applied until the next switch
    _harness.Step();
    EXPECT_FALSE(ambient->Mute()) << "starting does not apply the switch";

    // SwitchSounds inverts the flag, so it has to be false first for the next call to mean muted.
    _game->SoundsMuted = false;
    _game->SwitchSounds();
    EXPECT_TRUE(ambient->Mute());
    EXPECT_TRUE(ambient->IsPlaying()) << "muted sources keep playing silently";
    _game->SwitchSounds();
    EXPECT_FALSE(ambient->Mute());

    _harness.World().Destroy(&ambient->GetGameObject());
    // The step carries out the destruction. If the controller stayed in SoundEffects, the next
    // switch would call into a dead object.
    _harness.Step();
    EXPECT_TRUE(_audio->SoundEffects.empty()) << "a destroyed controller leaves the notification";
    _game->SwitchSounds(); // must not reach the destroyed source
}
