/*
 * Exercises the preferences store through its public calls and then checks what is left on disk:
 * typed values, deletes, groups of writes, damaged files, unwritable directories and the
 * process-wide current store. The typical path is to open a store in a per-test directory, write,
 * let the store go out of scope, and open the same directory again to see what lasted. The crash
 * tests fork a child that writes and reports over a pipe; the parent kills it, reaps it and only
 * then opens the directory. Log output is captured around many of the opens, because a quiet open
 * and a single error line are part of the expected behaviour.
 */
#include "engine/platform/Prefs.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

#include "support/ScopedTimeZone.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace
{

using Engine::LogCapture;
using Engine::LogLevel;
using Engine::PreferencesStore;
namespace fs = std::filesystem;

using Value = std::variant<std::int32_t, float, std::string>;

// The damage tests write to this path before the store opens it, so it has to match the name the
// store itself uses. The -wal, -shm and .broken- names further down spell it out again and must
// change with it.
constexpr const char* FILE_NAME = "prefs.sqlite3";

// The setter is picked by the alternative the variant holds. The last branch assumes a string, so
// a fourth type added to Value would make std::get throw here instead of being stored.
void Store(PreferencesStore& store, const std::string& key, const Value& value)
{
    if (const auto* integer = std::get_if<std::int32_t>(&value))
    {
        store.SetInt(key, *integer);
    }
    else if (const auto* real = std::get_if<float>(&value))
    {
        store.SetFloat(key, *real);
    }
    else
    {
        store.SetString(key, std::get<std::string>(value));
    }
}

// Reads key back as the type value has; the defaults differ from every stored value in these tests.
Value Load(const PreferencesStore& store, const std::string& key, const Value& like)
{
    if (std::holds_alternative<std::int32_t>(like))
    {
        return store.GetInt(key, -777);
    }
    if (std::holds_alternative<float>(like))
    {
        return store.GetFloat(key, -777.0f);
    }
    return store.GetString(key, "(default)");
}

// These must stay identical to the defaults in Load, because a read of the wrong type is expected
// to give exactly this value. For example, asking for a float where an int is stored should yield
// -777.0f.
Value DefaultLike(const Value& like)
{
    if (std::holds_alternative<std::int32_t>(like))
    {
        return std::int32_t{-777};
    }
    if (std::holds_alternative<float>(like))
    {
        return -777.0f;
    }
    return std::string("(default)");
}

// Equal bit for bit, so -0.0 differs from 0.0 and NaN equals NaN.
bool SameValue(const Value& a, const Value& b)
{
    // The variant's own comparison would call 0.0 and -0.0 equal and NaN unequal to itself, so two
    // floats are handled apart. Values of different types fall through to the last line, where
    // differing alternatives compare unequal.
    if (std::holds_alternative<float>(a) && std::holds_alternative<float>(b))
    {
        float x = std::get<float>(a);
        float y = std::get<float>(b);
        // Two NaNs match whatever their payload bits are; other floats must agree in all 32 bits.
        return std::isnan(x) ? std::isnan(y) : std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
    }
    return a == b;
}

// The branch has to be chosen at compile time, since std::to_string does not accept a string. The
// text is meant for failure messages: a tiny float can show as 0.000000, so it must not be used to
// compare values.
std::string Show(const Value& value)
{
    return std::visit(
        [](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
            {
                return "\"" + v + "\"";
            }
            else
            {
                return std::to_string(v);
            }
        },
        value);
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// because the stream iterator is then at its end from the start.
std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length comes from the string, not from a terminator, so NUL bytes are written too. The
// stream closes on return, which puts the content in place before a store opens the file.
void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Callers give each damaged file its own seed, so that a mix-up of two files shows when the bytes
// are compared.
std::string RandomBytes(std::uint32_t seed, int size)
{
    Engine::Random random(seed);
    std::string bytes;
    for (int i = 0; i < size; ++i)
    {
        bytes.push_back(static_cast<char>(random.NextRange(0, 256)));
    }
    return bytes;
}

// Names in dir that start with prefix, sorted.
std::vector<std::string> FilesStartingWith(const fs::path& dir, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
    {
        std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can only match at the start of the name, which makes
        // this a prefix test.
        if (name.rfind(prefix, 0) == 0)
        {
            names.push_back(name);
        }
    }
    // Directory order is unspecified. Sorting also puts a bare name ahead of the same name with a
    // suffix, which lets the damage test take the first entry as the main file and the others as
    // its companions.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets an empty data directory of its own, removed afterwards.
class PreferencesStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* root = std::getenv("BRINDLEMOSS_TEST_TMP");
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep tests that run in parallel processes out
        // of each other's directories.
        std::string name =
            std::string("prefs-") + test->test_suite_name() + "." + test->name() + "-" + std::to_string(getpid());
        // A variable that is set but empty counts as unset and falls back to the system's
        // temporary directory.
        _dataDir = (root != nullptr && *root != '\0' ? fs::path(root) : fs::temp_directory_path()) / name;
        // A process id can come round again, so leftovers of an earlier run under the same name
        // are cleared first.
        fs::remove_all(_dataDir);
        fs::create_directories(_dataDir);
    }

    void TearDown() override
    {
        // The fake time outlives the test that sets it, so it is lifted here for the tests that
        // follow, even when an assertion ended the test early.
        Engine::Clock::SetFake(std::nullopt);
        std::error_code ignored;
        // The overload with an error code does not throw on a file system error, so a failed
        // cleanup does not fail a test that passed.
        fs::remove_all(_dataDir, ignored);
    }

    fs::path PrefsFile() const { return _dataDir / FILE_NAME; }

    fs::path _dataDir;
};

TEST_F(PreferencesStoreTest, EveryTypeRoundTripsAndSurvivesReopening)
{
    struct Case
    {
        std::string name;
        std::string key;
        Value value;
    };

    // Strings with a NUL inside need their length spelled out, or the constructor would stop at
    // the NUL: "before", the NUL and "after" make 6 + 1 + 5 = 12, and "key", the NUL and "tail"
    // make 3 + 1 + 4 = 8.
    const std::vector<Case> cases = {
        {"int zero", "int.zero", std::int32_t{0}},
        {"int negative", "int.negative", std::int32_t{-42}},
        {"int smallest", "int.min", std::numeric_limits<std::int32_t>::min()},
        {"int largest", "int.max", std::numeric_limits<std::int32_t>::max()},
        {"float fraction", "float.fraction", 0.1f},
        {"float whole number", "float.whole", 3.0f},
        {"float negative zero", "float.negativeZero", -0.0f},
        {"float smallest subnormal", "float.subnormal", std::numeric_limits<float>::denorm_min()},
        {"float largest", "float.max", std::numeric_limits<float>::max()},
        {"float infinity", "float.infinity", std::numeric_limits<float>::infinity()},
        {"float minus infinity", "float.minusInfinity", -std::numeric_limits<float>::infinity()},
        {"float NaN", "float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"string empty", "string.empty", std::string()},
        {"string UTF-8", "string.utf8", std::string("Brindlemoss \xC3\xBC \xE6\x97\xA5\xE6\x9C\xAC")},
        {"string with NUL inside", "string.nul", std::string("before\0after", 12)},
        {"string that looks like SQL", "string.sql", std::string("x'); DROP TABLE prefs; --")},
        {"empty key", "", std::int32_t{5}},
        {"key with quotes", "it's \"quoted\"", std::string("value")},
        {"key with NUL inside", std::string("key\0tail", 8), std::int32_t{8}},
        {"key that looks like SQL", "k' OR '1'='1", std::int32_t{9}},
    };

    LogCapture log;
    {
        auto store = PreferencesStore::Open(_dataDir);
        // Without this the reads in this block could pass on a store that never touched the disk.
        ASSERT_FALSE(store->IsInMemory());
        for (const Case& c : cases)
        {
            Store(*store, c.key, c.value);
        }
        // Reading starts after the last write, so a key that overwrote another one, through bad
        // quoting or a cut at the NUL, would show up as a wrong value.
        for (const Case& c : cases)
        {
            Value loaded = Load(*store, c.key, c.value);
            EXPECT_TRUE(SameValue(loaded, c.value)) << c.name << ": read " << Show(loaded);
        }
        // A default-constructed view has no data pointer at all; it is still an empty string, not a missing value.
        store->SetString("string.emptyView", std::string_view{});
        EXPECT_EQ(store->GetString("string.emptyView", "(default)"), "");
    }
    // The first store was destroyed at the end of the block above, so these values have to come
    // from the file.
    auto reopened = PreferencesStore::Open(_dataDir);
    for (const Case& c : cases)
    {
        Value loaded = Load(*reopened, c.key, c.value);
        EXPECT_TRUE(SameValue(loaded, c.value)) << c.name << " after reopening: read " << Show(loaded);
    }
    // The extra one is string.emptyView: 20 cases give 21 keys. A lower count would mean that two
    // keys had merged, a higher one that the store lists something of its own.
    EXPECT_EQ(reopened->Keys().size(), cases.size() + 1);
    EXPECT_TRUE(log.Lines().empty()) << log.Joined();
}

TEST_F(PreferencesStoreTest, ReadingAnotherTypeBehavesLikeAMissingKey)
{
    // Every ordered pair of types: write the first, overwrite with the second, then read as each type.
    const std::vector<Value> kinds = {std::int32_t{5}, 5.0f, std::string("5")};
    // Nothing is reopened here, so a store in memory is enough.
    auto store = PreferencesStore::OpenInMemory();
    for (const Value& first : kinds)
    {
        for (const Value& second : kinds)
        {
            SCOPED_TRACE("stored " + Show(first) + " then " + Show(second));
            store->DeleteAll();
            Store(*store, "key", first);
            Store(*store, "key", second);
            EXPECT_TRUE(store->HasKey("key"));
            for (const Value& asked : kinds)
            {
                // The type written last decides. After int 5 and then "5", GetInt gives -777,
                // GetFloat gives -777.0f and GetString gives "5"; no number is parsed out of the
                // string and nothing of the first write remains.
                Value expected = asked.index() == second.index() ? second : DefaultLike(asked);
                Value loaded = Load(*store, "key", asked);
                EXPECT_TRUE(SameValue(loaded, expected)) << "read as " << Show(asked) << ": " << Show(loaded);
            }
        }
    }
}

TEST_F(PreferencesStoreTest, DeletesRemoveKeysDurably)
{
    {
        auto store = PreferencesStore::Open(_dataDir);
        store->SetInt("coins", 14);
        store->SetString("skin", "moss");
        store->SetFloat("volume", 0.5f);
        store->SetInt("level", 3);
        // The keys were set in another order, so this also pins that Keys returns them sorted.
        EXPECT_EQ(store->Keys(), (std::vector<std::string>{"coins", "level", "skin", "volume"}));

        store->DeleteKey("skin");
        // Deleting a key that does not exist must leave the others alone and raise nothing.
        store->DeleteKey("never-set");
        EXPECT_FALSE(store->HasKey("skin"));
        EXPECT_EQ(store->GetString("skin", "none"), "none");
    }
    {
        auto store = PreferencesStore::Open(_dataDir);
        EXPECT_EQ(store->Keys(), (std::vector<std::string>{"coins", "level", "volume"}));
        EXPECT_EQ(store->GetInt("coins"), 14);
        store->DeleteAll();
        EXPECT_TRUE(store->Keys().empty());
        // A write straight after DeleteAll must outlast it: on reopening, "level" is there with
        // the older keys gone, which fails if the two reach the disk in the wrong order.
        store->SetInt("level", 1);
    }
    auto store = PreferencesStore::Open(_dataDir);
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"level"}));
}

