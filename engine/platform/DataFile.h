#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine
{

// Largest JSON file the game reads from its data directory (sdk.json, settings.json, the services' own files).
inline constexpr std::uintmax_t MAX_DATA_FILE_BYTES = 1024 * 1024;
// Largest file read from the assets folder; the main scene, the largest, is well below a megabyte.
inline constexpr std::uintmax_t MAX_ASSET_FILE_BYTES = 16 * 1024 * 1024;

struct DataFileRead
{
    enum class Outcome
    {
        Read,
        Missing,
        Refused, // there, but not a regular file of at most the size asked for, or unreadable: Problem says why
    };

    Outcome Result = Outcome::Missing;
    std::string Text;
    std::string Problem; // "is a directory", "is a FIFO", "is 2097152 bytes, more than 1048576", ...

    bool Ok() const { return Result == Outcome::Read; }
};

// Reads a whole file that must be a regular file of at most maxBytes. It is opened without blocking, so a FIFO or
// a device in its place never holds the caller, and checked once open. Never throws.
DataFileRead ReadDataFile(const std::filesystem::path& path, std::uintmax_t maxBytes = MAX_DATA_FILE_BYTES);

// Empty when path is missing or a regular file; otherwise what it is ("is a FIFO"), for a file about to be written.
std::string NotWritableAsFile(const std::filesystem::path& path);

} // namespace Engine
