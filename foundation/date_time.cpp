/*
 * Turns 100-nanosecond tick counts into calendar fields and text, and back. Dates pass through a
 * day number relative to 1970-01-01, which two civil-date helpers convert in either direction;
 * kDaysTo1970 shifts it to the year 1 base that ticks count from. The machine's zone is asked
 * through the C library, by universal second in one helper and by wall-clock second in the other.
 * The parsers walk a trimmed view with a running position and report malformed text as
 * FormatException. DateTime constructors reject ticks out of range, while the zone conversions
 * clamp to it.
 */
#include "foundation/date_time.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/errors.h"

namespace tev {

namespace {

constexpr std::int64_t kDaysTo1970 = 719'162;  // 0001-01-01 to 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
    // negative years, which keeps yoe in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and February month 11; the unsigned wrap of -3 still gives the right
    // sum. For 1970-01-01 the era is 4, yoe 369, doy 306 and doe 135080, so the result is 584388 +
    // 135080 - 719468 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: it splits the day number into era, year of era and day of a year
// that starts in March.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: doe 146096 gives 145999 / 365 = 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Back to years that start in January, undoing the shift made for the first two months.
    year = static_cast<int>(y + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Rounds toward negative infinity where the built-in division rounds toward zero, so moments
// before 1970 land in the second or day that contains them: FloorDiv(-1, 86400) is -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Offset (seconds) of the machine's zone at the given universal epoch second.
long OffsetAtUtc(std::int64_t epochSeconds) {
    const std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_gmtoff;
}

// Offset (seconds) of the machine's zone at the given local wall-clock time,
// expressed as epoch seconds of that wall time read as if it were universal.
long OffsetAtLocal(std::int64_t wallSeconds) {
    std::int64_t days = FloorDiv(wallSeconds, 86400);
    std::int64_t secs = wallSeconds - days * 86400;
    int y, mo, d;
    CivilFromDays(days, y, mo, d);
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = static_cast<int>(secs / 3600);
    tm.tm_min = static_cast<int>((secs / 60) % 60);
    tm.tm_sec = static_cast<int>(secs % 60);
    // A negative value leaves it to mktime to find out whether summer time applies at this wall
    // time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return 0;
    // Wall time minus true universal time is the offset: 12:00 in a zone two hours ahead is 10:00
    // universal, so 7200.
    return static_cast<long>(wallSeconds - static_cast<std::int64_t>(t));
}

[[noreturn]] void BadDate(std::string_view text) {
    throw FormatException("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
}

[[noreturn]] void BadSpan(std::string_view text) {
    throw FormatException("String '" + std::string(text) + "' was not recognized as a valid TimeSpan.");
}

// Reads exactly `n` digits at `pos`.
bool Digits(std::string_view s, std::size_t& pos, int n, int& out) {
    // pos and out change only on success, and the length is checked before any character is read.
    if (pos + static_cast<std::size_t>(n) > s.size()) return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = s[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(n);
    out = v;
    return true;
}

// Reads 1..7 digits of a fraction of a second as ticks (more digits are cut).
bool Fraction(std::string_view s, std::size_t& pos, std::int64_t& ticks, int maxDigits) {
    // The digits are scaled to ticks, so "5" gives 5000000. maxDigits decides only what an eighth
    // digit does: up to 7 it makes the read fail, above 7 the extra digits are skipped. At least
    // one digit is required.
    const std::size_t start = pos;
    std::int64_t v = 0;
    int n = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        if (n < 7) {
            v = v * 10 + (s[pos] - '0');
            ++n;
        } else if (maxDigits <= 7) {
            return false;
        }
        ++pos;
    }
    if (pos == start) return false;
    for (; n < 7; ++n) v *= 10;
    ticks = v;
    return true;
}

// The result is a view into the caller's text, not a copy.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

// ---- TimeSpan -------------------------------------------------------------

namespace {
TimeSpan FromUnits(double value, std::int64_t ticksPerUnit) {
    if (std::isnan(value)) throw ArgumentException("TimeSpan does not accept floating point Not-a-Number values.");
    const double ticks = value * static_cast<double>(ticksPerUnit);
    // The limit sits just under the 64-bit maximum of about 9.223e18, so llround stays in range;
    // infinities are caught here too.
    if (ticks > 9.2e18 || ticks < -9.2e18) throw ArgumentOutOfRangeException("value", "TimeSpan overflowed.");
    return TimeSpan(static_cast<std::int64_t>(std::llround(ticks)));
}
}  // namespace

TimeSpan TimeSpan::FromDays(double days) { return FromUnits(days, TicksPerDay); }
TimeSpan TimeSpan::FromHours(double hours) { return FromUnits(hours, TicksPerHour); }
TimeSpan TimeSpan::FromMinutes(double minutes) { return FromUnits(minutes, TicksPerMinute); }
TimeSpan TimeSpan::FromSeconds(double seconds) { return FromUnits(seconds, TicksPerSecond); }
TimeSpan TimeSpan::FromMilliseconds(double ms) { return FromUnits(ms, TicksPerMillisecond); }

std::string TimeSpan::ToString() const {
    const bool negative = ticks_ < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose positive
    // counterpart does not fit in a signed one.
    const unsigned long long t =
        negative ? 0ULL - static_cast<unsigned long long>(ticks_) : static_cast<unsigned long long>(ticks_);
    const unsigned long long days = t / TicksPerDay;
    const unsigned long long rest = t % TicksPerDay;
    const unsigned hours = static_cast<unsigned>(rest / TicksPerHour);
    const unsigned minutes = static_cast<unsigned>((rest / TicksPerMinute) % 60);
    const unsigned seconds = static_cast<unsigned>((rest / TicksPerSecond) % 60);
    const unsigned fraction = static_cast<unsigned>(rest % TicksPerSecond);
    char buf[64];
    std::string out = negative ? "-" : "";
    if (days != 0) out += std::to_string(days) + ".";
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", hours, minutes, seconds);
    out += buf;
    if (fraction != 0) {
        std::snprintf(buf, sizeof buf, ".%07u", fraction);
        out += buf;
    }
    return out;
}

// The first number gets its meaning from what follows it: "7" is seven days, "1.02:30" is one day
// and two and a half hours, "02:30" has no day part.
TimeSpan TimeSpan::Parse(std::string_view text) {
    const std::string_view s = TrimSpaces(text);
    std::size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && s[pos] == '-') {
        negative = true;
        ++pos;
    }
    // Reads a run of 1 to maxDigits digits at pos; an empty or longer run fails. The digit cap
    // also keeps v from overflowing.
    auto number = [&](std::int64_t& out, std::size_t maxDigits) {
        const std::size_t start = pos;
        std::int64_t v = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            if (pos - start >= maxDigits) return false;
            v = v * 10 + (s[pos] - '0');
            ++pos;
        }
        out = v;
        return pos > start;
    };
    std::int64_t first = 0;
    if (!number(first, 8)) BadSpan(text);
    std::int64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
    if (pos == s.size()) {
        days = first;
    } else {
        if (s[pos] == '.') {
            days = first;
            ++pos;
            if (!number(hours, 2)) BadSpan(text);
        } else {
            hours = first;
        }
        if (pos >= s.size() || s[pos] != ':') BadSpan(text);
        ++pos;
        if (!number(minutes, 2)) BadSpan(text);
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!number(seconds, 2)) BadSpan(text);
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                if (!Fraction(s, pos, fraction, 7)) BadSpan(text);
            }
        }
        if (pos != s.size()) BadSpan(text);
    }
    // Hours stop at 23 even without a day part, so "24:00" is refused and a full day must be
    // written "1.00:00".
    if (days > 10'675'199 || hours > 23 || minutes > 59 || seconds > 59) BadSpan(text);
    const std::int64_t ticks =
        days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond + fraction;
    // The sign covers the whole total: "-1.12:00" is minus 36 hours.
    return TimeSpan(negative ? -ticks : ticks);
}

