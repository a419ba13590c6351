/*
 * Answers what time it is from one of three sources, and does the calendar arithmetic behind them.
 * CurrentFake chooses under the mutex: a pinned time first, then a start time that runs on, else
 * nothing, and the callers then read the system clock. Dates are turned into a count of days and
 * seconds since 0001-01-01 and back, which moves the running start forward and also serves to
 * validate parsed dates. Only the Unix conversions involve the local time zone.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <string>

namespace Engine
{

namespace
{

// Guarded because background work (scene loading) may ask for the time while a test changes the fake.
std::mutex fakeMutex;
std::optional<LocalDateTime> fakeNow;
std::optional<LocalDateTime> startAt;
// Runs while fakeMutex is held, so it must not call back into Clock: the mutex is not recursive.
std::function<double()> startElapsed;
std::chrono::steady_clock::time_point startReal;

std::optional<LocalDateTime> CurrentFake()
{
    std::lock_guard lock(fakeMutex);
    if (fakeNow)
    {
        return fakeNow;
    }
    if (startAt)
    {
        // Without a supplied function the steady clock measures the run, so a change of the system
        // time does not move it. Fractions are dropped: 1.9 s elapsed adds 1 second.
        const double elapsed =
            startElapsed ? startElapsed()
                         : std::chrono::duration<double>(std::chrono::steady_clock::now() - startReal).count();
        return AddSeconds(*startAt, static_cast<int64_t>(std::floor(elapsed)));
    }
    return std::nullopt;
}

// Days from 0001-01-01 to the date (Gregorian, proleptic): the era arithmetic of the civil calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last. 2024-03-01 gives era 5, yoe 24, doy 0 and doe 8766, and the result is
    // 738945.
    y -= m <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are shifted first to round down: year -1
    // lands in era -1 with yoe 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // From March on, each five months have 153 days, and the formula spreads them as 31, 30, 31,
    // 30, 31. For 1 May it gives (153 * 2 + 2) / 5 = 61, the days of March and April.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306; // day 0 is 0000-03-01 shifted to 0001-01-01
}

// The inverse of DaysFromCivil; both must keep the same 306-day offset and March-based year.
void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 306;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing, so the last day of a leap year stays in its year:
    // doe 1460 gives 1459 / 365 = 3, and doy is then 365.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

LocalDateTime ToLocalDateTime(std::time_t unixSeconds)
{
    std::tm local{};
    // The reentrant form fills the caller's own buffer, so threads asking for the time share no
    // result.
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

void Clock::SetStart(std::optional<LocalDateTime> start, std::function<double()> elapsedSeconds)
{
    // A pinned fake is left alone here and still wins in CurrentFake.
    std::lock_guard lock(fakeMutex);
    startAt = start;
    startElapsed = std::move(elapsedSeconds);
    startReal = std::chrono::steady_clock::now();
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

int64_t ToCalendarSeconds(const LocalDateTime& t)
{
    const int64_t days = DaysFromCivil(t.Year, t.Month, t.Day) - DaysFromCivil(1, 1, 1);
    return days * 86400 + t.Hour * 3600 + t.Minute * 60 + t.Second;
}

LocalDateTime FromCalendarSeconds(int64_t seconds)
{
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Brings the remainder into 0..86399 for times before year 1: -1 becomes day -1 with 86399 s
    // left, which is 23:59:59.
    if (rest < 0)
    {
        rest += 86400;
        days -= 1;
    }
    LocalDateTime t;
    CivilFromDays(days + DaysFromCivil(1, 1, 1), t.Year, t.Month, t.Day);
    t.Hour = static_cast<int>(rest / 3600);
    t.Minute = static_cast<int>(rest / 60 % 60);
    t.Second = static_cast<int>(rest % 60);
    return t;
}

bool IsValidDateTime(const LocalDateTime& t)
{
    // The upper limit of the day is left to the round trip: 2023-02-30 comes back as 2023-03-02
    // and so is refused.
    if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Hour < 0 || t.Hour > 23 || t.Minute < 0 || t.Minute > 59 ||
        t.Second < 0 || t.Second > 59 || t.Year < 1 || t.Year > 9999)
    {
        return false;
    }
    // The day exists when it survives a round trip through the day count.
    return FromCalendarSeconds(ToCalendarSeconds(t)) == t;
}

std::optional<LocalDateTime> ParseIsoDateTime(std::string_view text)
{
    // Reads exactly the given number of digits; a sign or a space among them fails the parse.
    auto number = [&](size_t at, size_t digits, int& out) {
        if (at + digits > text.size())
        {
            return false;
        }
        out = 0;
        for (size_t i = at; i < at + digits; ++i)
        {
            if (text[i] < '0' || text[i] > '9')
            {
                return false;
            }
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    LocalDateTime t;
    t.Second = 0;
    const bool shortForm = text.size() == 16;
    // The length is tested first, which keeps the fixed indexes after it in range. 16 characters
    // is the form without seconds, where Second stays 0.
    if ((text.size() != 19 && !shortForm) || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || (!shortForm && text[16] != ':'))
    {
        return std::nullopt;
    }
    if (!number(0, 4, t.Year) || !number(5, 2, t.Month) || !number(8, 2, t.Day) || !number(11, 2, t.Hour) ||
        !number(14, 2, t.Minute) || (!shortForm && !number(17, 2, t.Second)))
    {
        return std::nullopt;
    }
    if (!IsValidDateTime(t))
    {
        return std::nullopt;
    }
    return t;
}

} // namespace Engine
