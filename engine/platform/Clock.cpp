#include "engine/platform/Clock.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace Engine
{

namespace
{

// Guarded because background work (scene loading) may ask for the time while a test changes the fake.
std::mutex fakeMutex;
std::optional<LocalDateTime> fakeNow;

std::optional<LocalDateTime> CurrentFake()
{
    std::lock_guard lock(fakeMutex);
    return fakeNow;
}

LocalDateTime ToLocalDateTime(std::time_t unixSeconds)
{
    std::tm local{};
    localtime_r(&unixSeconds, &local);
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::time_t ToUnixSeconds(const LocalDateTime& time)
{
    std::tm local{};
    local.tm_year = time.Year - 1900;
    local.tm_mon = time.Month - 1;
    local.tm_mday = time.Day;
    local.tm_hour = time.Hour;
    local.tm_min = time.Minute;
    local.tm_sec = time.Second;
    // Let the C library decide whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace

LocalDateTime Clock::Now()
{
    if (auto fake = CurrentFake())
    {
        return *fake;
    }
    return ToLocalDateTime(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
}

void Clock::SetFake(std::optional<LocalDateTime> fake)
{
    std::lock_guard lock(fakeMutex);
    fakeNow = fake;
}

double Clock::NowUnixSeconds()
{
    if (auto fake = CurrentFake())
    {
        return static_cast<double>(ToUnixSeconds(*fake));
    }
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace Engine
