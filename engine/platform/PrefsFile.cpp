#include "engine/platform/PrefsFile.h"

#include "engine/platform/Clock.h"
#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <cctype>
#include <cmath>
#include <ctime>
#include <limits>

namespace Engine::PrefsDetail
{

namespace
{

// The table as this store makes it; SQLite keeps the text after "CREATE TABLE" as written.
constexpr const char* TABLE = "prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL "
                              "CHECK (type IN ('int','float','string')), value)";

// SQLite keeps these files beside a database in WAL mode; they belong to it and move with it.
constexpr std::array<const char*, 2> SIDE_FILE_SUFFIXES = {"-wal", "-shm"};

// Damaged files moved aside within the same second get -1, -2, ... appended; past this something is wrong.
constexpr int MAX_BROKEN_COPIES = 1000;

// Past a checkpoint the write-ahead log restarts from its beginning and is cut back to this size, so the store
// takes no more room on a nearly full disk than its own pages and one commit.
constexpr int JOURNAL_SIZE_LIMIT_BYTES = 64 * 1024;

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

// A text column as bytes (embedded NULs kept); nothing for NULL and for other types.
std::optional<std::string_view> TextColumn(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) != SQLITE_TEXT)
    {
        return std::nullopt;
    }
    // Text before bytes: asking for the length first could convert the value twice.
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (text == nullptr)
    {
        return std::nullopt;
    }
    return std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

bool Execute(sqlite3* database, const char* sql, Failure& failure)
{
    const int code = sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
    {
        failure = {code, Describe(database, code)};
        return false;
    }
    return true;
}

// Runs a statement whose first row holds one text column (a pragma's answer).
bool QueryText(sqlite3* database, const char* sql, std::string& text, Failure& failure)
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
    text = std::string(TextColumn(raw, 0).value_or(""));
    return true;
}

bool CheckIntegrity(sqlite3* database, Failure& failure)
{
    std::string verdict;
    if (!QueryText(database, "PRAGMA quick_check(1)", verdict, failure))
    {
        return false;
    }
    if (verdict != "ok")
    {
        failure = {SQLITE_CORRUPT, fmt::format("integrity check failed: {}", ClipText(verdict, 200))};
        return false;
    }
    return true;
}

