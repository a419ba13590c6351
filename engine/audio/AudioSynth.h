#pragma once

#include "engine/audio/AudioClip.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

// The game's sounds and music, synthesized in code so the game needs no recorded files: short blips, chimes
// and thuds from a few sine, square and noise voices with envelopes, and a looping tune of two phrases in
// stereo.
class AudioSynth
{
public:
    // Sound names: CoinCollected, Finish, Tap, Deceleration, SkinSelect, SkinSelectFinish, Water, Impact, Beep;
    // and Music.
    static const std::vector<std::string>& Names();
    // The named sound at 44.1 kHz, mono (the music stereo); nothing for an unknown name.
    static std::optional<AudioClip> Make(std::string_view name);
    // The named sound's length and format with silent samples, for a backend that plays nothing: a fraction of
    // the making's cost (the music alone is seconds of several voices).
    static std::optional<AudioClip> MakeSilent(std::string_view name);
};

} // namespace Engine
