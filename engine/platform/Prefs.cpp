#include "engine/platform/Prefs.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace Engine
{

namespace
{

constexpr const char* FILE_NAME = "prefs.sqlite3";

constexpr const char* SCHEMA = "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL "
                               "CHECK (type IN ('int','float','string')), value)";

// SQLite keeps these files beside a database in WAL mode; they belong to it and move with it.
constexpr std::array<const char*, 2> SIDE_FILE_SUFFIXES = {"-wal", "-shm"};

// Another process (a second copy of the game) may hold the write lock for a moment.
constexpr int BUSY_TIMEOUT_MS = 2000;

// Damaged files moved aside within the same second get -1, -2, ... appended; past this something is wrong.
constexpr int MAX_BROKEN_COPIES = 1000;

void ReportError(std::string_view message)
{
    Log::Error(message);
}

struct DatabaseCloser
{
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};

struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Returns a reused statement to its initial state when a call ends, however it ends. Clearing the bindings also
// drops the pointers into the caller's strings, which were bound without a copy.
class StatementUse
{
public:
    explicit StatementUse(sqlite3_stmt* statement)
        : _statement(statement)
    {}

    ~StatementUse()
    {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }

    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* _statement;
};

// Why opening a database failed: an SQLite result code and a readable description.
struct OpenFailure
{
    int Code = SQLITE_OK;
    std::string What;
};

std::string Describe(sqlite3* database, int code)
{
    const char* message = database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(code);
    return fmt::format("{} (SQLite code {})", message, code);
}

// Binds text without copying; an empty view may have no data pointer, which SQLite would store as NULL.
int BindText(sqlite3_stmt* statement, int index, std::string_view text)
{
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

bool Execute(sqlite3* database, const char* sql, OpenFailure& failure)
{
    int code = sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
    {
        failure = {code, Describe(database, code)};
        return false;
    }
    return true;
}

// Runs a statement whose first row holds one text column (a pragma's answer).
bool QueryText(sqlite3* database, const char* sql, std::string& text, OpenFailure& failure)
{
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(database, sql, -1, &raw, nullptr);
    StatementHandle statement(raw);
    if (code == SQLITE_OK)
    {
        code = sqlite3_step(raw);
    }
    if (code != SQLITE_ROW)
    {
        failure = {code, Describe(database, code)};
        return false;
    }
    const unsigned char* column = sqlite3_column_text(raw, 0);
    text = column != nullptr ? reinterpret_cast<const char*>(column) : "";
    return true;
}

bool CheckIntegrity(sqlite3* database, OpenFailure& failure)
{
    std::string verdict;
    if (!QueryText(database, "PRAGMA quick_check(1)", verdict, failure))
    {
        return false;
    }
    if (verdict != "ok")
    {
        failure = {SQLITE_CORRUPT, fmt::format("integrity check failed: {}", verdict)};
        return false;
    }
    return true;
}

// An existing prefs table must have the columns every statement here relies on; a missing table is created later.
bool CheckSchema(sqlite3* database, OpenFailure& failure)
{
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(database, "PRAGMA table_info(prefs)", -1, &raw, nullptr);
    StatementHandle statement(raw);
    if (code != SQLITE_OK)
    {
        failure = {code, Describe(database, code)};
        return false;
    }
    // table_info rows: cid, name, type, notnull, dflt_value, pk.
    std::string columns;
    while ((code = sqlite3_step(raw)) == SQLITE_ROW)
    {
        const unsigned char* name = sqlite3_column_text(raw, 1);
        columns += fmt::format("{}{}{}", columns.empty() ? "" : ",",
                               name != nullptr ? reinterpret_cast<const char*>(name) : "",
                               sqlite3_column_int(raw, 5) != 0 ? "*" : "");
    }
    if (code != SQLITE_DONE)
    {
        failure = {code, Describe(database, code)};
        return false;
    }
    if (!columns.empty() && columns != "key*,type,value")
    {
        failure = {SQLITE_CORRUPT,
                   fmt::format("unexpected prefs table columns ({}; * marks the primary key)", columns)};
        return false;
    }
    return true;
}

StatementHandle Prepare(sqlite3* database, const char* sql, OpenFailure& failure)
{
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v3(database, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    StatementHandle statement(raw);
    if (code != SQLITE_OK)
    {
        failure = {code, Describe(database, code)};
        return nullptr;
    }
    return statement;
}

// Failures that tell about the machine rather than the file (locked by another process, out of memory or disk,
// write-protected): moving a healthy file aside over them would lose the player's progress.
bool IsFileFault(int code)
{
    switch (code & 0xff)
    {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT:
            return false;
        default:
            return true;
    }
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix)
{
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

bool ExistsWithSideFiles(const std::filesystem::path& file)
{
    std::error_code ignored;
    bool found = std::filesystem::exists(file, ignored);
    for (const char* suffix : SIDE_FILE_SUFFIXES)
    {
        found = found || std::filesystem::exists(WithSuffix(file, suffix), ignored);
    }
    return found;
}

// YYYYMMDDTHHMMSS in UTC, so that names sort by time whatever the device's time zone.
std::string UtcTimestamp(double unixSeconds)
{
    auto seconds = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                       utc.tm_min, utc.tm_sec);
}

// Renames file and its side files to <file>.broken-<UTC time>[-N]. The side files go first: a stale -wal left
// beside a fresh database would be replayed into it.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::error_code& error)
{
    std::string base = WithSuffix(file, ".broken-").string() + UtcTimestamp(Clock::NowUnixSeconds());
    std::filesystem::path target;
    for (int copy = 0; copy <= MAX_BROKEN_COPIES && target.empty(); ++copy)
    {
        std::filesystem::path candidate = copy == 0 ? base : fmt::format("{}-{}", base, copy);
        if (!ExistsWithSideFiles(candidate))
        {
            target = candidate;
        }
    }
    if (target.empty())
    {
        error = std::make_error_code(std::errc::file_exists);
        return std::nullopt;
    }
    for (const char* suffix : SIDE_FILE_SUFFIXES)
    {
        std::filesystem::path side = WithSuffix(file, suffix);
        if (std::filesystem::exists(side, error))
        {
            std::filesystem::rename(side, WithSuffix(target, suffix), error);
        }
        if (error)
        {
            return std::nullopt;
        }
    }
    std::filesystem::rename(file, target, error);
    if (error)
    {
        return std::nullopt;
    }
    return target;
}

} // namespace

// The open database and its statements, prepared once and reused for every call.
struct PreferencesStore::Connection
{
    // Declared first so that it is closed after the statements are finalized.
    DatabaseHandle Database;
    StatementHandle Upsert;
    StatementHandle Select;
    StatementHandle Exists;
    StatementHandle Delete;
    StatementHandle DeleteAll;
    StatementHandle ListKeys;
    bool InMemory = false;

    // Opens file, or a private in-memory database when file is empty; null with failure filled in on any problem.
    static std::unique_ptr<Connection> Create(const std::filesystem::path& file, OpenFailure& failure);
};

std::unique_ptr<PreferencesStore::Connection> PreferencesStore::Connection::Create(const std::filesystem::path& file,
                                                                                   OpenFailure& failure)
{
    auto connection = std::make_unique<Connection>();
    connection->InMemory = file.empty();
    std::string target = connection->InMemory ? ":memory:" : file.string();

    // SQLite hands back a handle even when opening fails, and it must be closed all the same.
    sqlite3* database = nullptr;
    int code = sqlite3_open_v2(target.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    connection->Database.reset(database);
    if (code != SQLITE_OK)
    {
        failure = {code, Describe(database, code)};
        return nullptr;
    }
    sqlite3_extended_result_codes(database, 1);

    if (!connection->InMemory)
    {
        sqlite3_busy_timeout(database, BUSY_TIMEOUT_MS);
        // Until the file passes its checks, closing must leave a -wal as found: by default the last connection
        // checkpoints it into the main file and deletes it, which would destroy what the checks reject.
        sqlite3_db_config(database, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (sqlite3_db_readonly(database, "main") == 1)
        {
            failure = {SQLITE_READONLY, "the file is write-protected"};
            return nullptr;
        }
        // Read-only checks come before anything that writes, so a damaged file is moved aside as it was found.
        if (!CheckIntegrity(database, failure) || !CheckSchema(database, failure))
        {
            return nullptr;
        }
        std::string journalMode;
        if (!QueryText(database, "PRAGMA journal_mode=WAL", journalMode, failure))
        {
            return nullptr;
        }
        if (journalMode != "wal")
        {
            // Still durable with synchronous FULL, only slower; some file systems cannot share the WAL index.
            Log::Warning(fmt::format("Preferences file {:?} stays in journal mode {:?}: WAL is not available here",
                                     target, journalMode));
        }
        if (!Execute(database, "PRAGMA synchronous=FULL", failure))
        {
            return nullptr;
        }
    }

    if (!Execute(database, SCHEMA, failure))
    {
        return nullptr;
    }
    connection->Upsert = Prepare(database,
                                 "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                                 "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                 failure);
    connection->Select = Prepare(database, "SELECT value FROM prefs WHERE key = ?1 AND type = ?2", failure);
    connection->Exists = Prepare(database, "SELECT 1 FROM prefs WHERE key = ?1", failure);
    connection->Delete = Prepare(database, "DELETE FROM prefs WHERE key = ?1", failure);
    connection->DeleteAll = Prepare(database, "DELETE FROM prefs", failure);
    connection->ListKeys = Prepare(database, "SELECT key FROM prefs ORDER BY key", failure);
    if (failure.Code != SQLITE_OK)
    {
        return nullptr;
    }
    // A good file: let the last close fold the WAL back in and remove it, as usual.
    sqlite3_db_config(database, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return connection;
}

namespace
{

PreferencesStore* currentStore = nullptr;
std::unique_ptr<PreferencesStore> fallbackStore;

// Runs a prepared write; a failure is logged with the key and swallowed so that the game keeps running.
template <typename BindValue>
void RunWrite(sqlite3_stmt* statement, std::string_view key, std::string_view action, BindValue bindValue)
{
    StatementUse use(statement);
    int code = BindText(statement, 1, key);
    if (code == SQLITE_OK)
    {
        code = bindValue(statement);
    }
    if (code == SQLITE_OK)
    {
        code = sqlite3_step(statement);
    }
    if (code != SQLITE_DONE)
    {
        ReportError(
            fmt::format("Preference {:?} was not {}: {}", key, action, Describe(sqlite3_db_handle(statement), code)));
    }
}

// Looks up key stored with type; readColumn decides whether the stored value is usable. False means "use the default".
template <typename ReadColumn>
bool RunRead(sqlite3_stmt* statement, std::string_view key, std::string_view type, ReadColumn readColumn)
{
    StatementUse use(statement);
    int code = BindText(statement, 1, key);
    if (code == SQLITE_OK)
    {
        code = BindText(statement, 2, type);
    }
    if (code == SQLITE_OK)
    {
        code = sqlite3_step(statement);
    }
    if (code == SQLITE_ROW)
    {
        return readColumn(statement);
    }
    if (code != SQLITE_DONE)
    {
        ReportError(
            fmt::format("Preference {:?} could not be read: {}", key, Describe(sqlite3_db_handle(statement), code)));
    }
    return false;
}

} // namespace

// Copies every row of a good prefs file that cannot be written (a read-only data directory or file, a medium
// mounted read-only) into target; false when the file cannot be read or fails its checks. "immutable" reads the
// file as it lies, without the -wal and -shm files a read-only directory cannot hold.
static bool CopyReadOnly(const std::filesystem::path& file, PreferencesStore& target, std::string& why)
{
    std::string uri = "file:";
    for (const char c : file.string())
    {
        // The characters a URI path gives a meaning to.
        if (c == '?' || c == '#' || c == '%')
        {
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
        else
        {
            uri += c;
        }
    }
    uri += "?immutable=1";
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    DatabaseHandle database(raw);
    OpenFailure failure;
    if (code != SQLITE_OK)
    {
        why = Describe(raw, code);
        return false;
    }
    if (!CheckIntegrity(raw, failure) || !CheckSchema(raw, failure))
    {
        why = failure.What;
        return false;
    }
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT key, type, value FROM prefs", -1, &rows, nullptr) != SQLITE_OK)
    {
        why = Describe(raw, sqlite3_errcode(raw));
        return false;
    }
    StatementHandle statement(rows);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows)) == SQLITE_ROW)
    {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        const std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(rows, 0)));
        const std::string_view type(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)));
        if (type == "int")
        {
            target.SetInt(key, static_cast<std::int32_t>(sqlite3_column_int64(rows, 2)));
        }
        else if (type == "float")
        {
            target.SetFloat(key, static_cast<float>(sqlite3_column_double(rows, 2)));
        }
        else
        {
            const auto* value = static_cast<const char*>(sqlite3_column_blob(rows, 2));
            target.SetString(key,
                             std::string_view(value ? value : "", static_cast<size_t>(sqlite3_column_bytes(rows, 2))));
        }
    }
    if (step != SQLITE_DONE)
    {
        why = Describe(raw, step);
        return false;
    }
    return true;
}