// A CREATE statement compared for meaning: comments and blanks dropped, letters outside quotes in lower case.
std::string NormalizedSql(std::string_view sql)
{
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i)
    {
        const char c = sql[i];
        if (quote != 0)
        {
            out += c;
            quote = c == quote ? 0 : quote;
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-')
        {
            i = std::min(sql.find('\n', i), sql.size());
            continue;
        }
        if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*')
        {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 1;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            continue;
        }
        if (c == '\'' || c == '"' || c == '`')
        {
            quote = c;
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// An existing prefs table must be the one this store makes, types and constraints included: a "value TEXT" turns
// every integer into text, a "type" that may be NULL leaves rows of no type. A missing table is created later.
bool CheckSchema(sqlite3* database, Failure& failure)
{
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(database, "SELECT type, sql FROM sqlite_master WHERE lower(name) = 'prefs'", -1, &raw,
                                  nullptr);
    StatementHandle statement(raw);
    if (code != SQLITE_OK)
    {
        failure = {code, Describe(database, code)};
        return false;
    }
    code = sqlite3_step(raw);
    if (code == SQLITE_DONE)
    {
        return true;
    }
    if (code != SQLITE_ROW)
    {
        failure = {code, Describe(database, code)};
        return false;
    }
    const std::string kind(TextColumn(raw, 0).value_or(""));
    const std::string sql(TextColumn(raw, 1).value_or(""));
    static const std::string expected = NormalizedSql(std::string("CREATE TABLE ") + TABLE);
    if (kind != "table" || NormalizedSql(sql) != expected)
    {
        failure = {SQLITE_CORRUPT, fmt::format("the prefs {} is not the one this game makes (found {:?})",
                                               kind == "table" ? "table" : "entry", ClipText(sql, 200))};
        return false;
    }
    return true;
}

StatementHandle Prepare(sqlite3* database, const char* sql, Failure& failure)
{
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v3(database, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    StatementHandle statement(raw);
    if (code != SQLITE_OK)
    {
        failure = {code, Describe(database, code)};
        return nullptr;
    }
    return statement;
}

// One row as the game reads it: the value must fit its type, or the key holds an unusable value.
Value DecodeValue(sqlite3_stmt* rows)
{
    const std::optional<std::string_view> type = TextColumn(rows, 1);
    if (!type)
    {
        return Unusable{};
    }
    const int stored = sqlite3_column_type(rows, 2);
    if (*type == "int")
    {
        if (stored != SQLITE_INTEGER)
        {
            return Unusable{};
        }
        const sqlite3_int64 value = sqlite3_column_int64(rows, 2);
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        {
            return Unusable{};
        }
        return static_cast<std::int32_t>(value);
    }
    if (*type == "float")
    {
        // SQLite stores a NaN as NULL.
        if (stored == SQLITE_NULL)
        {
            return std::numeric_limits<float>::quiet_NaN();
        }
        return stored == SQLITE_FLOAT ? Value(static_cast<float>(sqlite3_column_double(rows, 2))) : Value(Unusable{});
    }
    if (*type == "string")
    {
        if (const std::optional<std::string_view> text = TextColumn(rows, 2))
        {
            return std::string(*text);
        }
    }
    return Unusable{};
}

bool ReadRows(sqlite3* database, sqlite3_stmt* statement, Rows& rows, Failure& failure)
{
    StatementUse use(statement);
    rows.clear();
    int code = SQLITE_OK;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW)
    {
        if (const std::optional<std::string_view> key = TextColumn(statement, 0))
        {
            rows.insert_or_assign(std::string(*key), DecodeValue(statement));
        }
    }
    if (code != SQLITE_DONE)
    {
        failure = {code, Describe(database, code)};
        return false;
    }
    return true;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix)
{
    std::filesystem::path result = file;
    result += suffix;
    return result;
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

const char* KindOf(std::filesystem::file_type type)
{
    switch (type)
    {
        case std::filesystem::file_type::directory:
            return "a directory";
        case std::filesystem::file_type::fifo:
            return "a FIFO";
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::block:
            return "a device";
        case std::filesystem::file_type::socket:
            return "a socket";
        default:
            return "not a regular file";
    }
}

} // namespace

void Changes::Add(Changes&& newer)
{
    if (newer.ClearAll)
    {
        *this = std::move(newer);
        return;
    }
    for (auto& [key, value] : newer.Keys)
    {
        Keys.insert_or_assign(key, std::move(value));
    }
}

bool IsFileFault(int code)
{
    switch (code & 0xff)
    {
        // What the file's own bytes say: it is no database, or not one this store can use.
        case SQLITE_ERROR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
            return true;
        // The rest tell about the machine: a lock another process holds, no memory, a full disk (an I/O error
        // making the -shm or growing the -wal), a read-only or unreachable folder.
        default:
            return false;
    }
}

bool ExistsWithSideFiles(const std::filesystem::path& file)
{
    std::error_code ignored;
    bool found = std::filesystem::exists(std::filesystem::symlink_status(file, ignored));
    for (const char* suffix : SIDE_FILE_SUFFIXES)
    {
        found = found || std::filesystem::exists(std::filesystem::symlink_status(WithSuffix(file, suffix), ignored));
    }
    return found;
}

std::string NotARegularFile(const std::filesystem::path& file)
{
    for (const std::filesystem::path& candidate :
         {file, WithSuffix(file, SIDE_FILE_SUFFIXES[0]), WithSuffix(file, SIDE_FILE_SUFFIXES[1])})
    {
        std::error_code ignored;
        const std::filesystem::file_status status = std::filesystem::status(candidate, ignored);
        if (std::filesystem::exists(status) && status.type() != std::filesystem::file_type::regular)
        {
            return fmt::format("{:?} is {}", candidate.string(), KindOf(status.type()));
        }
    }
    return {};
}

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
    // The side files go first: a stale -wal left beside a fresh database would be replayed into it.
    for (const char* suffix : SIDE_FILE_SUFFIXES)
    {
        std::filesystem::path side = WithSuffix(file, suffix);
        std::error_code missing;
        if (std::filesystem::exists(std::filesystem::symlink_status(side, missing)))
        {
            std::filesystem::rename(side, WithSuffix(target, suffix), error);
        }
        if (error)
        {
            return std::nullopt;
        }
    }
    std::error_code missing;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, missing)))
    {
        std::filesystem::rename(file, target, error);
    }
    if (error)
    {
        return std::nullopt;
    }
    return target;
}

