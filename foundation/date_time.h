// Calendar date-times and time spans with 100-nanosecond ticks.
//
// A DateTime is a count of ticks since 0001-01-01 00:00:00 in the proleptic
// Gregorian calendar, plus a kind: universal time, local time (the machine's
// time zone) or unspecified. Equality and order compare the ticks only.
//
// Text forms (culture-invariant):
//   DateTime round trip: 2024-03-05T14:07:09.1234567 then Z (universal), the
//                        local offset such as +02:00 (local) or nothing.
//   TimeSpan constant:   [-][d.]hh:mm:ss[.fffffff]; the day part only when
//                        there are whole days, the fraction only when not 0.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace tev {

class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    constexpr TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
        : ticks_(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond +
                 milliseconds * TicksPerMillisecond) {}

    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
    static TimeSpan FromDays(double days);
    static TimeSpan FromHours(double hours);
    static TimeSpan FromMinutes(double minutes);
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMilliseconds(double milliseconds);

    constexpr std::int64_t Ticks() const { return ticks_; }
    // The parts of the span (each with the span's sign).
    constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>((ticks_ / TicksPerHour) % 24); }
    constexpr int Minutes() const { return static_cast<int>((ticks_ / TicksPerMinute) % 60); }
    constexpr int Seconds() const { return static_cast<int>((ticks_ / TicksPerSecond) % 60); }
    constexpr int Milliseconds() const { return static_cast<int>((ticks_ / TicksPerMillisecond) % 1000); }
    double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }

    constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

    // The constant form, e.g. "1.02:03:04", "-00:00:01", "00:00:00.5000000".
    std::string ToString() const;
    // Reads [ws][-]{ d | [d.]hh:mm[:ss[.fffffff]] }[ws]; throws FormatException.
    static TimeSpan Parse(std::string_view text);

private:
    std::int64_t ticks_ = 0;
};

enum class DateTimeKind { Unspecified, Utc, Local };

class DateTime {
public:
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999LL;  // 9999-12-31 23:59:59.9999999
    // Ticks of 1970-01-01 00:00:00.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000LL;

    constexpr DateTime() = default;
    // Throws ArgumentOutOfRangeException outside 0..MaxTicks.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Throws ArgumentOutOfRangeException for a date or time that does not exist.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
        : DateTime(year, month, day, hour, minute, second, 0, kind) {}

    static DateTime UtcNow();
    static DateTime Now();

    constexpr std::int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerSecond) % 60); }
    int Millisecond() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMillisecond) % 1000); }
    // The fraction of the second in ticks, 0..9999999.
    int TicksOfSecond() const { return static_cast<int>(ticks_ % TimeSpan::TicksPerSecond); }

    DateTime AddTicks(std::int64_t ticks) const { return DateTime(ticks_ + ticks, kind_); }
    DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
    DateTime SpecifyKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }
    // Universal time of a local (or unspecified, taken as local) value and back.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;
    // The offset of the machine's time zone from universal time at this local time.
    TimeSpan LocalUtcOffset() const;

    // "2024-03-05T14:07:09.1234567Z" / "...+02:00" / "..." by kind.
    std::string ToRoundTripString() const;
    // Reads yyyy-MM-dd[(T| )HH:mm[:ss[.fffffff]]][Z|(+|-)hh:mm]: Z gives a
    // universal time, an offset a local time (converted to the machine's
    // zone), nothing an unspecified one. Throws FormatException.
    static DateTime ParseRoundTrip(std::string_view text);

    bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }
    std::strong_ordering operator<=>(const DateTime& o) const { return ticks_ <=> o.ticks_; }
    TimeSpan operator-(const DateTime& o) const { return TimeSpan(ticks_ - o.ticks_); }

private:
    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace tev