// Child and parent both derive keys and values from round and index, so the pipe needs to carry no
// more than an index. The round is part of the key because the rounds share one directory and
// earlier keys must stay distinguishable.
std::string CrashKey(int round, std::int32_t index)
{
    return "round" + std::to_string(round) + ".key" + std::to_string(index);
}

// Round 2, index 3 gives 2000006 + 21 + 1 = 2000028. The results are positive, so they cannot be
// taken for the default -1, and the largest, round 4 with index 999999, is 11000006 and fits in 32
// bits.
std::int32_t CrashValue(int round, std::int32_t index)
{
    return round * 1000003 + index * 7 + 1;
}

// The child's side: writes keys in order until killed; every fourth index it waits until the disk has them all and
// reports that index over the pipe.
[[noreturn]] void WriteUntilKilled(const fs::path& dataDir, int round, int reportFd)
{
    // The store is opened after the fork, so the connection belongs to the child alone. The child
    // leaves through _exit, with a code per failed step, so that it never returns into the test
    // framework it inherited.
    auto store = PreferencesStore::Open(dataDir);
    if (store->IsInMemory())
    {
        _exit(2);
    }
    for (std::int32_t index = 0; index < 1000000; ++index)
    {
        store->SetInt(CrashKey(round, index), CrashValue(round, index));
        // The key goes first and the progress second. The parent relies on this order when it
        // accepts a progress that is one behind the last key.
        store->SetInt("progress", index);
        if (index % 4 == 3)
        {
            // The report follows a successful flush, so an index that arrives in the parent is a
            // promise about the disk. The first reports are 3, 7 and 11.
            if (!store->Flush())
            {
                _exit(4);
            }
            if (write(reportFd, &index, sizeof index) != sizeof index)
            {
                _exit(3);
            }
        }
    }
    _exit(0);
}

