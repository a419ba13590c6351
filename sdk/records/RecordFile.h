#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace Sdk
{

// A service's JSON Lines record, appended a line at a time and flushed with each line. A player who leaves
// the game running for days must not fill the disk: once the file would pass its size, it becomes
// "<name>.1" (replacing the older one) and a fresh file starts, so at most twice the size is kept.
class RecordFile
{
public:
    static constexpr std::uintmax_t DEFAULT_MAX_BYTES = 4u * 1024u * 1024u;

    // Opens (appending) the file; false, with one error line, when it cannot be opened.
    bool Open(const std::filesystem::path& file, std::uintmax_t maxBytes = DEFAULT_MAX_BYTES);
    void Close();
    bool IsOpen() const { return _out.is_open(); }
    const std::filesystem::path& Path() const { return _file; }

    // Writes one line (a newline is added); false, with one error line, when the write failed.
    bool Append(std::string_view line);

private:
    void Rotate();

    std::filesystem::path _file;
    std::ofstream _out;
    std::uintmax_t _maxBytes = DEFAULT_MAX_BYTES;
    std::uintmax_t _size = 0;
};

} // namespace Sdk
