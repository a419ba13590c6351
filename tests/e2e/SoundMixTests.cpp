// The sound a player hears, rendered headless through the game's own mixer (the one the device backend feeds
// the sound card from), frame by frame in step with the game's time: over a level's end, the taps of the result
// window, the next level and the music switched off and on, no two neighbouring samples jump further apart
// than the signal's own slope around them allows. A jump like that is the click of a sound cut or begun at full
// loudness.
#include "GameFixture.h"

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/MixingAudioBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

#include "game/services/AutoPlayer.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Brindlemoss::Casual::SDK;

namespace
{

// A click: a step between two samples of one channel larger than every step around it, by a margin a
// continuous signal does not reach within WINDOW samples, and loud enough to hear.
struct Click
{
    size_t Frame;
    int Channel;
    int Jump;
    int Around;
};

constexpr size_t WINDOW = 24;
constexpr double MARGIN = 2.5;
constexpr int AUDIBLE = 300;

std::vector<Click> FindClicks(const std::vector<int16_t>& mix, int channels)
{
    std::vector<Click> clicks;
    const size_t frames = mix.size() / static_cast<size_t>(channels);
    for (int c = 0; c < channels; ++c)
    {
        std::vector<int> step(frames, 0);
        for (size_t f = 1; f < frames; ++f)
        {
            step[f] = std::abs(mix[f * channels + c] - mix[(f - 1) * channels + c]);
        }
        for (size_t f = 1; f < frames; ++f)
        {
            if (step[f] < AUDIBLE)
            {
                continue;
            }
            int around = 0;
            for (size_t g = f > WINDOW ? f - WINDOW : 1; g < std::min(frames, f + WINDOW + 1); ++g)
            {
                if (g != f)
                {
                    around = std::max(around, step[g]);
                }
            }
            if (step[f] > MARGIN * around)
            {
                clicks.push_back({f, c, step[f], around});
            }
        }
    }
    return clicks;
}

std::string Describe(const std::vector<Click>& clicks, int rate)
{
    std::string text;
    for (size_t i = 0; i < clicks.size() && i < 8; ++i)
    {
        text += "\n  at " + std::to_string(static_cast<double>(clicks[i].Frame) / rate) + " s, channel " +
                std::to_string(clicks[i].Channel) + ": a jump of " + std::to_string(clicks[i].Jump) +
                " among steps of at most " + std::to_string(clicks[i].Around);
    }
    return text;
}

constexpr const char* LEVEL = R"({"target": 3, "length": 60,
    "pieces": [{"type": "cubes", "z": 6, "rows": 2, "columns": 5}]})";

class SoundMix : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        auto mixer = std::make_unique<Engine::MixingAudioBackend>();
        _mixer = mixer.get();
        _previous = Engine::Audio::SetBackend(std::move(mixer));
    }

    void TearDown() override
    {
        GameFixture::TearDown();
        Engine::Audio::SetBackend(std::move(_previous));
    }

    // Runs the game for this long, rendering the mix of each frame as the device would take it.
    void Play(float seconds)
    {
        const float frame = 1.0f / 60.0f;
        for (float t = 0.0f; t < seconds; t += frame)
        {
            H().Step();
            Render(frame);
        }
    }

    void Render(float seconds)
    {
        _owed += seconds * _mixer->OutputRate();
        const auto frames = static_cast<size_t>(_owed);
        _owed -= static_cast<double>(frames);
        const size_t at = _mix.size();
        _mix.resize(at + frames * static_cast<size_t>(_mixer->OutputChannels()));
        _mixer->Render(_mix.data() + at, frames);
    }

    void TapButton(const std::string& path)
    {
        const Engine::GameObject* button = H().World().Find("Canvas/" + path);
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(Brindlemoss::Services::AutoPlayer::CanPress(*button->GetComponent<Engine::Button>())) << path;
        H().Tap(button->GetComponent<Engine::Graphic>()->ScreenRect().Center());
        Render(2.0f / 60.0f);
    }

    Engine::MixingAudioBackend* _mixer = nullptr;
    std::unique_ptr<Engine::AudioBackend> _previous;
    std::vector<int16_t> _mix;
    double _owed = 0.0;
};

} // namespace

