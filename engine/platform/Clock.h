#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace Engine
{

// A calendar date and wall-clock time in the device's local time zone.
struct LocalDateTime
{
    int Year = 1970; // four digits, e.g. 2024
    int Month = 1;   // 1..12
    int Day = 1;     // 1..31
    int Hour = 0;    // 0..23
    int Minute = 0;  // 0..59
    int Second = 0;  // 0..59 (60 during a leap second)

    // Chronological order within one time zone: year first, second last.
    auto operator<=>(const LocalDateTime&) const = default;
};

// The device clock as game code sees it. Tests pin it to a fake local time so that calendar logic (daily rewards)
// runs the same on every machine; the fake stands still until it is changed or cleared.
class Clock
{
public:
    // Local date and time now, or the fake one while it is set.
    static LocalDateTime Now();

    // Pins Now() and NowUnixSeconds() to the given local time; std::nullopt returns to the real clock.
    static void SetFake(std::optional<LocalDateTime> fake);

    // Starts the clock at the given local time and lets it run on by elapsedSeconds() (seconds since this call,
    // e.g. the engine's unscaled time, so a run with a fixed frame time stays deterministic). std::nullopt
    // returns to the real clock. A fake time set later wins until it is cleared.
    static void SetStart(std::optional<LocalDateTime> start, std::function<double()> elapsedSeconds = {});

    // Seconds since 1970-01-01 00:00:00 UTC, with a fraction on the real clock; a fake local time is converted
    // through the local time zone.
    static double NowUnixSeconds();
};

// Wall-clock arithmetic on the proleptic Gregorian calendar, without a time zone: a day is 86400 s of local
// time, as the calendar on the wall counts them.
int64_t ToCalendarSeconds(const LocalDateTime& time);
LocalDateTime FromCalendarSeconds(int64_t seconds);

inline LocalDateTime AddSeconds(const LocalDateTime& time, int64_t seconds)
{
    return FromCalendarSeconds(ToCalendarSeconds(time) + seconds);
}

// Seconds from `from` to `to` (negative when `to` is earlier).
inline int64_t SecondsBetween(const LocalDateTime& from, const LocalDateTime& to)
{
    return ToCalendarSeconds(to) - ToCalendarSeconds(from);
}

// A valid date and time: month 1-12, a day the month has, hours 0-23, minutes and seconds 0-59.
bool IsValidDateTime(const LocalDateTime& time);
// "2027-01-05T23:59:50" (a space may stand for the T; seconds may be left out); nothing when it is not one.
std::optional<LocalDateTime> ParseIsoDateTime(std::string_view text);

} // namespace Engine
