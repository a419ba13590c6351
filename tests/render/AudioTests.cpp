// Sound: the built-in synthesized clips, WAV reading, sources on the silent backend (which keeps time), and the
// SDL_mixer backend on SDL's dummy driver, the one a machine without a sound card gets.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

TEST(AudioSynth, EveryGameSoundIsAShortAudibleClipAndTheMusicALongLoop)
{
    struct Case
    {
        const char* Name;
        double MinSeconds;
        double MaxSeconds;
        bool Streamed;
    };

    const Case cases[] = {{"CoinCollected", 0.1, 1.0, false}, {"Finish", 0.5, 2.0, false},
                          {"Tap", 0.02, 0.2, false},          {"Deceleration", 0.2, 1.5, false},
                          {"SkinSelect", 0.03, 0.3, false},   {"SkinSelectFinish", 0.3, 1.5, false},
                          {"Water", 0.2, 1.5, false},         {"Impact", 0.1, 1.0, false},
                          {"Beep", 0.05, 0.5, false},         {"Music", 8.0, 30.0, true}};
    // Ties the table to the synthesizer's list: a sound added there without a row here fails at
    // once.
    ASSERT_EQ(std::size(cases), Engine::AudioSynth::Names().size());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const auto clip = Engine::AudioSynth::Make(c.Name);
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->DurationSeconds(), c.MinSeconds);
        EXPECT_LE(clip->DurationSeconds(), c.MaxSeconds);
        EXPECT_EQ(clip->Streamed, c.Streamed);
        int peak = 0;
        for (int16_t s : clip->Samples)
        {
            // The peak is the largest swing in either direction, so a sample of -9000 counts as
            // 9000. It is kept as an int because the magnitude of -32768 does not fit in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        // Loud enough to hear, with headroom under clipping.
        EXPECT_GT(peak, 8000);
        EXPECT_LT(peak, 32000);
    }
    // An unknown name gives a null clip, not a default sound.
    EXPECT_FALSE(Engine::AudioSynth::Make("Trumpet"));
}

TEST(AudioClip, AClipSurvivesAWavRoundTrip)
{
    const auto clip = Engine::AudioSynth::Make("CoinCollected");
    std::string error;
    const auto decoded = Engine::AudioClip::DecodeWav("again", clip->EncodeWav(), error);
    ASSERT_TRUE(decoded) << error;
    // The samples are 16-bit integers and PCM stores them without loss, so they must be equal and
    // not merely close.
    EXPECT_EQ(decoded->Samples, clip->Samples);
    EXPECT_EQ(decoded->SampleRate, clip->SampleRate);
    EXPECT_EQ(decoded->Channels, 1);
    EXPECT_FALSE(decoded->Streamed);
}

TEST(AudioClip, FilesThatAreNotPcmWavAreRefusedWithAReason)
{
    std::vector<uint8_t> wav = Engine::AudioSynth::Make("Tap")->EncodeWav();
    std::vector<uint8_t> floatFormat = wav;
    // The RIFF header takes 12 bytes and the header of the fmt chunk 8 more, so byte 20 is the low
    // byte of the format tag, which is 1 for PCM. Nothing else changes, so only the format can be
    // the reason for refusal.
    floatFormat[20] = 3; // IEEE float
    // A plain WAV header takes 44 bytes, so this keeps the header and 6 bytes of sound while the
    // data chunk still announces its full length.
    std::vector<uint8_t> truncated(wav.begin(), wav.begin() + 50);
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};

    struct Case
    {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Reason;
    };

    const Case cases[] = {{"text", text, "not a RIFF/WAVE"},
                          {"float samples", floatFormat, "expected 8- or 16-bit PCM"},
                          {"cut short", truncated, "past the end"},
                          {"empty", {}, "not a RIFF/WAVE"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        std::string error;
        EXPECT_FALSE(Engine::AudioClip::DecodeWav(c.Name, c.Bytes, error));
        EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
    }
}

// Gives each test its own world and a silent backend in place of the engine's current one, which
// is put back afterwards. Sound time moves only with the world's frames, so tests step it with Run
// and never wait.
class SilentAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<Engine::SilentAudioBackend>();
        // The plain pointer is taken before the move, which leaves the unique_ptr empty.
        // Engine::Audio owns the backend from then on, and this pointer only looks at it.
        _backend = backend.get();
        _previous = Engine::Audio::SetBackend(std::move(backend));
    }

    // The silent backend handed back here is destroyed at once, so _backend must not be used after
    // this point.
    void TearDown() override { Engine::Audio::SetBackend(std::move(_previous)); }

    Engine::AudioSource* Source(const char* clip, bool loop, bool playOnAwake = true)
    {
        Engine::GameObject* object = _world.CreateObject("Speaker");
        // The object stays inactive while the source is set up. On an active object, play-on-awake
        // could start before the clip and the loop flag are known; activating it last starts the
        // sound with all settings in place.
        object->SetActive(false);
        auto* source = object->AddComponent<Engine::AudioSource>();
        source->SetClip(clip);
        source->SetLoop(loop);
        source->SetPlayOnAwake(playOnAwake);
        object->SetActive(true);
        return source;
    }

    void Run(float seconds)
    {
        // The small margin absorbs float rounding, so 0.2 seconds is four frames and not five.
        // Other lengths are rounded up to whole frames: 0.12 seconds runs three frames, or 0.15.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f)
        {
            _world.Frame(0.05f);
        }
    }

    Engine::Runtime _world;
    Engine::SilentAudioBackend* _backend = nullptr;
    std::unique_ptr<Engine::AudioBackend> _previous;
};