// The detector itself: the mixer's own output is clean, and the same output with a sound cut dead in the middle
// (as a halted channel does) or begun at full loudness is not.
TEST_F(SoundMix, TheClickFinderFindsACutAndAHardStartInARenderedTone)
{
    const auto music = Engine::AudioLibrary::Load("Music");
    const auto finish = Engine::AudioLibrary::Load("Finish");
    ASSERT_TRUE(music && finish);
    struct Case
    {
        const char* Name;
        bool Cut;
        bool HardStart;
        bool Clicks;
    };

    const Case cases[] = {
        {"as mixed", false, false, false},
        {"cut dead", true, false, true},
        {"begun at full loudness", false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Engine::MixingAudioBackend mixer;
        const Engine::VoiceId song = mixer.Play(music, 0.8f, true, false);
        std::vector<int16_t> out(44100 * 2);
        mixer.Render(out.data(), 22050);
        mixer.Play(finish, 1.0f, false, false);
        mixer.Stop(song);
        mixer.Render(out.data() + 44100, 22050);
        if (c.Cut)
        {
            // Everything after the quarter second gone at once.
            std::fill(out.begin() + 2 * 11025, out.end(), 0);
        }
        if (c.HardStart)
        {
            // A loud sound that starts on its first sample.
            for (size_t f = 30000; f < 30100; ++f)
            {
                out[f * 2] = static_cast<int16_t>(std::clamp(out[f * 2] + 12000, -32768, 32767));
            }
        }
        const std::vector<Click> clicks = FindClicks(out, 2);
        EXPECT_EQ(!clicks.empty(), c.Clicks) << Describe(clicks, 44100);
    }
}

TEST_F(SoundMix, OverALevelsEndTheResultWindowAndTheMusicSwitchNothingClicks)
{
    TestLevels::Put("Test90_meadow", LEVEL);
    TestLevels::Put("Test91_meadow", LEVEL);
    GameManager& game = StartMainScene({"Test90_meadow", "Test91_meadow"});
    Play(0.5f);
    H().Tap({270, 300});
    Play(1.0f);
    H().Drag({270, 300}, {400, 300}, 20);
    Play(0.5f);
    // The level ends as won; the win window comes, its Continue taps, the next level is put in place.
    game.LevelCompleted(false, false, 0);
    Play(4.0f);
    TapButton("WinWindow/Panel/ContinueGroup/Panel/ContinueButton");
    Play(1.0f);
    // In the settings: taps one on another (each cuts the last), then with the sounds off (no tap to cover
    // it) the music switched off and on, twice.
    game.Gui->OpenSettings(true);
    Play(0.6f);
    game.Gui->SwitchSounds();
    Play(0.3f);
    for (int i = 0; i < 4; ++i)
    {
        game.Gui->SwitchMusic();
        Play(0.4f);
    }
    game.Gui->SwitchSounds();
    Play(0.05f);
    game.Gui->SwitchVibration();
    Play(0.05f);
    game.Gui->SwitchVibration();
    Play(0.05f);
    game.Gui->OpenSettings(false);
    Play(0.5f);
    // Lost this time, and restarted.
    H().Tap({270, 300});
    Play(1.0f);
    game.LevelCompleted(true, false, 0);
    Play(4.0f);
    TapButton("LoseWindow/Panel/ContinueGroup/Panel/RestartButton");
    Play(1.0f);

    ASSERT_GT(_mix.size(), 44100u * 2 * 10) << "seconds of sound were rendered";
    int peak = 0;
    for (int16_t s : _mix)
    {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 4000) << "the music and the taps are heard";
    const std::vector<Click> clicks = FindClicks(_mix, _mixer->OutputChannels());
    EXPECT_TRUE(clicks.empty()) << clicks.size() << " clicks:" << Describe(clicks, _mixer->OutputRate());
}
