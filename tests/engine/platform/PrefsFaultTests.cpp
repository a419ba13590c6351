// The preferences store on a machine that misbehaves: a disk that fills up, another process that holds the file,
// a directory that cannot be written, a file of another shape or of another kind. Each case runs in a child
// process of its own, since file-size limits and user ids are the whole process's.
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Engine::PreferencesStore;
namespace fs = std::filesystem;

// A child stuck on a file (a FIFO read, a lock waited on for ever) ends with SIGALRM instead of holding the suite.
constexpr unsigned HANG_GUARD_SECONDS = 60;
constexpr char SEPARATOR = '\x1e';

struct ChildRun
{
    std::string Failure; // empty when every check of the child held
    std::string Log;     // the child's log lines
};

void WriteAll(int fd, const std::string& text)
{
    for (size_t at = 0; at < text.size();)
    {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n <= 0)
        {
            return;
        }
        at += static_cast<size_t>(n);
    }
}

// Runs body in a child process with the log captured; body answers what went wrong, or nothing.
ChildRun RunInChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        return {"no pipe", ""};
    }
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        alarm(HANG_GUARD_SECONDS);
        std::string failure;
        std::string lines;
        {
            Engine::LogCapture log;
            failure = body();
            lines = log.Joined();
        }
        WriteAll(fds[1], lines + SEPARATOR + failure);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t got = 0; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
    {
        out.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status))
    {
        return {"the child died of signal " + std::to_string(WTERMSIG(status)), out};
    }
    const size_t split = out.find(SEPARATOR);
    if (split == std::string::npos)
    {
        return {"the child said nothing", out};
    }
    return {out.substr(split + 1), out.substr(0, split)};
}

int CountLines(const std::string& log, const std::string& fragment)
{
    int count = 0;
    size_t start = 0;
    while (start < log.size())
    {
        const size_t end = std::min(log.find('\n', start), log.size());
        count += log.substr(start, end - start).find(fragment) != std::string::npos ? 1 : 0;
        start = end + 1;
    }
    return count;
}

bool RunSql(const fs::path& file, const std::string& sql)
{
    sqlite3* database = nullptr;
    bool ok = sqlite3_open(file.string().c_str(), &database) == SQLITE_OK &&
              sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(database);
    return ok;
}

// Another process that takes the store's lock when told and lets it go when told. Made before the store opens,
// while the process has no other threads to fork.
class LockHolder
{
public:
    LockHolder(fs::path file, std::string takeSql)
    {
        int toChild[2];
        int toParent[2];
        if (pipe(toChild) != 0 || pipe(toParent) != 0)
        {
            return;
        }
        _pid = fork();
        if (_pid == 0)
        {
            close(toChild[1]);
            close(toParent[0]);
            sqlite3* database = nullptr;
            char command = 0;
            while (read(toChild[0], &command, 1) == 1)
            {
                bool ok = true;
                if (command == 'L')
                {
                    ok = sqlite3_open(file.string().c_str(), &database) == SQLITE_OK &&
                         sqlite3_exec(database, takeSql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
                }
                else
                {
                    sqlite3_close(database);
                    database = nullptr;
                }
                const char answer = ok ? 'k' : 'x';
                if (write(toParent[1], &answer, 1) != 1)
                {
                    break;
                }
            }
            _exit(0);
        }
        close(toChild[0]);
        close(toParent[1]);
        _commands = toChild[1];
        _answers = toParent[0];
    }

    ~LockHolder()
    {
        close(_commands);
        close(_answers);
        if (_pid > 0)
        {
            waitpid(_pid, nullptr, 0);
        }
    }

    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Take() { return Ask('L'); }

    bool Release() { return Ask('U'); }

private:
    bool Ask(char command)
    {
        char answer = 0;
        return write(_commands, &command, 1) == 1 && read(_answers, &answer, 1) == 1 && answer == 'k';
    }

    pid_t _pid = -1;
    int _commands = -1;
    int _answers = -1;
};

constexpr const char* HOLD_WRITE_LOCK = "BEGIN IMMEDIATE";
constexpr const char* HOLD_EXCLUSIVELY = "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT";

class PreferencesFaults : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* root = std::getenv("BRINDLEMOSS_TEST_TMP");
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        _base = (root != nullptr && *root != '\0' ? fs::path(root) : fs::temp_directory_path()) /
                (std::string("prefs-faults-") + test->name() + "-" + std::to_string(getpid()));
        fs::remove_all(_base);
        fs::create_directories(_base);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(_base, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(_base, ignored);
    }