// ---- DateTime -------------------------------------------------------------

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
    if (ticks < 0 || ticks > MaxTicks)
        throw ArgumentOutOfRangeException("ticks",
                                          "Ticks must be between DateTime.MinValue.Ticks and "
                                          "DateTime.MaxValue.Ticks.");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : kind_(kind) {
    // The month is tested before DaysInMonth runs, because that function uses it as a table index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw ArgumentOutOfRangeException("", "Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw ArgumentOutOfRangeException("",
                                          "Hour, Minute, and Second parameters describe an un-representable "
                                          "DateTime.");
    if (millisecond < 0 || millisecond > 999)
        throw ArgumentOutOfRangeException("millisecond", "Valid values are between 0 and 999, inclusive.");
    // For 1970-01-01 this is 0 + 719162 days, which multiplied by TicksPerDay equals
    // UnixEpochTicks.
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970;
    ticks_ = days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
             second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::UtcNow() {
    using namespace std::chrono;
    const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // One tick is 100 nanoseconds.
    return DateTime(UnixEpochTicks + since / 100, DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

int DateTime::Year() const {
    int y, m, d;
    // ticks_ is never negative, so plain division already rounds down to the day.
    CivilFromDays(ticks_ / TimeSpan::TicksPerDay - kDaysTo1970, y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(ticks_ / TimeSpan::TicksPerDay - kDaysTo1970, y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(ticks_ / TimeSpan::TicksPerDay - kDaysTo1970, y, m, d);
    return d;
}

// Reads the ticks as local wall time whatever the kind is, so on a universal value the answer is
// for that clock reading, not for that instant.
TimeSpan DateTime::LocalUtcOffset() const {
    const std::int64_t wall = FloorDiv(ticks_ - UnixEpochTicks, TimeSpan::TicksPerSecond);
    return TimeSpan(static_cast<std::int64_t>(OffsetAtLocal(wall)) * TimeSpan::TicksPerSecond);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    std::int64_t t = ticks_ - LocalUtcOffset().Ticks();
    // Near either end of the calendar the offset could push the value out of range; clamping keeps
    // the constructor from throwing.
    if (t < 0) t = 0;
    if (t > MaxTicks) t = MaxTicks;
    return DateTime(t, DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    // An unspecified value is taken as universal here, whereas ToUniversalTime takes it as local.
    // Rounding down keeps a fraction before 1970 in its own second.
    const std::int64_t utcSeconds = FloorDiv(ticks_ - UnixEpochTicks, TimeSpan::TicksPerSecond);
    std::int64_t t = ticks_ + static_cast<std::int64_t>(OffsetAtUtc(utcSeconds)) * TimeSpan::TicksPerSecond;
    if (t < 0) t = 0;
    if (t > MaxTicks) t = MaxTicks;
    return DateTime(t, DateTimeKind::Local);
}

std::string DateTime::ToRoundTripString() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07d", Year(), Month(), Day(), Hour(), Minute(),
                  Second(), TicksOfSecond());
    std::string out = buf;
    if (kind_ == DateTimeKind::Utc) {
        out += 'Z';
    } else if (kind_ == DateTimeKind::Local) {
        const std::int64_t offsetMinutes = LocalUtcOffset().Ticks() / TimeSpan::TicksPerMinute;
        // The sign is printed on its own, since an offset of -30 minutes has 0 whole hours and
        // would otherwise lose it.
        const std::int64_t a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', static_cast<int>(a / 60),
                      static_cast<int>(a % 60));
        out += buf;
    }
    return out;
}

DateTime DateTime::ParseRoundTrip(std::string_view text) {
    const std::string_view s = TrimSpaces(text);
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    // Each separator is bounds-checked, then consumed by pos++ in the comparison; the order of the
    // terms matters.
    if (!Digits(s, pos, 4, year) || pos >= s.size() || s[pos++] != '-' || !Digits(s, pos, 2, month) ||
        pos >= s.size() || s[pos++] != '-' || !Digits(s, pos, 2, day))
        BadDate(text);
    if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) {
        ++pos;
        if (!Digits(s, pos, 2, hour) || pos >= s.size() || s[pos++] != ':' || !Digits(s, pos, 2, minute)) BadDate(text);
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!Digits(s, pos, 2, second)) BadDate(text);
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                // A limit above 7 means longer fractions are cut instead of refused: ".123456789"
                // reads as 1234567 ticks.
                if (!Fraction(s, pos, fraction, 100)) BadDate(text);
            }
        }
    }
    DateTimeKind kind = DateTimeKind::Unspecified;
    std::int64_t offsetMinutes = 0;
    if (pos < s.size() && s[pos] == 'Z') {
        ++pos;
        kind = DateTimeKind::Utc;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        const bool neg = s[pos++] == '-';
        int oh = 0, om = 0;
        if (!Digits(s, pos, 2, oh)) BadDate(text);
        // The colon and the minutes are optional, so "+02", "+0200" and "+02:00" mean the same.
        if (pos < s.size() && s[pos] == ':') ++pos;
        if (pos < s.size()) {
            if (!Digits(s, pos, 2, om)) BadDate(text);
        }
        if (oh > 14 || om > 59) BadDate(text);
        offsetMinutes = (neg ? -1 : 1) * (oh * 60 + om);
        kind = DateTimeKind::Local;
    }
    if (pos != s.size()) BadDate(text);
    DateTime value;
    // Digits checks only the shape; the constructor finds dates that do not exist, such as
    // 2023-02-29, and its range error becomes the format error callers expect.
    try {
        value = DateTime(year, month, day, hour, minute, second, 0, DateTimeKind::Unspecified);
    } catch (const ArgumentOutOfRangeException&) {
        BadDate(text);
    }
    // The fraction is below one second, so even the last second of year 9999 stays within
    // MaxTicks.
    value = value.AddTicks(fraction);
    if (kind == DateTimeKind::Utc) return value.SpecifyKind(DateTimeKind::Utc);
    if (kind == DateTimeKind::Local) {
        // 14:00+02:00 becomes 12:00 universal and is then shown in the machine's zone; the offset
        // in the text is not kept.
        const std::int64_t utc = value.Ticks() - offsetMinutes * TimeSpan::TicksPerMinute;
        if (utc < 0 || utc > MaxTicks) BadDate(text);
        return DateTime(utc, DateTimeKind::Utc).ToLocalTime();
    }
    return value;
}

}  // namespace tev
