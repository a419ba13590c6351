#include "engine/platform/Prefs.h"

#include "engine/platform/JsonErrors.h"
#include "engine/platform/Log.h"
#include "engine/platform/PrefsFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

namespace Engine
{

using PrefsDetail::Changes;
using PrefsDetail::Failure;
using PrefsDetail::PrefsFile;
using PrefsDetail::Rows;
using PrefsDetail::Value;

namespace
{

constexpr const char* FILE_NAME = "prefs.sqlite3";

// While commits fail, the writer tries again at every new write and at least this often, so the notice goes soon
// after the disk has room again or the other process lets go of the file.
constexpr std::chrono::milliseconds RETRY_INTERVAL{1000};

// Keys named in a line about writes that failed; the rest are counted.
constexpr size_t KEYS_NAMED = 3;

std::string DescribeKeys(const Changes& changes)
{
    std::string text;
    size_t named = 0;
    for (const auto& entry : changes.Keys)
    {
        if (named == KEYS_NAMED)
        {
            break;
        }
        text += fmt::format("{}{:?}", named++ == 0 ? "" : ", ", ClipText(entry.first, 60));
    }
    if (changes.Keys.size() > named)
    {
        text += fmt::format(" and {} more", changes.Keys.size() - named);
    }
    if (changes.ClearAll)
    {
        text = text.empty() ? "the deletion of every key" : "the deletion of every key, then " + text;
    }
    return text;
}

size_t CountOf(const Changes& changes)
{
    return changes.Keys.size() + (changes.ClearAll ? 1 : 0);
}

} // namespace

// Commits what the game thread hands over, off that thread, and keeps what could not be written until it can.
// The game thread never waits on SQLite (a full disk, another process's lock) except in Flush and at the end.
// Its lines are said by the game thread (TakeLines), since the log and its captures belong to that thread.
class PrefsWriter
{
public:
    PrefsWriter(std::unique_ptr<PrefsFile> file, std::string path, std::string key)
        : _file(std::move(file))
        , _path(std::move(path))
        , _key(std::move(key))
    {
#ifndef __EMSCRIPTEN__
        _thread = std::thread([this] { Run(); });
#endif
    }

    const std::string& Key() const
    {
        return _key;
    }

    ~PrefsWriter()
    {
#ifndef __EMSCRIPTEN__
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        _thread.join();
#else
        std::unique_lock lock(_mutex);
        FinalAttempt(lock);
#endif
        for (auto& [level, line] : TakeLines())
        {
            Log::Write(level, line);
        }
    }

    PrefsWriter(const PrefsWriter&) = delete;
    PrefsWriter& operator=(const PrefsWriter&) = delete;

    // Queues changes to be committed together, after everything queued before them.
    void Submit(Changes&& changes)
    {
        std::unique_lock lock(_mutex);
        _pending.Add(std::move(changes));
        _newWork = true;
#ifndef __EMSCRIPTEN__
        lock.unlock();
        _wake.notify_one();
#else
        Attempt(lock);
#endif
    }

    bool Flush()
    {
        std::unique_lock lock(_mutex);
        if (_pending.Empty() && !_inFlight && !_failing)
        {
            return true;
        }
#ifndef __EMSCRIPTEN__
        const uint64_t ticket = ++_requested;
        lock.unlock();
        _wake.notify_one();
        lock.lock();
        _settled.wait(lock, [&] { return _served >= ticket; });
#else
        Attempt(lock);
#endif
        return _pending.Empty() && !_inFlight && !_failing;
    }

    bool Failing() const
    {
        return _failing.load();
    }

    bool HasLines() const
    {
        return _hasLines.load();
    }

    std::vector<std::pair<LogLevel, std::string>> TakeLines()
    {
        std::lock_guard lock(_mutex);
        _hasLines = false;
        return std::exchange(_lines, {});
    }

private:
#ifndef __EMSCRIPTEN__
    void Run()
    {
        std::unique_lock lock(_mutex);
        while (true)
        {
            const auto ready = [&] {
                return _stop || _requested > _served || (_newWork && !_pending.Empty());
            };
            const bool woken = _failing ? _wake.wait_for(lock, RETRY_INTERVAL, ready) : (_wake.wait(lock, ready), true);
            if (_stop)
            {
                break;
            }
            if (!woken && _pending.Empty())
            {
                continue;
            }
            const uint64_t ticket = _requested;
            Attempt(lock);
            _served = std::max(_served, ticket);
            _settled.notify_all();
        }
        FinalAttempt(lock);
        _served = _requested;
        _settled.notify_all();
    }
#endif

