// Time stamps of readings: whole seconds since 1970-01-01 00:00:00 of the logged clock plus ms.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The moment of a reading: whole seconds since 1970-01-01 00:00:00 of the logged clock (no time
// zone) and the milliseconds within that second.
struct TimeStamp {
    std::int64_t TimeSeconds = 0;    // s; 0 = none
    std::uint16_t Milliseconds = 0;  // 0..999
};

// Calendar parts of a time stamp.
struct CalendarDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

// Below this many seconds (1973-03-03 09:46:40) a time stamp counts as missing.
constexpr std::int64_t kMinValidTimeSeconds = 100000000;

// Years whose dates the logged clock's seconds count right (every fourth year a leap year, and
// the count held in 32 bits).
constexpr int kFirstCalendarYear = 1970;
constexpr int kLastCalendarYear = 2099;

// True for a real date and clock time: year kFirstCalendarYear..kLastCalendarYear, month 1-12,
// day within the month (Gregorian), hour 0-23, minute 0-59, second 0-60 (a leap second).
bool IsCalendarTime(int year, int month, int day, int hour, int minute, int second);

// Fills TimeSeconds/Milliseconds from the log's date and time texts; false when either fails or
// when they name no real date and time (IsCalendarTime), which leaves the stamp untouched.
bool FromStrings(TimeStamp& stamp, const std::string& date, const std::string& time);

struct DateTimeTexts {
    bool Ok = false;
    std::string Date;  // yyyy/mm/dd
    std::string Time;  // hh:mm:ss.mmm
};
DateTimeTexts ToStrings(const TimeStamp& stamp);

// Seconds since 1970 with every year divisible by 4 a leap year; 0 before 1970.
std::int64_t UnixSeconds(std::uint16_t year, std::uint8_t month, std::uint8_t day,
                         std::uint8_t hour, std::uint8_t minute, std::uint8_t second);

// "yyyy-mm-dd hh:mm:ss", or "Invalid Time" for seconds <= 0 (and past 9999-12-31 23:59:59).
std::string FormatDateTime(std::int64_t seconds);
// Year, month, day; all 0 for an invalid time.
CalendarDate SplitDate(std::int64_t seconds);
// "yyyy/mm/dd", or empty text for an invalid time.
std::string FormatDate(std::int64_t seconds);
// "hh:mm:ss.mmm", or empty text for an invalid time.
std::string FormatTimeOfDay(std::int64_t seconds, int milliseconds);
// "h:mm:ss" ("00:mm:ss" below one hour); a negative duration gets a leading "-".
std::string FormatDuration(long long seconds);

// Real-number form: seconds + milliseconds / 1000.
double TimeValue(const TimeStamp& stamp);
bool TimeLess(const TimeStamp& a, const TimeStamp& b);
bool TimeEqual(const TimeStamp& a, const TimeStamp& b);

// Linear interpolation (or extrapolation) of a value at time t between (t0, a) and (t1, b).
double InterpolateAtTime(const TimeStamp& t0, const TimeStamp& t1, const TimeStamp& t, double a,
                         double b);

}  // namespace kv