std::unique_ptr<PreferencesStore> PreferencesStore::Open(const std::filesystem::path& dataDir)
{
    constexpr std::string_view IN_MEMORY = "preferences are kept in memory and will not be saved";
    // Every way out below that does not reach the disk says so to the game, which tells the player.
    auto unsaved = [](std::unique_ptr<PreferencesStore> store) {
        store->_savingOff = true;
        return store;
    };

    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error)
    {
        ReportError(fmt::format("Data directory {:?} cannot be created ({}); {}", dataDir.string(), error.message(),
                                IN_MEMORY));
        return unsaved(OpenInMemory());
    }

    std::filesystem::path file = dataDir / FILE_NAME;
    bool existed = ExistsWithSideFiles(file);
    OpenFailure failure;
    if (auto connection = Connection::Create(file, failure))
    {
        return std::make_unique<PreferencesStore>(ConstructionKey{}, std::move(connection));
    }
    if (existed)
    {
        // A good file that cannot be written keeps its progress for this run: read it, play on, save nothing.
        auto copy = OpenInMemory();
        std::string why;
        if (CopyReadOnly(file, *copy, why))
        {
            ReportError(fmt::format("Preferences file {:?} cannot be written ({}); its progress is read and {}",
                                    file.string(), failure.What, IN_MEMORY));
            return unsaved(std::move(copy));
        }
    }
    if (!existed || !IsFileFault(failure.Code))
    {
        ReportError(
            fmt::format("Preferences file {:?} cannot be opened ({}); {}", file.string(), failure.What, IN_MEMORY));
        return unsaved(OpenInMemory());
    }

    // The file itself is bad: keep it for inspection under another name and start a new one.
    std::optional<std::filesystem::path> moved = MoveAside(file, error);
    if (!moved)
    {
        ReportError(
            fmt::format("Preferences file {:?} is damaged or unreadable ({}) and cannot be moved aside ({}); {}",
                        file.string(), failure.What, error.message(), IN_MEMORY));
        return unsaved(OpenInMemory());
    }
    OpenFailure freshFailure;
    auto fresh = Connection::Create(file, freshFailure);
    if (!fresh)
    {
        ReportError(fmt::format("Preferences file {:?} is damaged or unreadable ({}); moved it to {:?}, but a new one "
                                "cannot be created ({}); {}",
                                file.string(), failure.What, moved->string(), freshFailure.What, IN_MEMORY));
        return unsaved(OpenInMemory());
    }
    ReportError(fmt::format("Preferences file {:?} is damaged or unreadable ({}); moved it to {:?} and started fresh",
                            file.string(), failure.What, moved->string()));
    return std::make_unique<PreferencesStore>(ConstructionKey{}, std::move(fresh));
}