    // Commits everything pending in one transaction, without the lock; on failure it goes back in front of what
    // was queued meanwhile. The notice and its lines change only when the outcome does.
    void Attempt(std::unique_lock<std::mutex>& lock)
    {
        _newWork = false;
        if (_pending.Empty())
        {
            return;
        }
        Changes work = std::exchange(_pending, {});
        _inFlight = true;
        lock.unlock();
        Failure failure;
        const bool written = _file->Commit(work, failure);
        lock.lock();
        _inFlight = false;
        if (written)
        {
            if (_failing)
            {
                _failing = false;
                Say(LogLevel::Info, fmt::format("Preferences are saved again: {} held change(s) written to {:?}",
                                                CountOf(work), _path));
            }
            return;
        }
        if (!_failing)
        {
            _failing = true;
            Say(LogLevel::Error, fmt::format("Preferences were not saved to {:?} ({}): {}; the game plays on from "
                                             "memory and saves them once writes work again",
                                             _path, DescribeKeys(work), failure.What));
        }
        work.Add(std::move(_pending));
        _pending = std::move(work);
    }

    // The last chance at the end of a run: one more try, then what is lost is said.
    void FinalAttempt(std::unique_lock<std::mutex>& lock)
    {
        Attempt(lock);
        if (!_pending.Empty())
        {
            Say(LogLevel::Error, fmt::format("Preferences: {} change(s) of this run were never saved to {:?} ({})",
                                             CountOf(_pending), _path, DescribeKeys(_pending)));
        }
    }

    void Say(LogLevel level, std::string line)
    {
        _lines.emplace_back(level, std::move(line));
        _hasLines = true;
    }

    std::unique_ptr<PrefsFile> _file;
    const std::string _path;
    const std::string _key;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _settled;
    Changes _pending;
    bool _newWork = false;
    bool _inFlight = false;
    bool _stop = false;
    uint64_t _requested = 0; // Flush calls so far
    uint64_t _served = 0;    // Flush calls answered by an attempt that began after them
    std::atomic<bool> _failing{false};
    std::atomic<bool> _hasLines{false};
    std::vector<std::pair<LogLevel, std::string>> _lines;
#ifndef __EMSCRIPTEN__
    std::thread _thread;
#endif
};

namespace
{

// The writers of this process by file. A second store opened on a file (a tool beside the game, a test that reads
// back what the game saved) first waits for what the others have queued, so it reads every write made before it.
struct OpenWriters
{
    std::mutex Mutex;
    std::vector<std::pair<std::string, PrefsWriter*>> Writers;
};

OpenWriters& Writers()
{
    static OpenWriters writers;
    return writers;
}

std::string FileKey(const std::filesystem::path& file)
{
    std::error_code ignored;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ignored);
    return (canonical.empty() ? file : canonical).string();
}

void FlushOtherWriters(const std::string& key)
{
    OpenWriters& open = Writers();
    std::lock_guard lock(open.Mutex);
    for (const auto& [file, writer] : open.Writers)
    {
        if (file == key)
        {
            writer->Flush();
        }
    }
}

} // namespace

// The store as the game sees it, and the writer that brings it to the file (none for an in-memory store).
struct PreferencesStore::State
{
    Rows Values;
    bool SavingOffAtOpen = false;
    Changes Group; // the writes of the open transaction
    std::unique_ptr<PrefsWriter> Writer;

    void Register()
    {
        OpenWriters& open = Writers();
        std::lock_guard lock(open.Mutex);
        open.Writers.emplace_back(Writer->Key(), Writer.get());
    }

    ~State()
    {
        if (Writer)
        {
            OpenWriters& open = Writers();
            std::lock_guard lock(open.Mutex);
            std::erase_if(open.Writers, [this](const auto& entry) { return entry.second == Writer.get(); });
        }
    }
};

