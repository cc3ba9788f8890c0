// Time stamps of the logged clock (no time zone): parsing the logger's date and time texts, the
// count of seconds since 1970-01-01 00:00:00, and their text forms.
//
// Dates become seconds with the simple leap-year rule (every fourth year; right from 1901 to
// 2099); seconds become dates with the full Gregorian calendar of Boost date_time.
#include "common/TimeStamp.h"

#include <array>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <limits>

#include "common/Text.h"

namespace kv {

namespace {

constexpr std::array<std::uint32_t, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                            181, 212, 243, 273, 304, 334};
constexpr std::array<std::uint32_t, 12> kDaysBeforeMonthLeap = {0,   31,  60,  91,  121, 152,
                                                                182, 213, 244, 274, 305, 335};
// Days from 0000-01-01 (counted with the simple rule) to 1970-01-01, offset for the formula.
constexpr std::uint32_t kDayOffset1970 = 719050;
constexpr std::uint16_t kNoMilliseconds = 65535;  // a fourth time token that does not read
// 9999-12-31 23:59:59, the last second the Gregorian dates of Boost can write.
constexpr std::int64_t kLastWritableSecond = 253402300799;
const char* const kInvalidTime = "Invalid Time";

// A date or time token: decimal digits only, and the value fits 16 bits.
bool ReadUnsigned16(const std::string& token, std::uint16_t& value) {
    if (token.empty()) return false;
    std::uint32_t v = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
        if (v > 65535) return false;  // leading zeros keep v small, so "0008" still reads
    }
    value = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace

bool IsCalendarTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < kFirstCalendarYear || year > kLastCalendarYear || month < 1 || month > 12)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int days = kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
    return day >= 1 && day <= days && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 60;
}

std::int64_t UnixSeconds(std::uint16_t year, std::uint8_t month, std::uint8_t day,
                         std::uint8_t hour, std::uint8_t minute, std::uint8_t second) {
    if (year < 1970) return 0;
    // Unsigned 32-bit arithmetic throughout, as the logged clock's seconds always fit in it.
    const std::uint32_t y = year;
    std::uint32_t days = 365u * y - kDayOffset1970 + (y - 1969u) / 4u;
    if (month >= 1 && month <= 12) {
        const auto& table = (y % 4u == 0) ? kDaysBeforeMonthLeap : kDaysBeforeMonth;
        days += table[month - 1] + day - 1u;
    }
    const std::uint32_t seconds = ((days * 24u + hour) * 60u + minute) * 60u + second;
    return static_cast<std::int64_t>(seconds);
}

bool FromStrings(TimeStamp& stamp, const std::string& date, const std::string& time) {
    const std::vector<std::string> dateTokens = Tokenize(date, "/- ");
    if (dateTokens.size() != 3) return false;
    std::array<std::uint16_t, 3> d{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!ReadUnsigned16(dateTokens[i], d[i])) return false;
    }
    std::uint16_t year, month, day;
    if (dateTokens[0].size() == 4) {
        year = d[0], month = d[1], day = d[2];
    } else {
        month = d[0], day = d[1], year = d[2];
        if (year < 2000) year = static_cast<std::uint16_t>(year + 2000);
    }

    const std::vector<std::string> timeTokens = Tokenize(time, ":. ");
    if (timeTokens.size() < 3) return false;
    std::array<std::uint16_t, 3> t{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!ReadUnsigned16(timeTokens[i], t[i])) return false;
    }
    // A date outside the calendar would still give a count of seconds, of some other day.
    if (!IsCalendarTime(year, month, day, t[0], t[1], t[2])) return false;
    stamp.TimeSeconds =
        UnixSeconds(year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                    static_cast<std::uint8_t>(t[0]), static_cast<std::uint8_t>(t[1]),
                    static_cast<std::uint8_t>(t[2]));

    if (timeTokens.size() != 4) {
        stamp.Milliseconds = 0;
        return true;
    }
    // The fraction is taken as a count of milliseconds as written: ".5" is 5 ms.
    std::uint16_t ms = 0;
    if (!ReadUnsigned16(timeTokens[3], ms)) {
        stamp.Milliseconds = kNoMilliseconds;
        return false;
    }
    stamp.Milliseconds = ms;
    return ms < 1000;
}