std::unique_ptr<PreferencesStore> PreferencesStore::OpenInMemory()
{
    OpenFailure failure;
    auto connection = Connection::Create({}, failure);
    if (!connection)
    {
        // Only when SQLite cannot even allocate; every call then answers with its default.
        ReportError(fmt::format("In-memory preferences cannot be created ({}); nothing will be kept", failure.What));
    }
    return std::make_unique<PreferencesStore>(ConstructionKey{}, std::move(connection));
}

PreferencesStore& PreferencesStore::Current()
{
    if (currentStore != nullptr)
    {
        return *currentStore;
    }
    if (!fallbackStore)
    {
        Log::Warning("No preferences store is set; using one in memory, nothing will be saved");
        fallbackStore = OpenInMemory();
    }
    return *fallbackStore;
}

void PreferencesStore::SetCurrent(PreferencesStore* store)
{
    currentStore = store;
}

PreferencesStore::PreferencesStore(ConstructionKey, std::unique_ptr<Connection> connection)
    : _connection(std::move(connection))
{}

PreferencesStore::~PreferencesStore() = default;

void PreferencesStore::SetInt(std::string_view key, std::int32_t value)
{
    if (!_connection)
    {
        return;
    }
    RunWrite(_connection->Upsert.get(), key, "saved", [value](sqlite3_stmt* statement) {
        int code = BindText(statement, 2, "int");
        return code == SQLITE_OK ? sqlite3_bind_int(statement, 3, value) : code;
    });
}