TEST_F(SilentAudio, ASourceSoundsForItsClipsLengthOrForeverWhenLooping)
{
    const double finish = Engine::AudioLibrary::Load("Finish")->DurationSeconds();

    struct Case
    {
        const char* Name;
        bool Loop;
        float Seconds;
        bool Playing;
    };

    const Case cases[] = {{"halfway through", false, static_cast<float>(finish / 2), true},
                          {"after the end", false, static_cast<float>(finish + 0.2), false},
                          {"looping, long after", true, static_cast<float>(finish * 3), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Engine::AudioSource* source = Source("Finish", c.Loop);
        Run(c.Seconds);
        EXPECT_EQ(source->IsPlaying(), c.Playing);
        const double played = _backend->PlayedSeconds(source->Voice());
        // A sound that ended keeps its clip's length as played time, even 0.2 seconds later, while
        // a looping one goes on counting. The tolerance of 0.06 lies just above one 0.05-second
        // frame, the most Run can overshoot.
        EXPECT_NEAR(played, c.Loop || c.Playing ? c.Seconds : finish, 0.06);
        // The cases share one world, so each source is stopped before the next one starts.
        source->Stop();
        EXPECT_FALSE(source->IsPlaying());
    }
}

TEST_F(SilentAudio, PlayRestartsAndMutingKeepsTheSoundGoingSilently)
{
    Engine::AudioSource* source = Source("Finish", false, false);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    Run(0.5f);
    source->SetMute(true);
    EXPECT_TRUE(source->IsPlaying());
    // Muting only marks the voice; it stays active and its time goes on.
    EXPECT_TRUE(_backend->Find(source->Voice())->Muted);
    source->Play();
    // The voice is asked for again after Play, since the restarted sound need not have the voice
    // of the old one. Half a second had been played, so a time near zero shows a start from the
    // beginning.
    EXPECT_NEAR(_backend->PlayedSeconds(source->Voice()), 0.0, 1e-6);
    const auto playing = _backend->PlayingVoices();
    // A single voice shows that the restart ended the earlier sound instead of adding a second one
    // over it.
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].Clip, "Finish");
    // Mute belongs to the source and is carried over to the restarted sound.
    EXPECT_TRUE(playing[0].Muted);
}

TEST_F(SilentAudio, DisablingTheObjectStopsItsSound)
{
    // The music loops and is at least 8 seconds long, so after 0.2 seconds only the disabling can
    // have stopped it.
    Engine::AudioSource* source = Source("Music", true);
    Run(0.2f);
    ASSERT_TRUE(source->IsPlaying());
    source->GetGameObject().SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(_backend->PlayingVoices().empty());
}

TEST_F(SilentAudio, TheSilentBackendGetsEveryBuiltInSoundAtItsLengthWithoutItBeingMade)
{
    // A real clip left in the cache by an earlier test would be returned by LoadSilent, and the
    // check for all-zero samples would fail.
    Engine::AudioLibrary::ClearCache();
    for (const std::string& name : Engine::AudioLibrary::BuiltInNames())
    {
        SCOPED_TRACE(name);
        // The order matters: the silent clip has to be asked for before Load is called for that
        // name, because afterwards LoadSilent returns the real clip, as the end of the loop
        // checks.
        const auto silent = Engine::AudioLibrary::LoadSilent(name);
        const auto made = Engine::AudioSynth::Make(name);
        ASSERT_TRUE(silent && made);
        EXPECT_EQ(silent->Name, made->Name);
        EXPECT_EQ(silent->Samples.size(), made->Samples.size());
        EXPECT_EQ(silent->Streamed, made->Streamed);
        EXPECT_TRUE(std::all_of(silent->Samples.begin(), silent->Samples.end(), [](int16_t v) { return v == 0; }));
        // A device backend installed later still gets the real sound.
        const auto loaded = Engine::AudioLibrary::Load(name);
        EXPECT_EQ(loaded->Samples, made->Samples);
        EXPECT_EQ(Engine::AudioLibrary::LoadSilent(name), loaded) << "a sound made already is simply shared";
    }
    // A source on the silent backend plays the length-only clip.
    Engine::AudioLibrary::ClearCache();
    // The cache was just emptied again, so the source cannot pick up the real clip made in the
    // loop.
    Engine::AudioSource* source = Source("Finish", false);
    const Engine::VoiceInfo* voice = _backend->Find(source->Voice());
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->Clip, "Finish");
    EXPECT_DOUBLE_EQ(voice->ClipSeconds, Engine::AudioSynth::Make("Finish")->DurationSeconds());
    EXPECT_FALSE(Engine::AudioLibrary::LoadSilent("NoSuchSound")) << "an unknown name stays silent as with Load";
}

