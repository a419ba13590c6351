/*
 * Turns WAV bytes into 16-bit samples and back, and keeps a process-wide cache of sounds by name.
 * A load looks in the cache first, then for a .wav in the sound directory, and only where no such
 * file is found asks AudioSynth for a built-in sound. Sounds made for their length alone sit in a
 * second map, so Load never hands one out as the real sound. Both maps and the directory share one
 * mutex, and changing the directory empties both maps.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioSynth.h"
#include "engine/platform/DataFile.h"
#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace Engine
{

namespace
{

// Writes the lowest byte first whatever the host's byte order, as RIFF needs: 0x01020304 goes out
// as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// A chunk name of four characters.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5])
{
    // The fifth array element is the literal's terminator, which must not reach the file.
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t GetU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Lock guards every other member. A null pointer in Clips records a name that failed to load.
struct LibraryState
{
    std::mutex Lock;
    std::filesystem::path Directory;
    bool DirectorySet = false;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> Clips;
    // Built-in sounds made for their length only (LoadSilent).
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> SilentClips;
};

LibraryState& Library()
{
    // Built on first use, so a sound can be loaded during static initialization elsewhere.
    static LibraryState state;
    return state;
}

} // namespace

double AudioClip::DurationSeconds() const
{
    if (SampleRate <= 0 || Channels <= 0)
    {
        return 0.0;
    }
    // Samples counts every channel's values, so 88200 samples in stereo at 44100 Hz last 1 second.
    return static_cast<double>(Samples.size()) / Channels / SampleRate;
}

std::vector<uint8_t> AudioClip::EncodeWav() const
{
    const uint32_t dataBytes = static_cast<uint32_t>(Samples.size() * sizeof(int16_t));
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, static_cast<uint16_t>(Channels));
    PutU32(out, static_cast<uint32_t>(SampleRate));
    PutU32(out, static_cast<uint32_t>(SampleRate * Channels * 2));
    PutU16(out, static_cast<uint16_t>(Channels * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (int16_t s : Samples)
    {
        PutU16(out, static_cast<uint16_t>(s));
    }
    return out;
}

std::optional<AudioClip> AudioClip::DecodeWav(std::string_view name, const std::vector<uint8_t>& bytes,
                                              std::string& error)
{
    // The length is tested first, which keeps both comparisons inside the buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    AudioClip clip;
    clip.Name = std::string(name);
    int bits = 0;
    bool haveFormat = false;
    size_t at = 12;
    // Chunks in any order; each is padded to an even size.
    while (at + 8 <= bytes.size())
    {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = GetU32(chunk + 4);
        const size_t body = at + 8;
        // Past this check the whole chunk body lies in the buffer, so the reads below need only
        // compare against size.
        if (body + size > bytes.size())
        {
            error = "a chunk runs past the end of the file";
            return std::nullopt;
        }
        // The fields read here end at byte 16 of the body; a longer format chunk is accepted and
        // its extra bytes are ignored.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            const uint16_t format = GetU16(bytes.data() + body);
            clip.Channels = GetU16(bytes.data() + body + 2);
            clip.SampleRate = static_cast<int>(GetU32(bytes.data() + body + 4));
            bits = GetU16(bytes.data() + body + 14);
            if (format != 1 || (bits != 8 && bits != 16) || clip.Channels < 1 || clip.Channels > 2 ||
                clip.SampleRate < 8000 || clip.SampleRate > 192000)
            {
                error = "expected 8- or 16-bit PCM, mono or stereo, got format " + std::to_string(format) + ", " +
                        std::to_string(bits) + " bits, " + std::to_string(clip.Channels) + " channels";
                return std::nullopt;
            }
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
            {
                error = "the data chunk comes before the format chunk";
                return std::nullopt;
            }
            const uint8_t* p = bytes.data() + body;
            if (bits == 16)
            {
                // An odd last byte is dropped, since it makes no whole sample.
                clip.Samples.resize(size / 2);
                for (size_t i = 0; i < clip.Samples.size(); ++i)
                {
                    clip.Samples[i] = static_cast<int16_t>(GetU16(p + 2 * i));
                }
            }
            else
            {
                clip.Samples.resize(size);
                for (size_t i = 0; i < size; ++i)
                {
                    // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128
                    // becomes 0 and 255 becomes 32512.
                    clip.Samples[i] = static_cast<int16_t>((static_cast<int>(p[i]) - 128) * 256);
                }
            }
            clip.Streamed = clip.DurationSeconds() > 5.0;
            return clip;
        }
        // The pad byte is not counted in size: a 5-byte body starting at 20 puts the next chunk at
        // 26.
        at = body + size + (size & 1u);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return std::nullopt;
}

std::shared_ptr<const AudioClip> AudioLibrary::Load(std::string_view name)
{
    LibraryState& state = Library();
    // Held through reading and decoding, so two threads asking for the same new name load it once
    // and the second finds it cached.
    std::lock_guard lock(state.Lock);
    if (auto it = state.Clips.find(name); it != state.Clips.end())
    {
        return it->second;
    }
    const std::filesystem::path directory = state.DirectorySet ? state.Directory : Resources::AssetsRoot() / "audio";
    const std::filesystem::path file = directory / (std::string(name) + ".wav");
    std::shared_ptr<const AudioClip> clip;
    std::error_code ec;
    // With the error code, a failed lookup counts as no file instead of throwing. A file that
    // exists but does not decode gives silence, not the built-in sound.
    if (std::filesystem::exists(file, ec))
    {
        const DataFileRead read = ReadDataFile(file, MAX_ASSET_FILE_BYTES);
        const std::vector<uint8_t> bytes(read.Text.begin(), read.Text.end());
        std::string error = read.Ok() ? "" : read.Problem.empty() ? "cannot be read" : read.Problem;
        std::optional<AudioClip> decoded;
        if (error.empty())
        {
            decoded = AudioClip::DecodeWav(name, bytes, error);
        }
        if (decoded)
        {
            clip = std::make_shared<const AudioClip>(std::move(*decoded));
        }
        else
        {
            Log::Error("sound '" + std::string(name) + "': " + file.string() + ": " + error + "; it stays silent");
        }
    }
    else if (auto made = AudioSynth::Make(name))
    {
        clip = std::make_shared<const AudioClip>(std::move(*made));
    }
    else
    {
        Log::Error("sound '" + std::string(name) + "': no " + file.string() + " and no built-in sound of that name; " +
                   "it stays silent");
    }
    // Failures are stored as null too, so a bad name is reported once, not at every request, until
    // the cache is cleared.
    state.Clips.emplace(std::string(name), clip);
    return clip;
}

std::shared_ptr<const AudioClip> AudioLibrary::LoadSilent(std::string_view name)
{
    {
        // The block ends the lock before Load is called below; Load takes the same non-recursive
        // mutex and would deadlock.
        LibraryState& state = Library();
        std::lock_guard lock(state.Lock);
        // A fully loaded clip has the right length as well, so it serves here without making
        // another.
        if (auto it = state.Clips.find(name); it != state.Clips.end())
        {
            return it->second;
        }
        if (auto it = state.SilentClips.find(name); it != state.SilentClips.end())
        {
            return it->second;
        }
        const std::filesystem::path directory =
            state.DirectorySet ? state.Directory : Resources::AssetsRoot() / "audio";
        std::error_code ec;
        if (!std::filesystem::exists(directory / (std::string(name) + ".wav"), ec))
        {
            if (auto made = AudioSynth::MakeSilent(name))
            {
                auto clip = std::make_shared<const AudioClip>(std::move(*made));
                state.SilentClips.emplace(std::string(name), clip);
                return clip;
            }
        }
    }
    // A file, or no sound of that name: read (or reported) as Load does.
    return Load(name);
}

const std::vector<std::string>& AudioLibrary::BuiltInNames()
{
    return AudioSynth::Names();
}

void AudioLibrary::SetDirectory(std::filesystem::path directory)
{
    LibraryState& state = Library();
    std::lock_guard lock(state.Lock);
    state.Directory = std::move(directory);
    state.DirectorySet = true;
    // Entries found under the old directory must not answer for the new one. Clips already handed
    // out live on through their shared pointers.
    state.Clips.clear();
    state.SilentClips.clear();
}

// Keeps the directory setting; names that failed before are tried again at their next load.
void AudioLibrary::ClearCache()
{
    LibraryState& state = Library();
    std::lock_guard lock(state.Lock);
    state.Clips.clear();
    state.SilentClips.clear();
}

} // namespace Engine