    // A fresh data directory for one case.
    fs::path CaseDir(const std::string& name)
    {
        fs::path dir = _base / name;
        fs::create_directories(dir);
        return dir;
    }

    fs::path _base;
};

// A fault that starts after the store is open and ends again while the game plays on.
struct RuntimeFault
{
    std::function<std::string()> Begin; // answers what went wrong, or nothing
    std::function<std::string()> End;
};

struct RuntimeCase
{
    const char* Name;
    // Made in the child before the store opens; the fault it gives begins and ends on call.
    std::function<RuntimeFault(const fs::path& dataDir, std::shared_ptr<void>& keep)> Make;
    const char* Reason; // in the line that says the writes failed
};

RuntimeFault FullDisk(const fs::path&, std::shared_ptr<void>&)
{
    // Past this limit every file write fails, as on a full disk; the signal would otherwise end the process.
    signal(SIGXFSZ, SIG_IGN);
    auto saved = std::make_shared<rlimit>();
    getrlimit(RLIMIT_FSIZE, saved.get());
    return {[saved] {
                rlimit none = *saved;
                none.rlim_cur = 0;
                return setrlimit(RLIMIT_FSIZE, &none) == 0 ? std::string() : std::string("setrlimit");
            },
            [saved] {
                return setrlimit(RLIMIT_FSIZE, saved.get()) == 0 ? std::string() : std::string("setrlimit");
            }};
}

RuntimeFault HeldWriteLock(const fs::path& dataDir, std::shared_ptr<void>& keep)
{
    auto holder = std::make_shared<LockHolder>(dataDir / "prefs.sqlite3", HOLD_WRITE_LOCK);
    keep = holder;
    return {[holder] { return holder->Take() ? std::string() : std::string("the other process got no lock"); },
            [holder] {
                return holder->Release() ? std::string() : std::string("the other process kept its lock");
            }};
}

// The game's side of a runtime fault: progress made while the store cannot write is held, shown and saved later.
std::string PlayThrough(const fs::path& dataDir, const RuntimeCase& c)
{
    std::shared_ptr<void> keep;
    RuntimeFault fault = c.Make(dataDir, keep);
    auto store = PreferencesStore::Open(dataDir);
    store->SetInt("clevel", 3);
    store->SetInt("coins", 100);
    if (!store->Flush() || store->SavingOff())
    {
        return "a healthy store did not save";
    }
    if (std::string why = fault.Begin(); !why.empty())
    {
        return why;
    }
    store->SetInt("clevel", 4);
    {
        auto claim = store->BeginTransaction();
        store->SetInt("coins", 346);
        store->SetString("lreward", "1/5/2027 11:59:50 PM");
    }
    if (store->Flush())
    {
        return "the writes were reported saved while they could not be";
    }
    if (!store->SavingOff())
    {
        return "no saving-off notice while the writes fail";
    }
    if (store->GetInt("clevel") != 4 || store->GetInt("coins") != 346)
    {
        return "the game does not read back what it set";
    }
    store->SetInt("keys", 2); // a write in the middle of the fault says nothing more
    if (std::string why = fault.End(); !why.empty())
    {
        return why;
    }
    if (!store->Flush())
    {
        return "the held writes were not saved once the fault ended";
    }
    if (store->SavingOff())
    {
        return "the notice stays after the writes were saved";
    }
    store.reset();
    auto reopened = PreferencesStore::Open(dataDir);
    if (reopened->GetInt("clevel") != 4 || reopened->GetInt("coins") != 346 || reopened->GetInt("keys") != 2 ||
        reopened->GetString("lreward") != "1/5/2027 11:59:50 PM")
    {
        return "the next launch does not find what the run held";
    }
    return {};
}

TEST_F(PreferencesFaults, WritesThatFailInPlayShowTheNoticeAndAreSavedWhenTheyWorkAgain)
{
    const RuntimeCase cases[] = {
        // A size limit fails the write as EFBIG, which SQLite reports as an I/O error; a full disk is SQLITE_FULL.
        {"full disk", FullDisk, "disk I/O error"},
        {"write lock held by another process", HeldWriteLock, "locked"},
    };
    for (const RuntimeCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const fs::path dir = CaseDir(std::to_string(&c - cases));
        const ChildRun run = RunInChild([&] { return PlayThrough(dir, c); });
        EXPECT_EQ(run.Failure, "") << run.Log;
        // One line when the writes start failing, naming the store, a key and why; one when they work again.
        EXPECT_EQ(CountLines(run.Log, "were not saved"), 1) << run.Log;
        EXPECT_EQ(CountLines(run.Log, c.Reason), 1) << run.Log;
        EXPECT_EQ(CountLines(run.Log, "\"clevel\""), 1) << run.Log;
        EXPECT_EQ(CountLines(run.Log, "saved again"), 1) << run.Log;
    }
}