bool ReadImmutableCopy(const std::filesystem::path& file, Rows& rows, std::string& why)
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
    // "immutable" reads the file as it lies, without the -wal and -shm files a read-only directory cannot hold
    // and without the locks another process may keep.
    uri += "?immutable=1";
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    DatabaseHandle database(raw);
    Failure failure;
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
    // A file without the table has nothing to read.
    std::string present;
    if (!QueryText(raw, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", present, failure))
    {
        why = failure.What;
        return false;
    }
    rows.clear();
    if (present == "0")
    {
        return true;
    }
    StatementHandle select = Prepare(raw, "SELECT key, type, value FROM prefs", failure);
    if (!select || !ReadRows(raw, select.get(), rows, failure))
    {
        why = failure.What;
        return false;
    }
    return true;
}

// The open database and its statements, prepared once and reused for every commit.
struct PrefsFile::Handles
{
    // Declared first so that it is closed after the statements are finalized.
    DatabaseHandle Database;
    StatementHandle Upsert;
    StatementHandle Delete;
    StatementHandle DeleteAll;
    StatementHandle SelectAll;
};

PrefsFile::PrefsFile(std::unique_ptr<Handles> handles)
    : _handles(std::move(handles))
{}

PrefsFile::~PrefsFile() = default;

std::unique_ptr<PrefsFile> PrefsFile::Open(const std::filesystem::path& file, Failure& failure)
{
    auto handles = std::make_unique<Handles>();
    // SQLite hands back a handle even when opening fails, and it must be closed all the same.
    sqlite3* database = nullptr;
    const int code =
        sqlite3_open_v2(file.string().c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    handles->Database.reset(database);
    if (code != SQLITE_OK)
    {
        failure = {code, Describe(database, code)};
        return nullptr;
    }
    sqlite3_extended_result_codes(database, 1);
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
                                 file.string(), journalMode));
    }
    const std::string sizeLimit = fmt::format("PRAGMA journal_size_limit={}", JOURNAL_SIZE_LIMIT_BYTES);
    const std::string create = std::string("CREATE TABLE IF NOT EXISTS ") + TABLE;
    if (!Execute(database, "PRAGMA synchronous=FULL", failure) || !Execute(database, sizeLimit.c_str(), failure) ||
        !Execute(database, create.c_str(), failure))
    {
        return nullptr;
    }
    handles->Upsert = Prepare(database,
                              "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                              failure);
    handles->Delete = Prepare(database, "DELETE FROM prefs WHERE key = ?1", failure);
    handles->DeleteAll = Prepare(database, "DELETE FROM prefs", failure);
    handles->SelectAll = Prepare(database, "SELECT key, type, value FROM prefs", failure);
    if (failure.Code != SQLITE_OK)
    {
        return nullptr;
    }
    // A good file: let the last close fold the WAL back in and remove it, as usual.
    sqlite3_db_config(database, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return std::unique_ptr<PrefsFile>(new PrefsFile(std::move(handles)));
}

bool PrefsFile::ReadAll(Rows& rows, Failure& failure)
{
    return ReadRows(_handles->Database.get(), _handles->SelectAll.get(), rows, failure);
}

bool PrefsFile::Commit(const Changes& changes, Failure& failure)
{
    sqlite3* database = _handles->Database.get();
    // IMMEDIATE takes the write lock now, so the commit at the end cannot fail for a reader turned writer.
    if (!Execute(database, "BEGIN IMMEDIATE", failure))
    {
        return false;
    }
    auto step = [&](sqlite3_stmt* statement, auto bind) {
        StatementUse use(statement);
        int code = bind(statement);
        if (code == SQLITE_OK)
        {
            code = sqlite3_step(statement);
        }
        if (code != SQLITE_DONE)
        {
            failure = {code, Describe(database, code)};
            return false;
        }
        return true;
    };
    bool written = !changes.ClearAll || step(_handles->DeleteAll.get(), [](sqlite3_stmt*) { return SQLITE_OK; });
    for (auto it = changes.Keys.begin(); written && it != changes.Keys.end(); ++it)
    {
        const std::string& key = it->first;
        const std::optional<Value>& value = it->second;
        if (!value)
        {
            written = step(_handles->Delete.get(), [&](sqlite3_stmt* s) { return BindText(s, 1, key); });
            continue;
        }
        if (std::holds_alternative<Unusable>(*value))
        {
            continue;
        }
        written = step(_handles->Upsert.get(), [&](sqlite3_stmt* s) {
            int code = BindText(s, 1, key);
            if (code != SQLITE_OK)
            {
                return code;
            }
            if (const auto* integer = std::get_if<std::int32_t>(&*value))
            {
                code = BindText(s, 2, "int");
                return code == SQLITE_OK ? sqlite3_bind_int(s, 3, *integer) : code;
            }
            if (const auto* real = std::get_if<float>(&*value))
            {
                code = BindText(s, 2, "float");
                // SQLite stores a NaN as NULL; reading turns that back into a NaN.
                return code == SQLITE_OK ? sqlite3_bind_double(s, 3, static_cast<double>(*real)) : code;
            }
            code = BindText(s, 2, "string");
            return code == SQLITE_OK ? BindText(s, 3, std::get<std::string>(*value)) : code;
        });
    }
    if (written)
    {
        written = Execute(database, "COMMIT", failure);
    }
    if (!written)
    {
        // A failed statement or COMMIT may leave the transaction open; end it so that nothing of it is kept.
        if (sqlite3_get_autocommit(database) == 0)
        {
            sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return false;
    }
    // Fold the log back into the file at once: the next commit then starts the log from its beginning. A reader
    // in another process may hold some of it back, which the next checkpoint catches up on.
    sqlite3_wal_checkpoint_v2(database, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return true;
}

} // namespace Engine::PrefsDetail
