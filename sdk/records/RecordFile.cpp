/*
 * Appends lines to a file and counts the bytes itself, so that an append need not ask the disk for
 * the size. Open takes the starting size from the file, and Append rotates before a line that
 * would pass the limit.
 */
#include "sdk/records/RecordFile.h"

#include "engine/platform/Log.h"

namespace Sdk
{

bool RecordFile::Open(const std::filesystem::path& file, std::uintmax_t maxBytes)
{
    Close();
    _file = file;
    _maxBytes = maxBytes;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A file that does not exist yet gives an error here and counts as empty.
    _size = ec ? 0 : size;
    _out.open(file, std::ios::app | std::ios::binary);
    if (!_out)
    {
        Engine::Log::Error("cannot open the record " + file.string() + "; its lines are dropped");
        return false;
    }
    return true;
}

void RecordFile::Close()
{
    if (_out.is_open())
    {
        _out.close();
    }
    _out.clear();
    _size = 0;
}

void RecordFile::Rotate()
{
    _out.close();
    std::error_code ec;
    std::filesystem::path older = _file;
    older += ".1";
    std::filesystem::rename(_file, older, ec);
    if (ec)
    {
        Engine::Log::Error("could not rotate the record " + _file.string() + ": " + ec.message());
    }
    _out.clear();
    // After a failed rename the old lines are still in this file, so it is appended to instead of
    // truncated.
    _out.open(_file, ec ? std::ios::app | std::ios::binary : std::ios::trunc | std::ios::binary);
    _size = 0;
}

bool RecordFile::Append(std::string_view line)
{
    if (!_out.is_open())
    {
        return false;
    }
    // The 1 is the newline: with a limit of 100 and 90 bytes stored, a 9-byte line fits and a
    // 10-byte line rotates. An empty file takes a line of any length.
    if (_size > 0 && _size + line.size() + 1 > _maxBytes)
    {
        Rotate();
    }
    _out.write(line.data(), static_cast<std::streamsize>(line.size()));
    _out.put('\n');
    _out.flush();
    if (!_out)
    {
        Engine::Log::Error("could not write the record " + _file.string());
        // Clears the stream's error so that the next line is tried again.
        _out.clear();
        return false;
    }
    _size += line.size() + 1;
    return true;
}

} // namespace Sdk