TEST_F(PreferencesStoreTest, AKillKeepsEveryFlushedWriteAndAnUnbrokenRunOfTheOthersInTheirOrder)
{
    constexpr int ROUNDS = 5;
    Engine::Random random(20240305);
    // This map is kept across rounds, so a later crash must not cost anything that an earlier
    // round had flushed.
    std::map<std::string, std::int32_t> flushed;
    for (int round = 0; round < ROUNDS; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const int killAfter = random.NextRange(1, 40);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // The parent's store from the previous round went out of scope at the end of that pass, so
        // no open SQLite connection is carried into the child.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(pipeFds[0]);
            WriteUntilKilled(_dataDir, round, pipeFds[1]);
        }
        // The parent must give up its own write end, or the read loop below would never see the
        // end of the pipe once the child is dead.
        close(pipeFds[1]);

        // The writer goes on between its reports, so the kill lands wherever its queue happens to be.
        int reports = 0;
        std::int32_t lastFlushed = -1;
        std::int32_t index = 0;
        // The loop runs on after the kill until the pipe is empty, because reports already sent
        // still describe flushed data. The counter equals killAfter once, so the signal is sent
        // once.
        while (read(pipeFds[0], &index, sizeof index) == sizeof index)
        {
            // One report covers the indexes since the previous one: a 7 after a 3 adds 4, 5, 6 and
            // 7.
            for (std::int32_t i = lastFlushed + 1; i <= index; ++i)
            {
                flushed[CrashKey(round, i)] = CrashValue(round, i);
            }
            lastFlushed = index;
            if (++reports == killAfter)
            {
                kill(child, SIGKILL);
            }
        }
        close(pipeFds[0]);
        int status = 0;
        // Waiting makes sure the writer is gone, and its file locks with it, before the parent
        // opens the same database.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended on its own, status " << status;

        auto store = PreferencesStore::Open(_dataDir);
        ASSERT_FALSE(store->IsInMemory());
        for (const auto& [key, value] : flushed)
        {
            ASSERT_EQ(store->GetInt(key, -1), value) << key;
        }
        // What reached the disk after the last flush is the store as it stood between two writes: keys 0..last
        // with none missing, and the progress written after the last of them, or just before it.
        std::int32_t last = lastFlushed;
        // Writes after the last report may or may not have landed, so the end of the run is
        // searched for. With 11 flushed and keys up to 14 on disk, last becomes 14; key 16 must
        // then be absent and progress must be 14 or 13.
        while (store->HasKey(CrashKey(round, last + 1)))
        {
            ++last;
        }
        for (std::int32_t i = 0; i <= last; ++i)
        {
            ASSERT_EQ(store->GetInt(CrashKey(round, i), -1), CrashValue(round, i)) << i;
        }
        EXPECT_FALSE(store->HasKey(CrashKey(round, last + 2))) << "a gap after " << last;
        const std::int32_t progress = store->GetInt("progress", -1);
        EXPECT_TRUE(progress == last || progress == last - 1) << progress << " beside keys up to " << last;
    }
}

