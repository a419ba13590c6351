#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace Engine
{

namespace
{

constexpr int SAMPLE_RATE = 44100;
constexpr double TWO_PI = 2.0 * std::numbers::pi;

// Set while a sound is made for a backend that plays nothing: the clip keeps its length and format, and the
// voices are not computed.
thread_local bool g_lengthOnly = false;

enum class Wave
{
    Sine,
    Triangle,
    Square,
};

// One voice of a sound: a tone that may glide in pitch, with a short attack and an exponential decay.
struct Note
{
    double Start;        // seconds
    double Length;       // seconds
    double Frequency;    // Hz at the start
    double EndFrequency; // Hz at the end (equal to Frequency: no glide)
    double Amplitude;
    Wave Shape = Wave::Sine;
    double Decay = 6.0; // e-folds per second
    double Pan = 0.0;   // -1 left .. 1 right; only a stereo mix hears it
};

double Oscillator(Wave shape, double phase)
{
    const double s = std::sin(phase);
    switch (shape)
    {
        case Wave::Sine:
            return s;
        case Wave::Triangle:
            return 2.0 / std::numbers::pi * std::asin(s);
        case Wave::Square:
            // A softened square: the odd harmonics a chip tune has, without the aliasing of a hard edge.
            return std::tanh(4.0 * s);
    }
    return s;
}

// A buffer the voices add into, mono or stereo (interleaved). A looping mix wraps what runs past its end round
// to its start, so a note held over the loop point carries on there instead of being cut.
class Mix
{
public:
    explicit Mix(double seconds, int channels = 1, bool wraps = false)
        : _frames(static_cast<size_t>(seconds * SAMPLE_RATE))
        , _channels(channels)
        , _wraps(wraps)
        , _buffer(g_lengthOnly ? 0 : _frames * static_cast<size_t>(channels), 0.0)
    {}

    void Add(const Note& note)
    {
        if (g_lengthOnly)
        {
            return;
        }
        const size_t first = static_cast<size_t>(note.Start * SAMPLE_RATE);
        const size_t count = static_cast<size_t>(note.Length * SAMPLE_RATE);
        const double attack = std::min(0.005, note.Length / 4.0);
        // Pitch and decay advance by a constant factor a sample: no pow or exp in the loop.
        const double glide = std::pow(note.EndFrequency / note.Frequency, 1.0 / std::max<double>(count, 1.0));
        const double decay = std::exp(-note.Decay / SAMPLE_RATE);
        const double left = _channels == 2 ? std::min(1.0, 1.0 - note.Pan) : 1.0;
        const double right = std::min(1.0, 1.0 + note.Pan);
        double frequency = note.Frequency;
        double level = 1.0;
        double phase = 0.0;
        for (size_t i = 0; i < count; ++i)
        {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            phase += TWO_PI * frequency / SAMPLE_RATE;
            frequency *= glide;
            level *= decay;
            // Attack, decay, and a short release so no note ends in a click.
            const double release = std::min(1.0, (note.Length - t) / 0.01);
            const double v =
                note.Amplitude * std::min(1.0, t / attack) * level * release * Oscillator(note.Shape, phase);
            if (!Put(first + i, v * left, v * right))
            {
                break;
            }
        }
    }

    // Noise through a one-pole low-pass; brightness in (0, 1], higher lets more highs through.
    void AddNoise(double start, double length, double amplitude, double decay, double brightness, uint32_t seed,
                  double pan = 0.0)
    {
        if (g_lengthOnly)
        {
            return;
        }
        const size_t first = static_cast<size_t>(start * SAMPLE_RATE);
        const size_t count = static_cast<size_t>(length * SAMPLE_RATE);
        const double left = _channels == 2 ? std::min(1.0, 1.0 - pan) : 1.0;
        const double right = std::min(1.0, 1.0 + pan);
        uint32_t state = seed;
        double filtered = 0.0;
        for (size_t i = 0; i < count; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
            filtered += brightness * (white - filtered);
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            const double release = std::min(1.0, (length - t) / 0.01);
            const double v = amplitude * std::exp(-decay * t) * release * filtered;
            if (!Put(first + i, v * left, v * right))
            {
                break;
            }
        }
    }

    AudioClip Finish(std::string name, double peak, bool streamed) const
    {
        double loudest = 1e-9;
        for (double v : _buffer)
        {
            loudest = std::max(loudest, std::abs(v));
        }
        AudioClip clip;
        clip.Name = std::move(name);
        clip.SampleRate = SAMPLE_RATE;
        clip.Channels = _channels;
        clip.Streamed = streamed;
        if (g_lengthOnly)
        {
            clip.Samples.assign(_frames * static_cast<size_t>(_channels), 0);
            return clip;
        }
        clip.Samples.reserve(_buffer.size());
        const double gain = peak / loudest * 32767.0;
        for (double v : _buffer)
        {
            clip.Samples.push_back(static_cast<int16_t>(std::clamp(v * gain, -32767.0, 32767.0)));
        }
        return clip;
    }

private:
    // Adds one frame; false once past the end of a mix that does not wrap.
    bool Put(size_t frame, double left, double right)
    {
        if (frame >= _frames)
        {
            if (!_wraps || _frames == 0)
            {
                return false;
            }
            frame %= _frames;
        }
        if (_channels == 2)
        {
            _buffer[frame * 2] += left;
            _buffer[frame * 2 + 1] += right;
        }
        else
        {
            _buffer[frame] += left;
        }
        return true;
    }

    size_t _frames;
    int _channels;
    bool _wraps;
    std::vector<double> _buffer;
};

double NoteHz(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

AudioClip CoinCollected()
{
    Mix mix(0.32);
    mix.Add({0.0, 0.07, 987.8, 987.8, 0.5, Wave::Square, 4.0});
    mix.Add({0.06, 0.26, 1318.5, 1318.5, 0.5, Wave::Square, 9.0});
    return mix.Finish("CoinCollected", 0.7, false);
}

AudioClip Finish()
{
    Mix mix(1.0);
    const int steps[] = {3, 7, 10, 15}; // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
    {
        const double start = 0.11 * i;
        const double length = i == 3 ? 0.6 : 0.14;
        mix.Add({start, length, NoteHz(steps[i]), NoteHz(steps[i]), 0.5, Wave::Triangle, i == 3 ? 3.0 : 8.0});
        mix.Add({start, length, NoteHz(steps[i] + 12), NoteHz(steps[i] + 12), 0.12, Wave::Sine, 8.0});
    }
    mix.Add({0.33, 0.6, NoteHz(-9), NoteHz(-9), 0.3, Wave::Sine, 3.0});
    return mix.Finish("Finish", 0.75, false);
}

AudioClip Tap()
{
    Mix mix(0.06);
    mix.Add({0.0, 0.05, 1400.0, 900.0, 0.6, Wave::Sine, 60.0});
    mix.AddNoise(0.0, 0.015, 0.2, 200.0, 0.6, 7u);
    return mix.Finish("Tap", 0.6, false);
}

AudioClip Deceleration()
{
    Mix mix(0.55);
    mix.Add({0.0, 0.55, 620.0, 140.0, 0.6, Wave::Triangle, 2.5});
    return mix.Finish("Deceleration", 0.6, false);
}

AudioClip SkinSelect()
{
    Mix mix(0.09);
    mix.Add({0.0, 0.08, 880.0, 940.0, 0.6, Wave::Square, 20.0});
    return mix.Finish("SkinSelect", 0.55, false);
}

AudioClip SkinSelectFinish()
{
    Mix mix(0.8);
    mix.Add({0.0, 0.08, 880.0, 880.0, 0.5, Wave::Square, 18.0});
    mix.Add({0.09, 0.08, 1108.7, 1108.7, 0.5, Wave::Square, 18.0});
    mix.Add({0.18, 0.08, 1318.5, 1318.5, 0.5, Wave::Square, 18.0});
    for (int step : {0, 4, 7, 12})
    {
        mix.Add({0.28, 0.5, NoteHz(step + 12), NoteHz(step + 12), 0.25, Wave::Triangle, 4.0});
    }
    return mix.Finish("SkinSelectFinish", 0.7, false);
}

AudioClip Water()
{
    Mix mix(0.7);
    mix.AddNoise(0.0, 0.7, 0.8, 5.0, 0.25, 11u);
    mix.Add({0.05, 0.12, 300.0, 900.0, 0.25, Wave::Sine, 10.0});
    mix.Add({0.2, 0.1, 400.0, 1100.0, 0.18, Wave::Sine, 12.0});
    mix.Add({0.32, 0.09, 350.0, 1000.0, 0.12, Wave::Sine, 14.0});
    return mix.Finish("Water", 0.6, false);
}

AudioClip Impact()
{
    Mix mix(0.35);
    mix.Add({0.0, 0.3, 120.0, 45.0, 0.9, Wave::Sine, 10.0});
    mix.AddNoise(0.0, 0.12, 0.5, 30.0, 0.3, 23u);
    return mix.Finish("Impact", 0.8, false);
}

AudioClip Beep()
{
    Mix mix(0.16);
    mix.Add({0.0, 0.15, 1000.0, 1000.0, 0.5, Wave::Sine, 2.0});
    return mix.Finish("Beep", 0.55, false);
}

// Two four-bar phrases at 112 beats a minute, in stereo: a bass on each beat in the middle, off-beat chord stabs
// that answer each other left and right, a pentatonic tune a little right with its echo a little left, and soft
// ticks across the field. The second phrase turns to other chords and another tune and leads back to the first;
// the loop point falls on a bar line, and what rings over it wraps to the start, so the music loops seamlessly.
AudioClip Music()
{
    constexpr double BEAT = 60.0 / 112.0;
    constexpr int BARS = 8;
    Mix mix(BEAT * 4 * BARS, 2, true);
    // A: I - vi - IV - V in C; B: IV - I - ii - V, as semitones from A4 of each chord's root, and its third.
    const int roots[BARS] = {-9, -12, -16, -14, -16, -9, -19, -14};
    const int thirds[BARS] = {4, 3, 4, 4, 4, 4, 3, 4};
    for (int bar = 0; bar < BARS; ++bar)
    {
        for (int beat = 0; beat < 4; ++beat)
        {
            const double t = (bar * 4 + beat) * BEAT;
            const int bass = roots[bar] - 12 + (beat % 2 == 1 ? 7 : 0);
            mix.Add({t, BEAT * 0.9, NoteHz(bass), NoteHz(bass), 0.45, Wave::Triangle, 3.0});
            const double side = beat % 2 == 0 ? -0.6 : 0.6;
            for (int step : {0, thirds[bar], 7})
            {
                const int n = roots[bar] + 12 + step;
                mix.Add({t + BEAT / 2, BEAT * 0.4, NoteHz(n), NoteHz(n), 0.08, Wave::Square, 9.0, side});
            }
            mix.AddNoise(t + BEAT * 0.75, 0.05, 0.05, 60.0, 0.9, 31u + static_cast<uint32_t>(bar * 4 + beat),
                         beat % 2 == 0 ? 0.7 : -0.7);
        }
    }
    // The tunes: C major pentatonic (and B before C), two notes a beat, one rest a bar; A then B.
    const int tune[] = {3,  5,  7, 10, 12, 10, 7,  -1, 7, 5, 3, 5, 0, 3,  5, -1, 5, 7, 10, 12, 15, 12,
                        10, -1, 12, 10, 7, 5,  3,  5,  3, -1, 12, 10, 7, 10, 12, 15, 12, -1, 7, 5, 3,  5,
                        7,  10, 7, -1, 5,  3,  0,  3,  5, 7,  5, -1, 3, 5,  7,  10, 7,  5,  2, -1};
    for (size_t i = 0; i < std::size(tune); ++i)
    {
        if (tune[i] >= 0)
        {
            const double t = static_cast<double>(i) * BEAT / 2.0;
            mix.Add({t, BEAT * 0.45, NoteHz(tune[i]), NoteHz(tune[i]), 0.22, Wave::Sine, 4.0, 0.25});
            mix.Add({t, BEAT * 0.45, NoteHz(tune[i] + 12), NoteHz(tune[i] + 12), 0.05, Wave::Sine, 6.0, 0.25});
            // The echo, three eighths later on the other side.
            mix.Add({t + BEAT * 0.75, BEAT * 0.45, NoteHz(tune[i]), NoteHz(tune[i]), 0.08, Wave::Sine, 5.0, -0.55});
        }
    }
    // The second phrase's counter-line: a slow arpeggio of each chord, low on the left.
    for (int bar = 4; bar < BARS; ++bar)
    {
        for (int step = 0; step < 4; ++step)
        {
            const int n = roots[bar] + (step == 1 ? thirds[bar] : step == 2 ? 7 : step == 3 ? 12 : 0);
            mix.Add({(bar * 4 + step) * BEAT, BEAT * 0.95, NoteHz(n), NoteHz(n), 0.1, Wave::Triangle, 2.5, -0.45});
        }
    }
    return mix.Finish("Music", 0.5, true);
}

} // namespace

const std::vector<std::string>& AudioSynth::Names()
{
    static const std::vector<std::string> names = {"CoinCollected",    "Finish", "Tap",    "Deceleration", "SkinSelect",
                                                   "SkinSelectFinish", "Water",  "Impact", "Beep",         "Music"};
    return names;
}

std::optional<AudioClip> AudioSynth::MakeSilent(std::string_view name)
{
    g_lengthOnly = true;
    std::optional<AudioClip> clip = Make(name);
    g_lengthOnly = false;
    return clip;
}

std::optional<AudioClip> AudioSynth::Make(std::string_view name)
{
    using Maker = AudioClip (*)();
    static const std::pair<std::string_view, Maker> makers[] = {
        {"CoinCollected", CoinCollected},
        {"Finish", Finish},
        {"Tap", Tap},
        {"Deceleration", Deceleration},
        {"SkinSelect", SkinSelect},
        {"SkinSelectFinish", SkinSelectFinish},
        {"Water", Water},
        {"Impact", Impact},
        {"Beep", Beep},
        {"Music", Music},
    };
    for (const auto& [maker, make] : makers)
    {
        if (maker == name)
        {
            return make();
        }
    }
    return std::nullopt;
}

} // namespace Engine
