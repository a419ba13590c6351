#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

// Saved key/value preferences in DATA_DIR/prefs.sqlite3 (SQLite, WAL, synchronous FULL). Every Set is committed
// before it returns, so a process killed at any moment keeps every completed write. Each key holds one value of one
// type; reading it as another type behaves like a missing key. Nothing here throws or crashes over a bad file or a
// failed write: errors are logged, a damaged file is moved aside and the store starts fresh.
//
// Use from one thread (the game thread) at a time.
class PreferencesStore
{
    struct Connection;

    struct ConstructionKey
    {
        explicit ConstructionKey() = default;
    };

public:
    // Opens or creates dataDir/prefs.sqlite3, creating dataDir as needed. A damaged file is moved aside to
    // prefs.sqlite3.broken-<UTC time>; when nothing can be written there the store lives in memory (SavingOff),
    // starting from what a good but read-only file holds. Never null.
    static std::unique_ptr<PreferencesStore> Open(const std::filesystem::path& dataDir);

    // A store that lives in memory only and is gone when it is destroyed (tests, tools).
    static std::unique_ptr<PreferencesStore> OpenInMemory();

    // The store game code reads and writes. Until SetCurrent is called this is an in-memory store, with a warning.
    static PreferencesStore& Current();

    // Makes store the one Current() returns; the caller keeps ownership and clears it (nullptr) before destroying it.
    static void SetCurrent(PreferencesStore* store);

    PreferencesStore(ConstructionKey, std::unique_ptr<Connection> connection);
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
    // Transactions nest; only the outermost one commits. Reads inside see the writes made so far. If the group
    // cannot be opened (another process holds the file) its writes are committed one by one, as without it.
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

    // True when nothing reaches the disk: an in-memory store or the fallback after the data directory failed.
    bool IsInMemory() const;
    // True when Open could not reach a writable file and the store lives in memory instead (holding what a
    // read-only file had): the player's progress of this run will not be kept.
    bool SavingOff() const;

private:
    void EnterTransaction();
    void LeaveTransaction();

    std::unique_ptr<Connection> _connection;
    bool _savingOff = false;
    int _transactionDepth = 0;
    bool _transactionOpen = false;
};

} // namespace Engine