// The child's side: a claim as a group of three writes, again and again, until killed.
[[noreturn]] void ClaimUntilKilled(const fs::path& dataDir, int reportFd)
{
    auto store = PreferencesStore::Open(dataDir);
    for (std::int32_t day = 1; day < 1000000; ++day)
    {
        {
            // The group lasts as long as this object, so the block has to close before the flush
            // below. On day 8 the group holds coins 800, cday 8 and lreward "8", which lets the
            // parent work out two of the values from the third.
            auto claim = store->BeginTransaction();
            store->SetInt("coins", day * 100);
            store->SetInt("cday", day);
            store->SetString("lreward", std::to_string(day));
        }
        // The conditions run left to right, so a day is reported only when its flush succeeded.
        if (day % 8 == 0 && (!store->Flush() || write(reportFd, &day, sizeof day) != sizeof day))
        {
            _exit(3);
        }
    }
    _exit(0);
}

TEST_F(PreferencesStoreTest, AKillAtAnyMomentKeepsEveryGroupWhole)
{
    Engine::Random random(7);
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const int killAfter = random.NextRange(1, 20);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(pipeFds[0]);
            ClaimUntilKilled(_dataDir, pipeFds[1]);
        }
        close(pipeFds[1]);
        std::int32_t day = 0;
        std::int32_t lastFlushed = 0;
        // The loop has no step expression because the read in the condition moves it on. It ends
        // when the child's death closes the pipe and the remaining reports have been read.
        for (int reports = 0; read(pipeFds[0], &day, sizeof day) == sizeof day;)
        {
            lastFlushed = day;
            if (++reports == killAfter)
            {
                kill(child, SIGKILL);
            }
        }
        close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        auto store = PreferencesStore::Open(_dataDir);
        const std::int32_t cday = store->GetInt("cday", -1);
        // Groups after the last report may have reached the disk as well, so the day can be ahead
        // of the reported one but not behind it.
        EXPECT_GE(cday, lastFlushed);
        // A day of 27 has to come with 2700 coins and "27"; 2800 beside 27 would mean that part of
        // a group had been kept.
        EXPECT_EQ(store->GetInt("coins", -1), cday * 100) << "coins and day from one claim";
        EXPECT_EQ(store->GetString("lreward"), std::to_string(cday));
        // Each round counts days from 1 again, so the old values are removed; otherwise they could
        // pass for the next round's.
        store->DeleteAll();
    }
}

