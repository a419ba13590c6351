#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine
{

// Saved key/value preferences in DATA_DIR/prefs.sqlite3 (SQLite, WAL, synchronous FULL). The whole store is held
// in memory: reads answer from there and always see the latest value set. Writes reach the file through a queue
// that a writer thread commits within moments (on a web page, which has one thread, before Set returns), each
// Transaction as one commit, so a process killed at any moment keeps what was committed, every group whole or not
// at all. Each key holds one value of one type; reading it as another type behaves like a missing key. Nothing
// here throws, blocks a frame or crashes over a bad file or a failed write: errors are logged, a damaged file is
// moved aside and the store starts fresh, and while writes fail the game plays on from memory (SavingOff).
//
// Use from one thread (the game thread) at a time.
class PreferencesStore
{
    struct State;

    struct ConstructionKey
    {
        explicit ConstructionKey() = default;
    };

public:
    // Opens or creates dataDir/prefs.sqlite3, creating dataDir as needed. A damaged file (or one that is not a
    // regular file, or whose prefs table has other types or constraints) is moved aside to
    // prefs.sqlite3.broken-<UTC time>; when nothing can be written there the store lives in memory (SavingOff),
    // starting from what a good but read-only file holds. Never null.
    static std::unique_ptr<PreferencesStore> Open(const std::filesystem::path& dataDir);

    // A store that lives in memory only and is gone when it is destroyed (tests, tools).
    static std::unique_ptr<PreferencesStore> OpenInMemory();

    // The store game code reads and writes. Until SetCurrent is called this is an in-memory store, with a warning.
    static PreferencesStore& Current();

    // Makes store the one Current() returns; the caller keeps ownership and clears it (nullptr) before destroying it.
    static void SetCurrent(PreferencesStore* store);

    PreferencesStore(ConstructionKey, std::unique_ptr<State> state);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // Stores a 32-bit signed integer under key, replacing any value of any type.
    void SetInt(std::string_view key, std::int32_t value);

    // The integer under key, or defaultValue when the key is missing or holds another type.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;

    // Stores a float under key, replacing any value of any type. NaN and infinities round-trip too.
    void SetFloat(std::string_view key, float value);

    // The float under key, or defaultValue when the key is missing or holds another type.
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

    // Stores a byte string (UTF-8 by convention, embedded NULs kept) under key, replacing any value of any type.
    void SetString(std::string_view key, std::string_view value);

    // The string under key, or defaultValue when the key is missing or holds another type.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Whether key holds a value of any type.
    bool HasKey(std::string_view key) const;

    // Removes key; a missing key is not an error.
    void DeleteKey(std::string_view key);

    // Removes every key.
    void DeleteAll();

    // Every key, sorted bytewise, for state dumps.
    std::vector<std::string> Keys() const;

    // Groups the writes made while it lives into one commit, so that a process killed at any moment keeps all of
    // them or none: a claim that pays coins and marks the day, a purchase that takes coins and adds a skin.
    // Transactions nest; only the outermost one hands the group to the writer. Reads inside see the writes made
    // so far.
    class [[nodiscard]] Transaction
    {
    public:
        explicit Transaction(PreferencesStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        PreferencesStore& _store;
    };

    // Starts a group of writes committed together when the returned object goes out of scope.
    Transaction BeginTransaction();

    // True while a Transaction of this store is alive.
    bool InTransaction() const;

    // Waits until every write made so far is on disk or its commit has failed (one attempt made after this call);
    // true when nothing is left to write. For the end of a run, tools and tests: the game never needs to wait.
    bool Flush();

    // True when nothing reaches the disk: an in-memory store or the fallback after the data directory failed.
    bool IsInMemory() const;
    // True while the player's progress is not being kept: Open could not reach a writable file (the store lives in
    // memory, holding what a read-only file had), or the last commit failed (a full disk, a file another process
    // holds locked) and the writes wait in memory. It turns false again once a retried commit has written them.
    bool SavingOff() const;

private:
    void EnterTransaction();
    void LeaveTransaction();
    void Change(std::string_view key, std::optional<std::variant<std::int32_t, float, std::string>> value);
    void EmitWriterLines() const;

    std::unique_ptr<State> _state;
    int _transactionDepth = 0;
};

} // namespace Engine