std::string FormatDateTime(std::int64_t seconds) {
    if (seconds <= 0 || seconds > kLastWritableSecond) return kInvalidTime;
    using namespace boost::posix_time;
    const ptime epoch(boost::gregorian::date(1970, 1, 1));
    // Whole days and the seconds within the day keep every count inside Boost's ranges.
    const ptime stamp = epoch + boost::gregorian::days(static_cast<long>(seconds / 86400)) +
                        boost::posix_time::seconds(static_cast<long>(seconds % 86400));
    std::string text = to_iso_extended_string(stamp);
    if (text.size() > 10) text[10] = ' ';
    return text;
}

CalendarDate SplitDate(std::int64_t seconds) {
    const std::string text = FormatDateTime(seconds);
    if (EqualsNoCase(text, kInvalidTime)) return {};
    const std::string_view v(text);
    return CalendarDate{ToInt(v.substr(0, 4)), ToInt(v.substr(5, 2)), ToInt(v.substr(8, 2))};
}

std::string FormatDate(std::int64_t seconds) {
    const CalendarDate d = SplitDate(seconds);
    if (d.Year == 0 && d.Month == 0 && d.Day == 0) return {};
    return FormatInt(d.Year, 4) + "/" + FormatInt(d.Month, 2) + "/" + FormatInt(d.Day, 2);
}

std::string FormatTimeOfDay(std::int64_t seconds, int milliseconds) {
    const std::string text = FormatDateTime(seconds);
    // A missing time has no clock part: give no text rather than a fragment of "Invalid Time".
    if (text == kInvalidTime) return {};
    return text.substr(11, 8) + "." + FormatInt(milliseconds, 3);
}

DateTimeTexts ToStrings(const TimeStamp& stamp) {
    DateTimeTexts out;
    out.Date = FormatDate(stamp.TimeSeconds);
    out.Time = FormatTimeOfDay(stamp.TimeSeconds, stamp.Milliseconds);
    out.Ok = !out.Date.empty() && !out.Time.empty();
    return out;
}

std::string FormatDuration(long long seconds) {
    if (seconds < 0) {
        // Durations are differences of ordered stamps; a negative one is shown with its sign.
        const long long magnitude = seconds == std::numeric_limits<long long>::min()
                                        ? std::numeric_limits<long long>::max()
                                        : -seconds;
        std::string text = FormatDuration(magnitude);
        text.insert(text.begin(), '-');
        return text;
    }
    const long long hours = seconds / 3600;
    const long long rest = seconds % 3600;
    std::string text = hours != 0 ? FormatInt(hours, 0) + ":" : std::string("00:");
    return text + FormatInt(rest / 60, 2) + ":" + FormatInt(rest % 60, 2);
}

double TimeValue(const TimeStamp& stamp) {
    return static_cast<double>(stamp.TimeSeconds) + stamp.Milliseconds / 1000.0;
}

bool TimeLess(const TimeStamp& a, const TimeStamp& b) {
    if (a.TimeSeconds != b.TimeSeconds) return a.TimeSeconds < b.TimeSeconds;
    return a.Milliseconds < b.Milliseconds;
}

bool TimeEqual(const TimeStamp& a, const TimeStamp& b) {
    return a.TimeSeconds == b.TimeSeconds && a.Milliseconds == b.Milliseconds;
}

double InterpolateAtTime(const TimeStamp& t0, const TimeStamp& t1, const TimeStamp& t, double a,
                         double b) {
    if (TimeEqual(t, t0)) return a;
    if (TimeEqual(t, t1)) return b;
    if (TimeEqual(t0, t1)) return (a + b) * 0.5;
    const double T0 = TimeValue(t0), T1 = TimeValue(t1), T = TimeValue(t);
    return a + (T - T0) * (b - a) / (T1 - T0);
}

}  // namespace kv