// A valid SQLite database whose prefs table has another shape (an older or foreign file).
std::string ForeignDatabaseBytes(const fs::path& scratch)
{
    sqlite3* database = nullptr;
    EXPECT_EQ(sqlite3_open(scratch.string().c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, "CREATE TABLE prefs (name TEXT, value); INSERT INTO prefs VALUES ('a', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(database);
    std::string bytes = ReadBytes(scratch);
    fs::remove(scratch);
    return bytes;
}

// A store with enough data for many pages, cut short as a failing disk might leave it.
std::string TruncatedStoreBytes(const fs::path& scratchDir)
{
    {
        // The block closes the store before its file is read. 400 values of 200 characters make
        // about 80,000 bytes, many SQLite pages, so half the file still starts with a good header
        // but lacks pages that belong to it.
        auto store = PreferencesStore::Open(scratchDir);
        for (int i = 0; i < 400; ++i)
        {
            store->SetString("level" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
        }
    }
    std::string bytes = ReadBytes(scratchDir / FILE_NAME);
    fs::remove_all(scratchDir);
    return bytes.substr(0, bytes.size() / 2);
}

TEST_F(PreferencesStoreTest, DamagedFileIsMovedAsideAndTheStoreStartsFresh)
{
    struct Case
    {
        std::string name;
        std::string bytes;
        // Puts random -wal and -shm files next to the damaged one, to check that they move along
        // with it and do not stay behind for the fresh database.
        bool withSideFiles;
    };

    const std::vector<Case> cases = {
        {"random bytes", RandomBytes(1, 8192), false},
        {"random bytes with -wal and -shm beside", RandomBytes(2, 8192), true},
        {"SQLite header then garbage", std::string("SQLite format 3\0", 16) + RandomBytes(3, 4096), false},
        {"prefs table of another shape", ForeignDatabaseBytes(_dataDir / "scratch.sqlite3"), false},
        {"truncated store", TruncatedStoreBytes(_dataDir / "scratch"), false},
    };
    // A numbered suffix does not match: with the directory emptied for each case, the plain name
    // with its timestamp must be free.
    const std::regex brokenName(R"(prefs\.sqlite3\.broken-\d{8}T\d{6})");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, and for the first case what the two scratch helpers
        // made while the list was built.
        fs::remove_all(_dataDir);
        fs::create_directories(_dataDir);
        WriteBytes(PrefsFile(), c.bytes);
        const std::string wal = RandomBytes(4, 1000);
        if (c.withSideFiles)
        {
            WriteBytes(_dataDir / "prefs.sqlite3-wal", wal);
            WriteBytes(_dataDir / "prefs.sqlite3-shm", RandomBytes(5, 1000));
        }

        {
            LogCapture log;
            auto store = PreferencesStore::Open(_dataDir);
            // One moved file, plus the -wal and -shm beside it when there were any (SQLite may have made them).
            std::vector<std::string> broken = FilesStartingWith(_dataDir, "prefs.sqlite3.broken-");
            ASSERT_FALSE(broken.empty());
            const std::string moved = broken.front();
            EXPECT_TRUE(std::regex_match(moved, brokenName)) << moved;
            for (const std::string& name : broken)
            {
                EXPECT_TRUE(name == moved || name == moved + "-wal" || name == moved + "-shm") << name;
            }
            EXPECT_EQ(ReadBytes(_dataDir / moved), c.bytes) << "the damaged file must be kept as it was";
            if (c.withSideFiles)
            {
                // The -shm is only an index SQLite rebuilds, so its bytes may change; the -wal holds data.
                EXPECT_EQ(ReadBytes(_dataDir / (moved + "-wal")), wal);
                EXPECT_TRUE(fs::exists(_dataDir / (moved + "-shm")));
            }

            // One line has to tell the whole story: an error that names both the original path and
            // the name the file was moved to.
            ASSERT_EQ(log.Lines().size(), 1U) << log.Joined();
            EXPECT_EQ(log.Count(LogLevel::Error, PrefsFile().string()), 1) << log.Joined();
            EXPECT_TRUE(log.Contains(moved)) << log.Joined();

            ASSERT_FALSE(store->IsInMemory());
            EXPECT_TRUE(store->Keys().empty());
            store->SetInt("level", 2);
        }
        // A new capture for the second open: the damage was dealt with once, so the fresh file
        // must load its value without a further message.
        LogCapture log;
        auto reopened = PreferencesStore::Open(_dataDir);
        EXPECT_EQ(reopened->GetInt("level"), 2);
        EXPECT_TRUE(log.Lines().empty()) << log.Joined();
    }
}

TEST_F(PreferencesStoreTest, DamageTwiceInOneSecondKeepsBothCopiesUnderUtcNames)
{
    // Noon local time, three hours ahead of UTC ("XXX-3" in POSIX form), is 09:00 UTC.
    ScopedTimeZone zone("XXX-3");
    // The clock stands still, so both moves ask for the same timestamped name and the second has
    // to find another one.
    Engine::Clock::SetFake(Engine::LocalDateTime{2024, 3, 5, 12, 0, 0});

    const std::string first = RandomBytes(10, 3000);
    const std::string second = RandomBytes(11, 3000);
    LogCapture log;
    for (const std::string& bytes : {first, second})
    {
        // On the second pass this overwrites the fresh database that the first pass left, whose
        // store is closed by then.
        WriteBytes(PrefsFile(), bytes);
        auto store = PreferencesStore::Open(_dataDir);
        EXPECT_FALSE(store->IsInMemory());
    }

    // The first copy keeps the plain name and the second gets "-1", so neither replaces the other.
    // The timestamp reads 09:00 although the local clock says 12:00.
    EXPECT_EQ(
        FilesStartingWith(_dataDir, "prefs.sqlite3.broken-"),
        (std::vector<std::string>{"prefs.sqlite3.broken-20240305T090000", "prefs.sqlite3.broken-20240305T090000-1"}));
    EXPECT_EQ(ReadBytes(_dataDir / "prefs.sqlite3.broken-20240305T090000"), first);
    EXPECT_EQ(ReadBytes(_dataDir / "prefs.sqlite3.broken-20240305T090000-1"), second);
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << log.Joined();
}

TEST_F(PreferencesStoreTest, UnwritableDataDirectoryFallsBackToMemory)
{
    // A regular file where a parent directory should be: nothing can ever be created below it.
    WriteBytes(_dataDir / "blocker", "not a directory");
    // Unlike permission bits, this obstacle also stops root, so the test behaves the same for
    // whichever user runs it.
    const fs::path dataDir = _dataDir / "blocker" / "brindlemoss-ball";

    LogCapture log;
    auto store = PreferencesStore::Open(dataDir);
    EXPECT_TRUE(store->IsInMemory());
    ASSERT_EQ(log.Lines().size(), 1U) << log.Joined();
    EXPECT_EQ(log.Count(LogLevel::Error, dataDir.string()), 1) << log.Joined();

    store->SetString("skin", "moss");
    EXPECT_EQ(store->GetString("skin"), "moss");
}

// The reader's side of the read-only test, as a user who may read the data directory but not write it; the exit
// code names the first check that failed.
int ReadProgressFromAReadOnlyDirectory(const fs::path& dataDir)
{
    auto store = PreferencesStore::Open(dataDir);
    if (!store->SavingOff())
    {
        return 20;
    }
    if (store->GetInt("clevel") != 7 || store->GetInt("coins") != 250 || store->GetString("cskin") != "moss" ||
        store->GetFloat("volume") != 0.5f)
    {
        return 21;
    }
    // The run plays on: what it changes is kept for the run, in memory.
    store->SetInt("coins", 300);
    return store->GetInt("coins") == 300 ? 0 : 22;
}

TEST_F(PreferencesStoreTest, ReadOnlyDataDirectoryKeepsItsProgressForTheRunAndSavesNothing)
{
    {
        auto store = PreferencesStore::Open(_dataDir);
        store->SetInt("clevel", 7);
        store->SetInt("coins", 250);
        store->SetString("cskin", "moss");
        store->SetFloat("volume", 0.5f);
        EXPECT_FALSE(store->SavingOff());
    }
    int result = -1;
    // Permission bits do not hold root back, so the two branches arrange the same situation in
    // different ways and both end in result.
    if (getuid() == 0)
    {
        // Root writes anywhere: the reader is an ordinary user, for whom the directory is read-only.
        fs::permissions(_dataDir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(PrefsFile(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                         fs::perms::others_read);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The group has to be dropped first: once the user is no longer root, the process may
            // not change its group. Exit code 30 keeps a failure here apart from the reader's own
            // 20 to 22.
            if (setgid(65534) != 0 || setuid(65534) != 0)
            {
                _exit(30);
            }
            _exit(ReadProgressFromAReadOnlyDirectory(_dataDir));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        result = WEXITSTATUS(status);
    }
    else
    {
        fs::permissions(PrefsFile(), fs::perms::owner_read);
        fs::permissions(_dataDir, fs::perms::owner_read | fs::perms::owner_exec);
        // The log can be checked in this branch because the reader runs in the same process; in
        // the other branch the lines would be captured in the child's memory.
        LogCapture log;
        result = ReadProgressFromAReadOnlyDirectory(_dataDir);
        EXPECT_EQ(log.Count(LogLevel::Error, "its progress is read"), 1) << log.Joined();
        // Write access is given back before the reopening below and before TearDown has to delete
        // the directory.
        fs::permissions(_dataDir, fs::perms::owner_all);
        fs::permissions(PrefsFile(), fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(result, 0) << "20: saving not reported off, 21: progress not read, 22: the run cannot play on";
    // Nothing reached the file: the next run with a writable directory finds the progress as it was.
    auto reopened = PreferencesStore::Open(_dataDir);
    EXPECT_FALSE(reopened->SavingOff());
    // The reader set 300 in its own run, so 250 shows that the change stayed in memory.
    EXPECT_EQ(reopened->GetInt("coins"), 250);
}

// The child's side: commit a first group, then write a second one and wait inside it to be killed.
[[noreturn]] void KilledInsideAGroup(const fs::path& dataDir, int reportFd)
{
    auto store = PreferencesStore::Open(dataDir);
    {
        auto claim = store->BeginTransaction();
        store->SetInt("coins", 140);
        store->SetInt("cday", 2);
    }
    // Makes the first group durable, so that the parent can insist on 140 and 2 after the kill.
    if (!store->Flush())
    {
        _exit(4);
    }
    {
        auto claim = store->BeginTransaction();
        store->SetInt("coins", 240);
        {
            // The end of a nested group must not commit anything by itself: the outer group is
            // still open, so cday 3 has to vanish with it.
            auto inner = store->BeginTransaction();
            store->SetInt("cday", 3);
        }
        store->SetString("lreward", "2027-01-04");
        const char ready = store->GetInt("cday") == 3 ? 'r' : 'x';
        if (write(reportFd, &ready, 1) != 1)
        {
            _exit(3);
        }
        // Waits with the outer group still open, so the kill is certain to land inside it.
        pause();
    }
    _exit(0);
}

TEST_F(PreferencesStoreTest, AGroupOfWritesSurvivesAKillWholeOrNotAtAll)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(pipeFds[0]);
        KilledInsideAGroup(_dataDir, pipeFds[1]);
    }
    close(pipeFds[1]);
    char ready = 0;
    // Blocks until the child is inside its second group. If the child ends early, the pipe closes
    // and the read returns 0, which fails here instead of hanging.
    ASSERT_EQ(read(pipeFds[0], &ready, 1), 1);
    close(pipeFds[0]);
    EXPECT_EQ(ready, 'r') << "a write inside a group reads back before the group ends";
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    auto store = PreferencesStore::Open(_dataDir);
    EXPECT_EQ(store->GetInt("coins"), 140);
    EXPECT_EQ(store->GetInt("cday"), 2);
    EXPECT_FALSE(store->HasKey("lreward")) << "nothing of the group the kill cut short is kept";

    {
        // The store must still accept a complete group after the aborted one; this one ends
        // normally and is expected to be there on reopening.
        auto claim = store->BeginTransaction();
        store->SetInt("coins", 240);
        store->SetString("lreward", "2027-01-04");
        EXPECT_TRUE(store->InTransaction());
    }
    EXPECT_FALSE(store->InTransaction());
    // Released before the next line, since a plain assignment would open the new store while the
    // old one still held the file.
    store.reset();
    store = PreferencesStore::Open(_dataDir);
    EXPECT_EQ(store->GetInt("coins"), 240);
    EXPECT_EQ(store->GetString("lreward"), "2027-01-04");
}

TEST(PreferencesStoreCurrent, IsTheStoreLastSetAndAnInMemoryOneBefore)
{
    auto own = PreferencesStore::OpenInMemory();
    PreferencesStore::SetCurrent(own.get());
    PreferencesStore::Current().SetInt("level", 4);
    EXPECT_EQ(own->GetInt("level"), 4);

    // The fallback is made once per process, so a repeated run of this test sees no warning at all.
    PreferencesStore::SetCurrent(nullptr);
    LogCapture log;
    PreferencesStore& fallback = PreferencesStore::Current();
    EXPECT_NE(&fallback, own.get());
    EXPECT_TRUE(fallback.IsInMemory());
    EXPECT_EQ(&PreferencesStore::Current(), &fallback);
    EXPECT_LE(log.Count(LogLevel::Warning), 1) << log.Joined();
    // Warnings are the one level allowed here: the total number of lines has to equal the number
    // of warnings, be it 0 or 1.
    EXPECT_EQ(log.Lines().size(), static_cast<std::size_t>(log.Count(LogLevel::Warning))) << log.Joined();
}

} // namespace
