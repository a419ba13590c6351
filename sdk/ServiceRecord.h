#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace Sdk
{

// One stand-in's record: JSON Lines a person can read, one call or notification a line, each starting with
// "t", the engine's unscaled seconds since start. Used inside sdk/ only.
// A player who leaves the game running for days must not fill the disk: once the file would pass its size it
// becomes "<name>.1" (replacing the older one) and a fresh file starts, so at most about twice the size is kept.
class ServiceRecord
{
public:
    static constexpr std::uintmax_t DEFAULT_MAX_BYTES = 4u * 1024u * 1024u;

    // Where the lines go; the file (and its folder) is made at the first line.
    void Open(std::filesystem::path file, std::uintmax_t maxBytes = DEFAULT_MAX_BYTES);
    void Close();

    bool IsOpen() const { return !_file.empty(); }

    const std::filesystem::path& File() const { return _file; }

    // Appends one line; false (with one error line) when the file cannot be written.
    bool Write(const nlohmann::ordered_json& fields);

private:
    void Rotate();

    std::filesystem::path _file;
    std::ofstream _out;
    bool _failed = false;
    std::uintmax_t _maxBytes = DEFAULT_MAX_BYTES;
    std::uintmax_t _size = 0;
};

// Writes text to path through a temporary file and a rename, so a reader never sees half a file.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text);
// The JSON object in path, or an empty object when the file is missing; a damaged file is one error line.
nlohmann::json ReadJsonObject(const std::filesystem::path& path);
// object[key] when it is true or false; otherwise (missing, or of another type: one error line naming where)
// the fallback.
bool ReadJsonFlag(const nlohmann::json& object, const char* key, bool fallback, const std::filesystem::path& where);

} // namespace Sdk
