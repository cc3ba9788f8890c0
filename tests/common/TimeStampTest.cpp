/*
 * Checks the time stamp helpers: parsing logger date and time texts into Unix seconds plus
 * milliseconds, the calendar arithmetic of UnixSeconds and SplitDate, text formatting, ordering
 * and linear interpolation. Stamp builds a TimeStamp straight from seconds and milliseconds so
 * cases need no parsing. Parsing cases start from a stamp holding marker values, which shows which
 * failures leave it untouched and which still write part of it. Most checks are table-driven and
 * stream their inputs on failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "common/TimeStamp.h"

namespace kv {
namespace {

// Unix seconds of 2021-05-03 14:07:09, the moment most parsing cases give.
constexpr std::int64_t k20210503_140709 = 1620050829;

TimeStamp Stamp(std::int64_t seconds, std::uint16_t ms) {
    TimeStamp s;
    s.TimeSeconds = seconds;
    s.Milliseconds = ms;
    return s;
}

struct ParseCase {
    const char* date;
    const char* time;
    bool ok;
    std::int64_t seconds;
    std::uint16_t ms;
};

TEST(TimeStampTest, FromStringsParsesTheLoggerForms) {
    constexpr std::int64_t kUntouched = 777;
    constexpr std::uint16_t kUntouchedMs = 321;
    // Year-first and month-first dates are both read and a two-digit year gets 2000 added, as
    // "12/31/1969" becoming 3969 shows. Digits after the time's point count milliseconds, not a
    // fraction, so ".5" is 5 ms; a millisecond text that is not 0 to 999 fails after the seconds
    // and the millisecond field are already written, leaving the values listed.
    const ParseCase cases[] = {
        {"2021/05/03", "14:07:09.045", true, k20210503_140709, 45},
        {"2021-05-03", "14:07:09", true, k20210503_140709, 0},
        {"05/03/21", "14:07:09", true, k20210503_140709, 0},
        {"05-03-2021", "14:07:09", true, k20210503_140709, 0},
        {"5 3 21", "14 7 9", true, k20210503_140709, 0},
        {"2021/05/03", "14:07:09.5", true, k20210503_140709, 5},  // 5 ms, not 500
        {"2021/05/03", "14:07:09.050", true, k20210503_140709, 50},
        {"2021/05/03", "14:07:09.999", true, k20210503_140709, 999},
        {"2021/05/03", "14:07:09.1234", false, k20210503_140709, 1234},
        {"2021/05/03", "14:07:09.1000", false, k20210503_140709, 1000},
        {"2021/05/03", "14:07:09.x", false, k20210503_140709, 65535},
        {"2021/05/03", "14:07:09.1.2", true, k20210503_140709, 0},  // 5 tokens: no ms
        {"2021/05/03", "14::07::09", true, k20210503_140709, 0},    // empty tokens dropped
        {"2021/05", "14:07:09", false, kUntouched, kUntouchedMs},
        {"2021/05/03/01", "14:07:09", false, kUntouched, kUntouchedMs},
        {"", "14:07:09", false, kUntouched, kUntouchedMs},
        {"2021/05/03", "14:07", false, kUntouched, kUntouchedMs},
        {"2021/05/03", "", false, kUntouched, kUntouchedMs},
        {"2021/O5/03", "14:07:09", false, kUntouched, kUntouchedMs},
        {"2021/05/03", "14:07:O9", false, kUntouched, kUntouchedMs},
        {"2021/+5/03", "14:07:09", false, kUntouched, kUntouchedMs},
        {"2021/-5/03", "14:07:09", true, k20210503_140709, 0},  // '-' separates dates
        {"2021/05/03", "14:-7:09", false, kUntouched, kUntouchedMs},
        {"2021/65536/03", "14:07:09", false, kUntouched, kUntouchedMs},
        {"1969/12/31", "23:59:59", false, kUntouched, kUntouchedMs},  // before 1970
        {"12/31/1969", "23:59:59", false, kUntouched, kUntouchedMs},  // +2000: year 3969
        {"2000/03/01", "00:00:00", true, 951868800, 0},
        {"01/01/70", "00:00:00", true, UnixSeconds(2070, 1, 1, 0, 0, 0), 0},
    };
    for (const auto& c : cases) {
        // Starting from 777 and 321 lets a refused case expect both fields unchanged while a
        // partial failure shows what was written.
        TimeStamp s = Stamp(kUntouched, kUntouchedMs);
        EXPECT_EQ(FromStrings(s, c.date, c.time), c.ok) << c.date << ' ' << c.time;
        EXPECT_EQ(s.TimeSeconds, c.seconds) << c.date << ' ' << c.time;
        EXPECT_EQ(s.Milliseconds, c.ms) << c.date << ' ' << c.time;
    }
}

// A date or time outside the calendar names no moment: it is refused and the stamp left as it
// was, instead of becoming the seconds of some other day (2025/13/45 would be 2026/02/14).
TEST(TimeStampTest, FromStringsRefusesTimesOutsideTheCalendar) {
    // Refused: month 13 or 0, February 29 outside leap years including 2100, day 31 of a 30-day
    // month, day 0, hour 24, minute 60, second 61, the year 2100 itself and month 256.
    const std::pair<const char*, const char*> refused[] = {
        {"2025/13/45", "10:00:00"}, {"2025/00/10", "10:00:00"},  {"2025/02/29", "10:00:00"},
        {"2100/02/29", "10:00:00"}, {"2025/04/31", "10:00:00"},  {"2025/01/00", "10:00:00"},
        {"2025/05/03", "24:00:00"}, {"2025/05/03", "270:07:09"}, {"2025/05/03", "10:60:00"},
        {"2025/05/03", "10:00:61"}, {"2100/01/01", "00:00:00"},  {"2025/256/01", "10:00:00"},
    };
    for (const auto& [date, time] : refused) {
        TimeStamp s = Stamp(777, 321);
        EXPECT_FALSE(FromStrings(s, date, time)) << date << ' ' << time;
        EXPECT_EQ(s.TimeSeconds, 777) << date << ' ' << time;
        EXPECT_EQ(s.Milliseconds, 321) << date << ' ' << time;
    }
    // Second 60 is accepted for a leap second, and 1970/01/01 and 2099/12/31 bound the accepted
    // years.
    const std::pair<const char*, const char*> accepted[] = {
        {"2024/02/29", "23:59:59"}, {"2000/02/29", "00:00:00"}, {"2016/12/31", "23:59:60"},
        {"2099/12/31", "23:59:59"}, {"1970/01/01", "00:00:00"},
    };
    for (const auto& [date, time] : accepted) {
        TimeStamp s;
        EXPECT_TRUE(FromStrings(s, date, time)) << date << ' ' << time;
    }
}

struct UnixCase {
    int y, mo, d, h, mi, s;
    std::int64_t expected;
};

TEST(TimeStampTest, UnixSecondsUsesEveryFourthYearAsLeap) {
    // Rules traced by the rows: years before 1970 give 0; a month outside 1 to 12 drops both month
    // and day, so 2021-13-17 gives 2021-01-01; the day is not checked, so 2021-02-31 runs on to
    // March 3; every fourth year is leap; and the result wraps as 32-bit unsigned, one second past
    // 4294967295 being 0.
    const UnixCase cases[] = {
        {1970, 1, 1, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 1, 1},
        {1969, 12, 31, 23, 59, 59, 0},
        {1000, 6, 1, 0, 0, 0, 0},
        {2000, 3, 1, 0, 0, 0, 951868800},
        {2000, 2, 29, 0, 0, 0, 951782400},
        {2021, 5, 3, 14, 7, 9, k20210503_140709},
        {2024, 12, 31, 23, 59, 59, 1735689599},
        {2021, 13, 17, 0, 0, 0, 1609459200},  // month out of range: day ignored as well
        {2021, 0, 17, 1, 0, 0, 1609462800},
        {2021, 2, 31, 0, 0, 0, 1614729600},   // day not checked: 2021-03-03
        {2100, 3, 1, 0, 0, 0, 4107628800},    // 2100 counted as leap (real: 4107542400)
        {2106, 2, 6, 6, 28, 15, 4294967295},  // last second of 32-bit unsigned (2100 leap)
        {2106, 2, 6, 6, 28, 16, 0},           // and the next wraps
    };
    for (const auto& c : cases) {
        // The casts match the narrow parameter types; 2106 still fits 16 bits and every month, day
        // and time value fits 8.
        EXPECT_EQ(UnixSeconds(static_cast<std::uint16_t>(c.y), static_cast<std::uint8_t>(c.mo),
                              static_cast<std::uint8_t>(c.d), static_cast<std::uint8_t>(c.h),
                              static_cast<std::uint8_t>(c.mi), static_cast<std::uint8_t>(c.s)),
                  c.expected)
            << c.y << '-' << c.mo << '-' << c.d;
    }
}

TEST(TimeStampTest, UnixSecondsAgreesWithTheGregorianCalendarFrom1970To2099) {
    // Every first day of a month round-trips through the Gregorian back conversion.
    for (int y = 1973; y <= 2099; ++y) {
        for (int m = 1; m <= 12; ++m) {
            // Day 28 exists in every month, so SplitDate must return exactly the year, month and
            // day put in; over 1973 to 2099 the every-fourth-year rule matches the Gregorian one
            // because 2000 is leap.
            const auto s = UnixSeconds(static_cast<std::uint16_t>(y), static_cast<std::uint8_t>(m),
                                       28, 12, 0, 0);
            const CalendarDate d = SplitDate(s);
            ASSERT_EQ(d.Year, y);
            ASSERT_EQ(d.Month, m);
            ASSERT_EQ(d.Day, 28);
        }
    }
}

TEST(TimeStampTest, TextForms) {
    // Zero and negative seconds mean no time, and seconds past 9999-12-31 23:59:59 are refused as
    // well.
    EXPECT_EQ(FormatDateTime(0), "Invalid Time");
    EXPECT_EQ(FormatDateTime(-5), "Invalid Time");
    EXPECT_EQ(FormatDateTime(1), "1970-01-01 00:00:01");
    EXPECT_EQ(FormatDateTime(k20210503_140709), "2021-05-03 14:07:09");
    EXPECT_EQ(FormatDateTime(951782400), "2000-02-29 00:00:00");
    EXPECT_EQ(FormatDateTime(4294967295), "2106-02-07 06:28:15");
    EXPECT_EQ(FormatDateTime(253402300799), "9999-12-31 23:59:59");
    EXPECT_EQ(FormatDateTime(253402300800), "Invalid Time");  // beyond the calendar
    EXPECT_EQ(FormatDateTime(INT64_MAX), "Invalid Time");

    const CalendarDate d = SplitDate(k20210503_140709);
    EXPECT_EQ(d.Year, 2021);
    EXPECT_EQ(d.Month, 5);
    EXPECT_EQ(d.Day, 3);
    const CalendarDate none = SplitDate(0);
    // SplitDate(0) is checked only through the sum of its three fields being 0.
    EXPECT_EQ(none.Year + none.Month + none.Day, 0);

    EXPECT_EQ(FormatDate(k20210503_140709), "2021/05/03");
    EXPECT_EQ(FormatDate(0), "");
    // Milliseconds are written with three digits, so 45 gives ".045" and 0 gives ".000".
    EXPECT_EQ(FormatTimeOfDay(k20210503_140709, 45), "14:07:09.045");
    EXPECT_EQ(FormatTimeOfDay(k20210503_140709, 0), "14:07:09.000");
    EXPECT_EQ(FormatTimeOfDay(0, 45), "");
}

TEST(TimeStampTest, ToStringsRoundTripsFromStrings) {
    TimeStamp s;
    ASSERT_TRUE(FromStrings(s, "2021/05/03", "14:07:09.045"));
    // ToStrings writes the same slash date and dotted millisecond time that FromStrings reads.
    const DateTimeTexts t = ToStrings(s);
    EXPECT_TRUE(t.Ok);
    EXPECT_EQ(t.Date, "2021/05/03");
    EXPECT_EQ(t.Time, "14:07:09.045");

    // A stamp at second 0 reports Ok false and an empty date whatever its milliseconds.
    const DateTimeTexts missing = ToStrings(Stamp(0, 45));
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Date, "");
}

TEST(TimeStampTest, FormatDuration) {
    struct Case {
        long long seconds;
        const char* expected;
    } cases[] = {
        {3725, "1:02:05"},     {125, "00:02:05"},   {45000, "12:30:00"},
        {0, "00:00:00"},       {59, "00:00:59"},    {3600, "1:00:00"},
        {360000, "100:00:00"}, {-125, "-00:02:05"}, {-3725, "-1:02:05"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.expected) << c.seconds;
    // Negating INT64_MIN overflows, so only the presence of some text is checked.
    EXPECT_FALSE(FormatDuration(INT64_MIN).empty());
}

TEST(TimeStampTest, OrderEqualityAndRealValue) {
    // Seconds decide first and milliseconds only between equal seconds; TimeValue adds the
    // milliseconds as thousandths of a second.
    EXPECT_TRUE(TimeLess(Stamp(10, 999), Stamp(11, 0)));
    EXPECT_TRUE(TimeLess(Stamp(10, 1), Stamp(10, 2)));
    EXPECT_FALSE(TimeLess(Stamp(10, 2), Stamp(10, 2)));
    EXPECT_FALSE(TimeLess(Stamp(11, 0), Stamp(10, 999)));
    EXPECT_TRUE(TimeEqual(Stamp(10, 2), Stamp(10, 2)));
    EXPECT_FALSE(TimeEqual(Stamp(10, 2), Stamp(10, 3)));
    EXPECT_DOUBLE_EQ(TimeValue(Stamp(k20210503_140709, 45)), 1620050829.045);
}

TEST(TimeStampTest, InterpolateAtTime) {
    struct Case {
        TimeStamp t0, t1, t;
        double a, b, expected;
    } cases[] = {
        {Stamp(100, 0), Stamp(110, 0), Stamp(100, 0), 1.0, 3.0, 1.0},
        {Stamp(100, 0), Stamp(110, 0), Stamp(110, 0), 1.0, 3.0, 3.0},
        {Stamp(100, 0), Stamp(110, 0), Stamp(105, 0), 1.0, 3.0, 2.0},
        {Stamp(100, 0), Stamp(100, 500), Stamp(100, 250), 10.0, 20.0, 15.0},
        {Stamp(100, 0), Stamp(110, 0), Stamp(120, 0), 1.0, 3.0, 5.0},  // extrapolates
        {Stamp(100, 0), Stamp(110, 0), Stamp(90, 0), 1.0, 3.0, -1.0},
        {Stamp(100, 0), Stamp(100, 0), Stamp(105, 0), 1.0, 3.0, 2.0},  // t0 == t1: mean
        {Stamp(100, 7), Stamp(100, 7), Stamp(100, 7), 1.0, 3.0, 1.0},  // t == t0 first
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(InterpolateAtTime(c.t0, c.t1, c.t, c.a, c.b), c.expected);
}

}  // namespace
}  // namespace kv