namespace
{

PreferencesStore* currentStore = nullptr;
std::unique_ptr<PreferencesStore> fallbackStore;

template <typename T>
const T* Find(const Rows& rows, std::string_view key)
{
    const auto it = rows.find(key);
    return it == rows.end() ? nullptr : std::get_if<T>(&it->second);
}

} // namespace

std::unique_ptr<PreferencesStore> PreferencesStore::Open(const std::filesystem::path& dataDir)
{
    constexpr std::string_view IN_MEMORY = "preferences are kept in memory and will not be saved";
    // Every way out below that does not reach the disk says so to the game, which tells the player.
    auto unsaved = [](Rows rows) {
        auto state = std::make_unique<State>();
        state->Values = std::move(rows);
        state->SavingOffAtOpen = true;
        return std::make_unique<PreferencesStore>(ConstructionKey{}, std::move(state));
    };
    auto saved = [](std::unique_ptr<PrefsFile> file, const std::filesystem::path& path, Rows rows) {
        auto state = std::make_unique<State>();
        state->Values = std::move(rows);
        state->Writer = std::make_unique<PrefsWriter>(std::move(file), path.string(), FileKey(path));
        state->Register();
        return std::make_unique<PreferencesStore>(ConstructionKey{}, std::move(state));
    };
    // Opens the file and reads it whole; null with failure filled in.
    auto openAndRead = [](const std::filesystem::path& path, Rows& rows, Failure& failure) {
        auto file = PrefsFile::Open(path, failure);
        if (file && !file->ReadAll(rows, failure))
        {
            file.reset();
        }
        return file;
    };

    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error)
    {
        Log::Error(fmt::format("Data directory {:?} cannot be created ({}); {}", dataDir.string(), error.message(),
                               IN_MEMORY));
        return unsaved({});
    }

    const std::filesystem::path path = dataDir / FILE_NAME;
    FlushOtherWriters(FileKey(path));
    const bool existed = PrefsDetail::ExistsWithSideFiles(path);
    Failure failure;
    Rows rows;
    // A FIFO or a device in its place would hold the game at its first read for ever: it is no store.
    if (const std::string odd = PrefsDetail::NotARegularFile(path); !odd.empty())
    {
        failure = {PrefsDetail::NOT_A_DATABASE, odd};
    }
    else if (auto file = openAndRead(path, rows, failure))
    {
        return saved(std::move(file), path, std::move(rows));
    }
    else if (existed && !PrefsDetail::IsFileFault(failure.Code))
    {
        // A good file that cannot be written keeps its progress for this run: read it, play on, save nothing.
        std::string why;
        if (PrefsDetail::ReadImmutableCopy(path, rows, why))
        {
            Log::Error(fmt::format("Preferences file {:?} cannot be written ({}); its progress is read and {}",
                                   path.string(), failure.What, IN_MEMORY));
            return unsaved(std::move(rows));
        }
        failure.What += "; reading it as it lies: " + why;
    }
    if (!existed || !PrefsDetail::IsFileFault(failure.Code))
    {
        Log::Error(
            fmt::format("Preferences file {:?} cannot be opened ({}); {}", path.string(), failure.What, IN_MEMORY));
        return unsaved({});
    }

    // The file itself is bad: keep it for inspection under another name and start a new one.
    std::optional<std::filesystem::path> moved = PrefsDetail::MoveAside(path, error);
    if (!moved)
    {
        Log::Error(fmt::format("Preferences file {:?} is damaged or unreadable ({}) and cannot be moved aside ({}); {}",
                               path.string(), failure.What, error.message(), IN_MEMORY));
        return unsaved({});
    }
    Failure freshFailure;
    auto fresh = openAndRead(path, rows, freshFailure);
    if (!fresh)
    {
        Log::Error(fmt::format("Preferences file {:?} is damaged or unreadable ({}); moved it to {:?}, but a new one "
                               "cannot be created ({}); {}",
                               path.string(), failure.What, moved->string(), freshFailure.What, IN_MEMORY));
        return unsaved({});
    }
    Log::Error(fmt::format("Preferences file {:?} is damaged or unreadable ({}); moved it to {:?} and started fresh",
                           path.string(), failure.What, moved->string()));
    return saved(std::move(fresh), path, std::move(rows));
}

