/*
 * Keeps a text file on disk in step with the latest posted text while callers go on without
 * waiting for the disk. Post stores each text twice: in a static double buffer that a signal
 * handler can read, and as a string handed to Writer, whose thread replaces the file. The counters
 * g_posted and g_written tell the handler whether the disk lags behind. Open must come before Post
 * for a text to reach the file, because Writer drops texts while it has no file.
 */
#include "sdk/crash/KeysFile.h"

#include "sdk/ServiceRecord.h"
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace Sdk
{

namespace
{

constexpr size_t PATH_CAPACITY = 4096;
constexpr size_t TEXT_CAPACITY = 16384;

// What the fatal-signal handler needs, prepared on the main thread: the file's paths and the latest text, in
// two buffers (the main thread fills the one not in use, then flips the index).
char g_file[PATH_CAPACITY];
char g_signalTemp[PATH_CAPACITY];
char g_text[2][TEXT_CAPACITY];
size_t g_textLength[2] = {0, 0};
// False when the text in that buffer is longer than TEXT_CAPACITY; the handler then writes nothing
// rather than a cut-off file.
std::atomic<bool> g_textFits[2] = {false, false};
std::atomic<int> g_textIndex{0};
std::atomic<bool> g_pathsReady{false};
// Sets posted and sets on disk; the handler writes only when the two differ.
std::atomic<uint64_t> g_posted{0};
std::atomic<uint64_t> g_written{0};
// Set by the handler: the worker leaves the file to it.
std::atomic<bool> g_dying{false};

class Writer
{
public:
    ~Writer() { Stop(); }

    void Start(const std::filesystem::path& file)
    {
        // Has to come before the lock: Stop takes _mutex itself, and the worker it joins needs
        // that mutex to finish.
        Stop();
        std::lock_guard lock(_mutex);
        _file = file;
    }

    void Post(std::string text, uint64_t generation)
    {
#ifdef __EMSCRIPTEN__
        if (!_file.empty())
        {
            WriteFileAtomically(_file, text);
            g_written.store(generation);
        }
#else
        {
            std::lock_guard lock(_mutex);
            if (_file.empty())
            {
                return;
            }
            // Replaces a text the worker has not picked up yet. If sets 5, 6 and 7 arrive while 4
            // is being written, only 7 is left to write and g_written goes from 4 straight to 7.
            _pending = std::move(text);
            _pendingGeneration = generation;
            // The thread starts with the first text, and again with the first one after a Stop,
            // since a joined thread is no longer joinable.
            if (!_worker.joinable())
            {
                _worker = std::thread([this] { Run(); });
            }
        }
        _wake.notify_one();
#endif
    }

    void Flush()
    {
        std::unique_lock lock(_mutex);
        // Both conditions are needed: Run empties _pending before it touches the disk, so _pending
        // alone would let Flush return in the middle of a write.
        _done.wait(lock, [this] { return !_pending && !_writing; });
    }

    // Writes what is left, ends the worker and forgets the file.
    void Stop()
    {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
        if (_worker.joinable())
        {
            // Joined without holding _mutex, which Run has to take again after its write.
            _worker.join();
        }
        std::lock_guard lock(_mutex);
        _stopping = false;
        _pending.reset();
        _file.clear();
    }

private:
    void Run()
    {
        std::unique_lock lock(_mutex);
        for (;;)
        {
            _wake.wait(lock, [this] { return _pending || _stopping; });
            // Tested before _stopping is considered, so a text still pending when Stop is called
            // is written before the thread ends.
            if (!_pending)
            {
                return;
            }
            const std::string text = std::move(*_pending);
            const uint64_t generation = _pendingGeneration;
            const std::filesystem::path file = _file;
            _pending.reset();
            _writing = true;
            // The text, generation and path are local by now, so Post can queue the next set while
            // the disk is busy.
            lock.unlock();
            if (!g_dying.load())
            {
                WriteFileAtomically(file, text);
            }
            lock.lock();
            _writing = false;
            g_written.store(generation);
            _done.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    std::thread _worker;
    std::filesystem::path _file;
    std::optional<std::string> _pending;
    uint64_t _pendingGeneration = 0;
    bool _writing = false;
    bool _stopping = false;
};

// Made at the first use and ended at exit, after main returns: its destructor writes what is left.
Writer& TheWriter()
{
    static Writer writer;
    return writer;
}

bool CopyPath(char* out, const std::string& path)
{
    // The terminating null needs a place too: 4095 characters is the longest path that fits in
    // 4096 bytes.
    if (path.size() >= PATH_CAPACITY)
    {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

void KeysFile::Open(const std::filesystem::path& file)
{
    TheWriter().Start(file);
    g_pathsReady.store(false);
    const bool fits = CopyPath(g_file, file.string()) && CopyPath(g_signalTemp, file.string() + ".fatal-tmp");
    // Counts everything posted so far as written, so that a signal before the next Post does not
    // put the previous file's text into the new one.
    g_written.store(g_posted.load());
    g_pathsReady.store(fits);
}

void KeysFile::Close()
{
    TheWriter().Stop();
    g_pathsReady.store(false);
}

void KeysFile::Post(std::string text)
{
    const int next = 1 - g_textIndex.load();
    const bool fits = text.size() <= TEXT_CAPACITY;
    if (fits)
    {
        std::memcpy(g_text[next], text.data(), text.size());
        g_textLength[next] = text.size();
    }
    g_textFits[next].store(fits);
    g_textIndex.store(next);
    const uint64_t generation = g_posted.fetch_add(1) + 1;
    TheWriter().Post(std::move(text), generation);
}

void KeysFile::Flush()
{
    TheWriter().Flush();
}

void KeysFile::FlushFromSignalHandler()
{
    g_dying.store(true);
    const int index = g_textIndex.load();
    if (!g_pathsReady.load() || g_written.load() == g_posted.load() || !g_textFits[index].load())
    {
        return;
    }
    // Writes beside the real file, so a write that fails halfway leaves the old contents whole;
    // only a complete text is renamed over it.
    const int fd = open(g_signalTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
    {
        return;
    }
    const char* data = g_text[index];
    size_t length = g_textLength[index];
    bool complete = true;
    while (length > 0)
    {
        const ssize_t n = write(fd, data, length);
        if (n <= 0)
        {
            complete = false;
            break;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    close(fd);
    if (complete)
    {
        std::rename(g_signalTemp, g_file);
    }
}

} // namespace Sdk
