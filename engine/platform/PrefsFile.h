#pragma once

// The SQLite side of the preferences store (Prefs.h): opening and checking the file, reading every row at once,
// committing a set of changes in one transaction. Only Prefs.cpp uses it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace Engine::PrefsDetail
{

// A stored value as the game reads it. Unusable: a row an edited or foreign file holds whose value does not fit
// its type; the key exists, and every read of it answers with the default.
struct Unusable
{
    bool operator==(const Unusable&) const = default;
};

using Value = std::variant<Unusable, std::int32_t, float, std::string>;
using Rows = std::map<std::string, Value, std::less<>>;

// Writes not yet on disk, newest value per key (nullopt: deleted). ClearAll: every key was deleted first.
struct Changes
{
    bool ClearAll = false;
    std::map<std::string, std::optional<Value>, std::less<>> Keys;

    bool Empty() const { return !ClearAll && Keys.empty(); }

    // Adds newer changes on top of these, as if they were made after them.
    void Add(Changes&& newer);
};

// Why opening or writing failed: an SQLite result code and a readable description.
struct Failure
{
    int Code = 0;
    std::string What;
};

// True for failures that come from the file itself (damaged, no database, a table of another shape); false for
// those that tell about the machine (locked by another process, out of memory or disk, an I/O error, a folder
// that cannot be written), where moving a healthy file aside would lose the player's progress.
bool IsFileFault(int code);

// The code of a file that is no database at all (SQLITE_NOTADB), for a failure found before SQLite sees it.
inline constexpr int NOT_A_DATABASE = 26;

// Whether file, or its -wal or -shm beside it, exists.
bool ExistsWithSideFiles(const std::filesystem::path& file);

// The first of file and its side files that exists but is not a regular file (a FIFO, a directory, a device):
// SQLite would block on it or fail in ways that look like a locked file. Empty when there is none.
std::string NotARegularFile(const std::filesystem::path& file);

// Renames file and its side files to <file>.broken-<UTC time>[-N]; the new name, or nothing with error set.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::error_code& error);

// Reads every row of a good file that cannot be written (a read-only directory, a file another process holds
// exclusively) as it lies on disk; false with why when it cannot be read or fails its checks.
bool ReadImmutableCopy(const std::filesystem::path& file, Rows& rows, std::string& why);

// One open prefs file, used from one thread at a time.
class PrefsFile
{
public:
    struct Handles;

    // Opens and checks file, creating it when missing; null with failure filled in on any problem.
    static std::unique_ptr<PrefsFile> Open(const std::filesystem::path& file, Failure& failure);
    ~PrefsFile();
    PrefsFile(const PrefsFile&) = delete;
    PrefsFile& operator=(const PrefsFile&) = delete;

    // Every row; false with failure filled in when they cannot be read.
    bool ReadAll(Rows& rows, Failure& failure);

    // Writes changes in one transaction, kept whole or not at all; false with failure filled in (nothing written).
    // A successful commit is followed by a checkpoint, so the write-ahead log stays a few pages long.
    bool Commit(const Changes& changes, Failure& failure);

    // How long a write waits for another process's lock before it fails.
    static constexpr int BUSY_TIMEOUT_MS = 100;

private:
    explicit PrefsFile(std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> _handles;
};

} // namespace Engine::PrefsDetail