// The mixer on SDL's dummy driver: it mixes and discards, as on a machine without a sound card.
TEST(MixerAudio, PlaysSoundsAndMusicOnTheDummyDriver)
{
    // The test's environment names the driver; a run by hand gets the same.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    auto mixer = Engine::MixerAudioBackend::Open(error);
    ASSERT_TRUE(mixer) << error;
    EXPECT_EQ(mixer->DriverName(), "dummy");

    const auto tap = Engine::AudioLibrary::Load("Tap");
    const auto coin = Engine::AudioLibrary::Load("CoinCollected");
    const Engine::VoiceId first = mixer->Play(tap, 1.0f, true, false);
    const Engine::VoiceId second = mixer->Play(coin, 0.5f, false, false);
    // 0 is the id Play returns when it starts nothing, as with the null clip at the end, so a
    // voice that sounds must have another one.
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(mixer->IsPlaying(first));
    mixer->Stop(first);
    EXPECT_FALSE(mixer->IsPlaying(first));
    mixer->Stop(second);

    const auto music = Engine::AudioLibrary::Load("Music");
    const Engine::VoiceId song = mixer->Play(music, 0.8f, true, false);
    ASSERT_NE(song, 0u);
    EXPECT_TRUE(mixer->IsPlaying(song));
    // One music stream: a new song replaces the old one.
    const Engine::VoiceId next = mixer->Play(music, 0.8f, true, true);
    // Both songs use the same clip, yet the old id must read as ended: an id stands for one start
    // of a sound, not for the clip or the stream.
    EXPECT_FALSE(mixer->IsPlaying(song));
    EXPECT_TRUE(mixer->IsPlaying(next));
    mixer->Stop(next);
    EXPECT_FALSE(mixer->IsPlaying(next));
    EXPECT_EQ(mixer->Play(nullptr, 1.0f, false, false), 0u);
}

// The windowed program's backend: the device opens with the first sound, so a start that plays nothing
// neither opens nor closes it.
TEST(MixerAudio, OpenedAtTheFirstSoundItLeavesTheDeviceAloneUntilThenAndPlaysFromIt)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Compared with the state found here and not with zero, because other code in the process may
    // already have SDL audio up.
    const Uint32 before = SDL_WasInit(SDL_INIT_AUDIO);
    {
        auto silent = Engine::MixerAudioBackend::OpenAtFirstSound();
        ASSERT_TRUE(silent);
        // No sound has been started, so voice 1 was never handed out. These calls and the null
        // clip have to return without opening the device.
        EXPECT_FALSE(silent->IsPlaying(1));
        silent->SetVolume(1, 0.5f, false);
        silent->Stop(1);
        EXPECT_EQ(silent->Play(nullptr, 1.0f, false, false), 0u);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), before);
    }
    // Destroying a backend that never opened the device must not shut down audio that someone else
    // started.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), before);

    auto mixer = Engine::MixerAudioBackend::OpenAtFirstSound();
    const Engine::VoiceId tap = mixer->Play(Engine::AudioLibrary::Load("Tap"), 1.0f, true, false);
    ASSERT_NE(tap, 0u);
    // The first real clip has opened the device by now; before that call the audio state was still
    // the one saved above.
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(mixer->DriverName(), "dummy");
    EXPECT_TRUE(mixer->IsPlaying(tap));
    const Engine::VoiceId music = mixer->Play(Engine::AudioLibrary::Load("Music"), 0.8f, true, false);
    EXPECT_TRUE(mixer->IsPlaying(music));
    mixer->Stop(tap);
    EXPECT_FALSE(mixer->IsPlaying(tap));
    // Destroying the backend gives back the audio it opened, so SDL returns to the state from the
    // start of the test.
    mixer.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), before);
}

TEST(MixerAudio, WithNoUsableDeviceItFallsBackToTheDummyDriverAndSaysSoOnce)
{
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // The text is copied because setenv may invalidate the pointer from getenv. Later the pointer
    // is only tested for null, to tell a variable that was set from one that was not.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine::LogCapture log;
    std::string error;
    auto mixer = Engine::MixerAudioBackend::Open(error);
    // The environment is restored before the assertions: a failed ASSERT leaves the test at once
    // and would hand the unusable driver name to every later test.
    if (before)
    {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    }
    else
    {
        unsetenv("SDL_AUDIODRIVER");
    }
    ASSERT_TRUE(mixer) << error;
    EXPECT_EQ(mixer->DriverName(), "dummy");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "dummy driver"), 1);
    // The warning must be the only line of any level, so the failed first attempt adds no error of
    // its own.
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
