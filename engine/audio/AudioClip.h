#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

// A sound in memory: 16-bit samples, interleaved when there are two channels.
class AudioClip
{
public:
    std::string Name;
    int SampleRate = 44100;
    int Channels = 1;
    std::vector<int16_t> Samples;
    // Long clips (music) are streamed by the device backend instead of held as one sound chunk.
    bool Streamed = false;

    double DurationSeconds() const;
    // The clip as a complete 16-bit PCM WAV file.
    std::vector<uint8_t> EncodeWav() const;

    // Reads a 16-bit or 8-bit PCM WAV file; nothing, with a one-line reason in error, when it is not one.
    static std::optional<AudioClip> DecodeWav(std::string_view name, const std::vector<uint8_t>& bytes,
                                              std::string& error);
};

// Clips by name, loaded once: assets/audio/<name>.wav when that file exists, else the game's built-in
// synthesized sound of that name. A missing or unreadable clip logs one error line (once per name) and reads
// as nullptr: the caller plays silence.
class AudioLibrary
{
public:
    static std::shared_ptr<const AudioClip> Load(std::string_view name);
    // The same clip for a backend that plays nothing: name, format and length as Load gives them, but a
    // built-in sound not yet made is made silent, which costs little (kept apart from Load's clips).
    static std::shared_ptr<const AudioClip> LoadSilent(std::string_view name);
    // Names of the built-in sounds and of the music.
    static const std::vector<std::string>& BuiltInNames();
    // Where clip files are looked for (default: the assets folder's audio/).
    static void SetDirectory(std::filesystem::path directory);
    static void ClearCache();
};

} // namespace Engine