std::int32_t PreferencesStore::GetInt(std::string_view key, std::int32_t defaultValue) const
{
    std::int32_t result = defaultValue;
    if (_connection)
    {
        RunRead(_connection->Select.get(), key, "int", [&result](sqlite3_stmt* statement) {
            // Only an edited file could hold something else here; treat it as missing rather than truncate it.
            if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER)
            {
                return false;
            }
            sqlite3_int64 stored = sqlite3_column_int64(statement, 0);
            if (stored < std::numeric_limits<std::int32_t>::min() || stored > std::numeric_limits<std::int32_t>::max())
            {
                return false;
            }
            result = static_cast<std::int32_t>(stored);
            return true;
        });
    }
    return result;
}

void PreferencesStore::SetFloat(std::string_view key, float value)
{
    if (!_connection)
    {
        return;
    }
    RunWrite(_connection->Upsert.get(), key, "saved", [value](sqlite3_stmt* statement) {
        int code = BindText(statement, 2, "float");
        // SQLite stores a NaN as NULL; GetFloat turns that back into a NaN.
        return code == SQLITE_OK ? sqlite3_bind_double(statement, 3, static_cast<double>(value)) : code;
    });
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const
{
    float result = defaultValue;
    if (_connection)
    {
        RunRead(_connection->Select.get(), key, "float", [&result](sqlite3_stmt* statement) {
            switch (sqlite3_column_type(statement, 0))
            {
                case SQLITE_FLOAT:
                    result = static_cast<float>(sqlite3_column_double(statement, 0));
                    return true;
                case SQLITE_NULL:
                    result = std::numeric_limits<float>::quiet_NaN();
                    return true;
                default:
                    return false;
            }
        });
    }
    return result;
}

void PreferencesStore::SetString(std::string_view key, std::string_view value)
{
    if (!_connection)
    {
        return;
    }
    RunWrite(_connection->Upsert.get(), key, "saved", [value](sqlite3_stmt* statement) {
        int code = BindText(statement, 2, "string");
        return code == SQLITE_OK ? BindText(statement, 3, value) : code;
    });
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    std::string result(defaultValue);
    if (_connection)
    {
        RunRead(_connection->Select.get(), key, "string", [&result](sqlite3_stmt* statement) {
            if (sqlite3_column_type(statement, 0) != SQLITE_TEXT)
            {
                return false;
            }
            // Text before bytes: asking for the length first could convert the value twice.
            const unsigned char* text = sqlite3_column_text(statement, 0);
            int size = sqlite3_column_bytes(statement, 0);
            result.assign(text != nullptr ? reinterpret_cast<const char*>(text) : "", text != nullptr ? size : 0);
            return true;
        });
    }
    return result;
}

bool PreferencesStore::HasKey(std::string_view key) const
{
    if (!_connection)
    {
        return false;
    }
    sqlite3_stmt* statement = _connection->Exists.get();
    StatementUse use(statement);
    int code = BindText(statement, 1, key);
    if (code == SQLITE_OK)
    {
        code = sqlite3_step(statement);
    }
    if (code != SQLITE_ROW && code != SQLITE_DONE)
    {
        ReportError(fmt::format("Preference {:?} could not be looked up: {}", key,
                                Describe(_connection->Database.get(), code)));
    }
    return code == SQLITE_ROW;
}

void PreferencesStore::DeleteKey(std::string_view key)
{
    if (!_connection)
    {
        return;
    }
    RunWrite(_connection->Delete.get(), key, "deleted", [](sqlite3_stmt*) { return SQLITE_OK; });
}

void PreferencesStore::DeleteAll()
{
    if (!_connection)
    {
        return;
    }
    sqlite3_stmt* statement = _connection->DeleteAll.get();
    StatementUse use(statement);
    int code = sqlite3_step(statement);
    if (code != SQLITE_DONE)
    {
        ReportError(fmt::format("Preferences were not deleted: {}", Describe(_connection->Database.get(), code)));
    }
}

std::vector<std::string> PreferencesStore::Keys() const
{
    std::vector<std::string> keys;
    if (!_connection)
    {
        return keys;
    }
    sqlite3_stmt* statement = _connection->ListKeys.get();
    StatementUse use(statement);
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW)
    {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        int size = sqlite3_column_bytes(statement, 0);
        keys.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "", text != nullptr ? size : 0);
    }
    if (code != SQLITE_DONE)
    {
        ReportError(
            fmt::format("Preference keys could not be listed: {}", Describe(_connection->Database.get(), code)));
    }
    return keys;
}

