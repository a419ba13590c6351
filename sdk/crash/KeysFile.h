#pragma once

#include <filesystem>
#include <string>

namespace Sdk
{

// DATA_DIR/crash/keys.json, written the way the platform's crash reporter persists its keys: on a worker of its
// own, so that a set of keys costs the caller no disk time. Sets that come faster than the disk keeps up are
// coalesced: only the latest text is written. The file catches up with the latest set when Flush returns, when
// Close returns (at shutdown, and at exit), and before the process dies of a fatal signal.
// A web page has one thread only: there every set is written before Post returns.
class KeysFile
{
public:
    // Where the text goes; waits for the previous file's writes first.
    static void Open(const std::filesystem::path& file);
    // Writes what is posted, then forgets the file.
    static void Close();
    // The whole file as it should now read.
    static void Post(std::string text);
    // Returns once the file holds the latest posted text.
    static void Flush();
    // Writes the latest posted text if the worker has not yet; async-signal-safe, for the fatal-signal handler.
    static void FlushFromSignalHandler();
};

} // namespace Sdk
