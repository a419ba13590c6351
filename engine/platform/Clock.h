#pragma once

#include <compare>
#include <optional>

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

    // Seconds since 1970-01-01 00:00:00 UTC, with a fraction on the real clock; a fake local time is converted
    // through the local time zone.
    static double NowUnixSeconds();
};

} // namespace Engine