PreferencesStore::Transaction::Transaction(PreferencesStore& store)
    : _store(store)
{
    _store.EnterTransaction();
}

PreferencesStore::Transaction::~Transaction()
{
    _store.LeaveTransaction();
}

PreferencesStore::Transaction PreferencesStore::BeginTransaction()
{
    return Transaction(*this);
}

bool PreferencesStore::InTransaction() const
{
    return _transactionDepth > 0;
}

void PreferencesStore::EnterTransaction()
{
    if (_transactionDepth++ > 0 || !_connection)
    {
        return;
    }
    // IMMEDIATE takes the write lock now, so the commit at the end cannot fail for a reader turned writer.
    const int code = sqlite3_exec(_connection->Database.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    _transactionOpen = code == SQLITE_OK;
    if (!_transactionOpen)
    {
        ReportError(fmt::format("Preferences cannot group their writes ({}); each is committed on its own",
                                Describe(_connection->Database.get(), code)));
    }
}

void PreferencesStore::LeaveTransaction()
{
    if (--_transactionDepth > 0 || !_transactionOpen)
    {
        return;
    }
    _transactionOpen = false;
    sqlite3* database = _connection->Database.get();
    const int code = sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
    {
        ReportError(fmt::format("Preferences were not saved: a group of writes failed to commit ({})",
                                Describe(database, code)));
        // A failed COMMIT may leave the transaction open; end it so that later writes commit on their own.
        if (sqlite3_get_autocommit(database) == 0)
        {
            sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
}

bool PreferencesStore::SavingOff() const
{
    return _savingOff;
}

bool PreferencesStore::IsInMemory() const
{
    return !_connection || _connection->InMemory;
}

} // namespace Engine