// Five writes a level, as the game makes them (a claim as one group); the store stays within a small disk.
std::string PlayLevels(const fs::path& dataDir, int levels)
{
    auto store = PreferencesStore::Open(dataDir);
    for (int level = 1; level <= levels; ++level)
    {
        store->SetInt("bscore", level * 10);
        store->SetInt("clevel", level + 1);
        store->SetInt("cscore", level * 10);
        auto claim = store->BeginTransaction();
        store->SetInt("coins", level * 37);
        store->SetString("skins", "10,3,27," + std::to_string(level));
    }
    if (!store->Flush() || store->SavingOff())
    {
        return "a write failed";
    }
    std::error_code ignored;
    const auto wal = fs::file_size(dataDir / "prefs.sqlite3-wal", ignored);
    if (!ignored && wal > 64 * 1024)
    {
        return "the write-ahead log grew to " + std::to_string(wal) + " bytes";
    }
    store.reset();
    auto reopened = PreferencesStore::Open(dataDir);
    return reopened->GetInt("clevel") == levels + 1 && reopened->GetInt("coins") == levels * 37
               ? std::string()
               : std::string("the last level's progress is not on disk");
}

TEST_F(PreferencesFaults, ANearlyFullDiskKeepsTakingWritesLevelAfterLevel)
{
    const fs::path dir = CaseDir("small");
    const ChildRun run = RunInChild([&] {
        // No file of the store may pass 96 KiB: a log that grew with every write would pass it within a few levels.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 96 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        return PlayLevels(dir, 200);
    });
    EXPECT_EQ(run.Failure, "") << run.Log;
    EXPECT_EQ(run.Log, "");
}

// Writes the prefs table of another shape (or a good one) with a little progress in it.
void MakeStore(const fs::path& dataDir, const std::string& createTable, const std::string& rows)
{
    ASSERT_TRUE(RunSql(dataDir / "prefs.sqlite3", "PRAGMA journal_mode=WAL; " + createTable + "; " + rows));
}

constexpr const char* GOOD_TABLE = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type "
                                   "IN ('int','float','string')), value)";
