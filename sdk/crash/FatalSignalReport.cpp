#include "sdk/crash/FatalSignalReport.h"

#include "sdk/crash/KeysFile.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

namespace Sdk
{

namespace
{

constexpr size_t PATH_CAPACITY = 4096;
constexpr size_t DETAILS_CAPACITY = 16384;
constexpr int SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

char g_prefix[PATH_CAPACITY]; // ".../crash/fatal-"
size_t g_prefixLength = 0;
// Two buffers: the main thread fills the one not in use, then flips the index.
char g_details[2][DETAILS_CAPACITY];
size_t g_detailsLength[2] = {0, 0};
std::atomic<int> g_detailsIndex{0};
std::atomic<bool> g_armed{false};
std::atomic<bool> g_installed{false};
volatile sig_atomic_t g_handling = 0;
alignas(16) char g_altStack[64 * 1024];

const char* SignalName(int sig)
{
    switch (sig)
    {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

// Appends the decimal digits of value; no allocation, no locale.
size_t AppendNumber(char* out, size_t at, size_t capacity, long long value)
{
    char digits[24];
    size_t n = 0;
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do
    {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < sizeof digits);
    if (negative && at < capacity)
    {
        out[at++] = '-';
    }
    while (n && at < capacity)
    {
        out[at++] = digits[--n];
    }
    return at;
}

size_t AppendText(char* out, size_t at, size_t capacity, const char* text)
{
    while (*text && at < capacity)
    {
        out[at++] = *text++;
    }
    return at;
}

void WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0)
    {
        const ssize_t n = write(fd, data, length);
        if (n <= 0)
        {
            return;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
}

void OnFatalSignal(int sig)
{
    if (!g_handling)
    {
        g_handling = 1;
        // The keys file catches up first, whether or not a report is written.
        KeysFile::FlushFromSignalHandler();
    }
    if (g_handling == 1 && g_armed.load())
    {
        g_handling = 2;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        char path[PATH_CAPACITY + 32];
        size_t at = 0;
        for (size_t i = 0; i < g_prefixLength; ++i)
        {
            path[at++] = g_prefix[i];
        }
        at = AppendNumber(path, at, sizeof path - 8, static_cast<long long>(now.tv_sec));
        at = AppendText(path, at, sizeof path - 1, ".txt");
        path[at] = '\0';
        const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd >= 0)
        {
            char head[128];
            size_t n = AppendText(head, 0, sizeof head, "fatal signal ");
            n = AppendNumber(head, n, sizeof head, sig);
            n = AppendText(head, n, sizeof head, " (");
            n = AppendText(head, n, sizeof head, SignalName(sig));
            n = AppendText(head, n, sizeof head, ")\n");
            WriteAll(fd, head, n);
            const int index = g_detailsIndex.load();
            WriteAll(fd, g_details[index], g_detailsLength[index]);
            fsync(fd);
            close(fd);
        }
    }
    // Let the signal do what it would have done without us.
    signal(sig, SIG_DFL);
    raise(sig);
}

} // namespace

void FatalSignalReport::Install(const std::filesystem::path& dir)
{
    // Disarmed while the folder changes, so a signal meanwhile never reads half a path; the caller arms it again.
    g_armed.store(false);
    const std::string prefix = (dir / "fatal-").string();
    g_prefixLength = std::min(prefix.size(), PATH_CAPACITY - 1);
    std::memcpy(g_prefix, prefix.data(), g_prefixLength);
    if (g_installed.exchange(true))
    {
        return;
    }

#ifdef __EMSCRIPTEN__
    // A web page has no signals: a fault (a trap, an abort, an exception out of a frame) stops the program
    // through the page (web/page.js), which writes the report from what it is given here, in the same
    // place and with the same keys, and copies it to IndexedDB with the rest of the data directory.
    EM_ASM(
        {
            var report = {};
            report.prefix = UTF8ToString($0);
            report.armed = !!$1;
            report.details = "";
            Module.brindlemossFatalReport = report;
        },
        prefix.c_str(), g_armed.load() ? 1 : 0);
    SetDetails(std::string(g_details[g_detailsIndex.load()], g_detailsLength[g_detailsIndex.load()]));
    return;
#endif
    // A stack of its own, so that a stack overflow can still be reported.
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action
    {};

    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : SIGNALS)
    {
        sigaction(sig, &action, nullptr);
    }
}

void FatalSignalReport::SetArmed(bool armed)
{
    g_armed.store(armed);
#ifdef __EMSCRIPTEN__
    EM_ASM(
        {
            if (Module.brindlemossFatalReport)
                Module.brindlemossFatalReport.armed = !!$0;
        },
        armed ? 1 : 0);
#endif
}

void FatalSignalReport::SetDetails(const std::string& text)
{
    const int next = 1 - g_detailsIndex.load();
    const size_t length = std::min(text.size(), DETAILS_CAPACITY);
    std::memcpy(g_details[next], text.data(), length);
    g_detailsLength[next] = length;
    g_detailsIndex.store(next);
#ifdef __EMSCRIPTEN__
    EM_ASM(
        {
            if (Module.brindlemossFatalReport)
                Module.brindlemossFatalReport.details = UTF8ToString($0, $1);
        },
        g_details[next], static_cast<int>(length));
#endif
}

} // namespace Sdk