std::unique_ptr<PreferencesStore> PreferencesStore::OpenInMemory()
{
    return std::make_unique<PreferencesStore>(ConstructionKey{}, std::make_unique<State>());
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

PreferencesStore::PreferencesStore(ConstructionKey, std::unique_ptr<State> state)
    : _state(std::move(state))
{}

PreferencesStore::~PreferencesStore()
{
    // A group still open when its store goes is handed over whole rather than lost.
    if (_transactionDepth > 0 && _state->Writer && !_state->Group.Empty())
    {
        _state->Writer->Submit(std::exchange(_state->Group, {}));
    }
    EmitWriterLines();
}

void PreferencesStore::Change(std::string_view key, std::optional<std::variant<std::int32_t, float, std::string>> value)
{
    std::optional<Value> stored;
    if (value)
    {
        stored = std::visit([](auto&& v) { return Value(std::move(v)); }, std::move(*value));
        _state->Values.insert_or_assign(std::string(key), *stored);
    }
    else if (const auto it = _state->Values.find(key); it != _state->Values.end())
    {
        _state->Values.erase(it);
    }
    if (!_state->Writer)
    {
        return;
    }
    if (_transactionDepth > 0)
    {
        _state->Group.Keys.insert_or_assign(std::string(key), std::move(stored));
        return;
    }
    Changes single;
    single.Keys.emplace(std::string(key), std::move(stored));
    _state->Writer->Submit(std::move(single));
    EmitWriterLines();
}

void PreferencesStore::EmitWriterLines() const
{
    if (_state->Writer && _state->Writer->HasLines())
    {
        for (auto& [level, line] : _state->Writer->TakeLines())
        {
            Log::Write(level, line);
        }
    }
}

void PreferencesStore::SetInt(std::string_view key, std::int32_t value)
{
    Change(key, value);
}

std::int32_t PreferencesStore::GetInt(std::string_view key, std::int32_t defaultValue) const
{
    const std::int32_t* value = Find<std::int32_t>(_state->Values, key);
    return value != nullptr ? *value : defaultValue;
}

void PreferencesStore::SetFloat(std::string_view key, float value)
{
    Change(key, value);
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const
{
    const float* value = Find<float>(_state->Values, key);
    return value != nullptr ? *value : defaultValue;
}

void PreferencesStore::SetString(std::string_view key, std::string_view value)
{
    Change(key, std::string(value));
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    const std::string* value = Find<std::string>(_state->Values, key);
    return value != nullptr ? *value : std::string(defaultValue);
}

bool PreferencesStore::HasKey(std::string_view key) const
{
    return _state->Values.find(key) != _state->Values.end();
}

void PreferencesStore::DeleteKey(std::string_view key)
{
    Change(key, std::nullopt);
}

void PreferencesStore::DeleteAll()
{
    _state->Values.clear();
    if (!_state->Writer)
    {
        return;
    }
    Changes cleared;
    cleared.ClearAll = true;
    if (_transactionDepth > 0)
    {
        _state->Group.Add(std::move(cleared));
        return;
    }
    _state->Writer->Submit(std::move(cleared));
    EmitWriterLines();
}

std::vector<std::string> PreferencesStore::Keys() const
{
    std::vector<std::string> keys;
    keys.reserve(_state->Values.size());
    for (const auto& entry : _state->Values)
    {
        keys.push_back(entry.first);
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
    ++_transactionDepth;
}

void PreferencesStore::LeaveTransaction()
{
    if (--_transactionDepth > 0 || !_state->Writer || _state->Group.Empty())
    {
        return;
    }
    _state->Writer->Submit(std::exchange(_state->Group, {}));
    EmitWriterLines();
}

bool PreferencesStore::Flush()
{
    const bool written = !_state->Writer || _state->Writer->Flush();
    EmitWriterLines();
    return written;
}

bool PreferencesStore::SavingOff() const
{
    EmitWriterLines();
    return _state->SavingOffAtOpen || (_state->Writer && _state->Writer->Failing());
}

bool PreferencesStore::IsInMemory() const
{
    return !_state->Writer;
}

} // namespace Engine