constexpr const char* NULLABLE_TYPE = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT CHECK (type IN "
                                      "('int','float','string')), value)";
constexpr const char* TEXT_AFFINITY = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK "
                                      "(type IN ('int','float','string')), value TEXT)";
constexpr const char* NO_CHECK = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";
constexpr const char* PROGRESS = "INSERT INTO prefs VALUES ('clevel', 'int', 7); INSERT INTO prefs VALUES ('coins', "
                                 "'int', 250)";
constexpr const char* WEIRD_ROW = "; INSERT INTO prefs VALUES ('weird', NULL, 5)";

enum class Access
{
    Writable,
    ReadOnlyDirectory,    // the player may read the data directory but not write it
    HeldByAnotherProcess, // another copy holds the file with locking_mode=EXCLUSIVE
    FullDisk,             // not a byte more can be written: not even the -shm beside the file
};

struct OpenCase
{
    const char* Name;
    std::function<void(const fs::path& dataDir)> Arrange;
    Access How;
    // What the game starts from, and what it is told.
    int Level; // "clevel" as read, -1 for missing
    bool SavingOff;
    bool MovedAside;
    const char* Line; // in the one error line
};

std::string OpenAndCheck(const fs::path& dataDir, const OpenCase& c)
{
    std::unique_ptr<LockHolder> holder;
    if (c.How == Access::HeldByAnotherProcess)
    {
        holder = std::make_unique<LockHolder>(dataDir / "prefs.sqlite3", HOLD_EXCLUSIVELY);
        if (!holder->Take())
        {
            return "the other process could not take the file";
        }
    }
    if (c.How == Access::ReadOnlyDirectory && getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
    {
        return "could not become an ordinary user";
    }
    if (c.How == Access::FullDisk)
    {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    auto store = PreferencesStore::Open(dataDir);
    if (store->GetInt("clevel", -1) != c.Level)
    {
        return "clevel reads " + std::to_string(store->GetInt("clevel", -1));
    }
    if (store->SavingOff() != c.SavingOff)
    {
        return c.SavingOff ? "no saving-off notice" : "a saving-off notice";
    }
    // The run plays on either way.
    store->SetInt("coins", 300);
    if (store->GetInt("coins") != 300)
    {
        return "the store does not take a write";
    }
    if (!c.SavingOff)
    {
        store.reset();
        if (PreferencesStore::Open(dataDir)->GetInt("coins") != 300)
        {
            return "the fresh store does not keep its writes";
        }
    }
    return {};
}

TEST_F(PreferencesFaults, AStoreOfAnotherShapeOrKindNeverCrashesAndIsMovedAsideWhereItCanBe)
{
    const std::string nullType = std::string(PROGRESS) + WEIRD_ROW;
    const OpenCase cases[] = {
        {"NULL type, read-only directory", [&](const fs::path& d) { MakeStore(d, NULLABLE_TYPE, nullType); },
         Access::ReadOnlyDirectory, -1, true, false, "not the one this game makes"},
        {"NULL type, held exclusively", [&](const fs::path& d) { MakeStore(d, NULLABLE_TYPE, nullType); },
         Access::HeldByAnotherProcess, -1, true, false, "not the one this game makes"},
        {"good store, held exclusively", [](const fs::path& d) { MakeStore(d, GOOD_TABLE, PROGRESS); },
         Access::HeldByAnotherProcess, 7, true, false, "its progress is read"},
        {"good store, read-only directory", [](const fs::path& d) { MakeStore(d, GOOD_TABLE, PROGRESS); },
         Access::ReadOnlyDirectory, 7, true, false, "its progress is read"},
        // Once taken for damage, and the player's progress moved aside, over an I/O error making the -shm.
        {"good store, full disk", [](const fs::path& d) { MakeStore(d, GOOD_TABLE, PROGRESS); }, Access::FullDisk, 7,
         true, false, "its progress is read"},
        {"value of TEXT affinity", [](const fs::path& d) { MakeStore(d, TEXT_AFFINITY, PROGRESS); }, Access::Writable,
         -1, false, true, "not the one this game makes"},
        {"type without its CHECK", [](const fs::path& d) { MakeStore(d, NO_CHECK, PROGRESS); }, Access::Writable, -1,
         false, true, "not the one this game makes"},
        {"prefs is a view",
         [](const fs::path& d) {
             ASSERT_TRUE(RunSql(d / "prefs.sqlite3", "CREATE TABLE t (key, type, value); CREATE VIEW prefs AS "
                                                     "SELECT * FROM t"));
         },
         Access::Writable, -1, false, true, "prefs entry"},
        {"a FIFO", [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "prefs.sqlite3").c_str(), 0600), 0); },
         Access::Writable, -1, false, true, "is a FIFO"},
        {"a directory", [](const fs::path& d) { fs::create_directory(d / "prefs.sqlite3"); }, Access::Writable, -1,
         false, true, "is a directory"},
        {"a link to /dev/zero", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "prefs.sqlite3"); },
         Access::Writable, -1, false, true, "is a device"},
        {"a good store beside a -wal that is a FIFO",
         [](const fs::path& d) {
             MakeStore(d, GOOD_TABLE, PROGRESS);
             ASSERT_EQ(mkfifo((d / "prefs.sqlite3-wal").c_str(), 0600), 0);
         },
         Access::Writable, -1, false, true, "is a FIFO"},
    };
    for (const OpenCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const fs::path dir = CaseDir(std::to_string(&c - cases));
        c.Arrange(dir);
        if (c.How == Access::ReadOnlyDirectory)
        {
            // Readable by everyone, writable by none but root, whom the child leaves behind.
            fs::permissions(dir / "prefs.sqlite3",
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        }
        const ChildRun run = RunInChild([&] { return OpenAndCheck(dir, c); });
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(run.Failure, "") << run.Log;
        EXPECT_EQ(CountLines(run.Log, "prefs.sqlite3"), 1) << "one line naming the file\n" << run.Log;
        EXPECT_EQ(CountLines(run.Log, c.Line), 1) << run.Log;
        bool moved = false;
        for (const auto& entry : fs::directory_iterator(dir))
        {
            moved = moved || entry.path().filename().string().rfind("prefs.sqlite3.broken-", 0) == 0;
        }
        EXPECT_EQ(moved, c.MovedAside) << run.Log;
    }
}

} // namespace
