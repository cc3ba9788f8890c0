// Calendar arithmetic: days from and to the civil date after H. Hinnant, "chrono-Compatible
// Low-Level Date Algorithms" (proleptic Gregorian calendar).
#include "simulator/SimWriters.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kv {

namespace {

// Every header and data row of the logger and base-station files ends with this CR LF pair.
constexpr const char* kEol = "\r\n";

// Writes the magnitude with std::to_chars so the output does not depend on the locale, pads it
// with zeros to `width` digits, and only then adds the sign: Int(7, 2) gives "07" and Int(-5, 3)
// gives "-005".
std::string Int(long long value, int width = 0) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value < 0 ? -value : value);
    std::string digits(buf, end);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    if (value < 0) digits.insert(digits.begin(), '-');
    return digits;
}

// ddmm.mmmmmmm / dddmm.mmmmmmm with hemisphere letter, as a GNSS receiver writes them.
std::string NmeaAngle(double degrees, int degreeDigits, char positive, char negative) {
    const double a = std::fabs(degrees);
    int whole = static_cast<int>(a);
    // Worked case: 52.5 degrees gives whole 52 and minutes 30, so a latitude is written
    // "5230.0000000,N".
    double minutes = (a - whole) * 60.0;
    std::string m = Fixed(minutes, 7);
    // A fraction this close to a whole degree prints as "60.0000000", which is not a valid minute.
    // 12.99999999999 degrees therefore becomes 13 degrees and "00.0000000" minutes rather than
    // "1260.0000000".
    if (minutes >= 59.99999995) {  // rounds up to 60: carry into the degrees
        ++whole;
        m = Fixed(0.0, 7);
    }
    // Keeps two digits before the point: "0.0000000" has 9 characters and gets one leading zero.
    if (m.size() < 10) m.insert(0, 10 - m.size(), '0');  // mm.mmmmmmm
    // The numbers come from the absolute value, so the sign appears only in the hemisphere letter.
    return Int(whole, degreeDigits) + m + "," + (degrees < 0 ? negative : positive);
}

std::string NmeaTime(const SimDateTime& t) {
    // The time is hhmmss.ss: the milliseconds are cut to hundredths, so 123 ms is written ".12".
    return Int(t.Hour, 2) + Int(t.Minute, 2) + Int(t.Second, 2) + "." + Int(t.Millisecond / 10, 2);
}

// The time is hh:mm:ss, and ".mmm" is added only when withMs is set; the base-station rows call
// this without milliseconds.
std::string ClockText(const SimDateTime& t, bool withMs) {
    std::string s = Int(t.Hour, 2) + ":" + Int(t.Minute, 2) + ":" + Int(t.Second, 2);
    if (withMs) {
        s += '.';
        s += Int(t.Millisecond, 3);
    }
    return s;
}

// Counts days since 1970-01-01. January and February are moved to the end of the previous year,
// which puts the leap day last, so the day of the year counted from 1 March needs no leap test.
// Worked check for 1970-01-01: it becomes year 1969, era 4, yoe 369, doy 306 and doe 135080, and 4
// × 146097 + 135080 − 719468 = 0.
std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    // Floor division by 400 for negative years keeps yoe in 0..399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Maps March..February to 0..11; (153·m + 2)/5 then gives the day of the year at which each
    // month starts.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string Fixed(double value, int decimals) {
    char buf[64];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // If the text does not fit the 64-character buffer, for example a huge value, the result is
    // "0".
    if (ec != std::errc()) return "0";
    std::string s(buf, end);
    // "-0.000" reads back as 0 but looks odd in a log.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

// Builds a GGA sentence with fix quality 1. The checksum covers only the body between '$' and '*'.
// The trailing ",M,," leaves the two differential-correction fields empty.
std::string GgaSentenceOf(const SimLogRow& row) {
    const SimDateTime t = SplitTimeMs(row.TimeMs);
    const std::string body = "GNGGA," + NmeaTime(t) + "," + NmeaAngle(row.Latitude, 2, 'N', 'S') +
                             "," + NmeaAngle(row.Longitude, 3, 'E', 'W') + ",1," +
                             Int(row.Satellites, 2) + "," + Fixed(row.Hdop, 2) + "," +
                             Fixed(row.AltitudeMsl, 3) + ",M," + Fixed(row.GeoidSeparation, 3) +
                             ",M,,";
    std::string s = "$";
    s += body + "*" + NmeaChecksum(body);
    return s;
}

std::string RmcSentenceOf(const SimLogRow& row) {
    const SimDateTime t = SplitTimeMs(row.TimeMs);
    // The RMC date is ddmmyy, with the year taken modulo 100, so 2024 is written "24".
    const std::string date = Int(t.Day, 2) + Int(t.Month, 2) + Int(t.Year % 100, 2);
    // Writes status A, the speed in knots and the course, leaves both magnetic-variation fields
    // empty and sets the mode to D.
    const std::string body = "GNRMC," + NmeaTime(t) + ",A," + NmeaAngle(row.Latitude, 2, 'N', 'S') +
                             "," + NmeaAngle(row.Longitude, 3, 'E', 'W') + "," +
                             Fixed(row.SpeedKnots, 3) + "," + Fixed(row.Course, 2) + "," + date +
                             ",,,D";
    std::string s = "$";
    s += body + "*" + NmeaChecksum(body);
    return s;
}

// Layout 2 has seven columns, and layout 1 inserts Signal after MagValid. LoggerRow must write its
// fields in exactly this column order.
std::string LoggerHeader(int csvFormat) {
    if (csvFormat == 2)
        return std::string("Mag,Fraction,Latitude,Longitude,Satellites,Altitude,SysTime") + kEol;
    std::string h = "Counter,Date,Time,Latitude,Longitude,Mag,MagValid,";
    if (csvFormat == 1) h += "Signal,";
    h += "CompassX,CompassY,CompassZ,GyroscopeX,GyroscopeY,GyroscopeZ,"
         "AccelerometerX,AccelerometerY,AccelerometerZ,ImuTemperature,Track,LocationSource,Hdop,"
         "FixQuality,SatellitesUsed,Altitude,HeightOverEllipsoid,SpeedOverGround,"
         "MagneticVariation,VariationDirection,ModeIndicator,GgaSentence,RmcSentence,EventCode,"
         "EventInfo,EventDataLength,EventData";
    return h + kEol;
}

std::string LoggerRow(const SimLogRow& row, int csvFormat) {
    const SimDateTime t = SplitTimeMs(row.TimeMs);
    if (csvFormat == 2) {
        // In layout 2, Fraction is the millisecond part in seconds (250 ms is written "0.250") and
        // SysTime is the whole seconds since 1970; together they give the time of the reading.
        return Fixed(row.Mag, 3) + "," + Fixed(t.Millisecond / 1000.0, 3) + "," +
               Fixed(row.Latitude, 8) + "," + Fixed(row.Longitude, 8) + "," + Int(row.Satellites) +
               "," + Fixed(row.AltitudeMsl, 3) + "," + Int(row.TimeMs / 1000) + kEol;
    }
    // The first layout writes year/month/day, the second month/day/year as some firmware does.
    const std::string date = csvFormat == 1
                                 ? Int(t.Month, 2) + "/" + Int(t.Day, 2) + "/" + Int(t.Year, 4)
                                 : Int(t.Year, 4) + "/" + Int(t.Month, 2) + "/" + Int(t.Day, 2);
    std::string s = Int(row.Counter) + "," + date + "," + ClockText(t, true) + "," +
                    Fixed(row.Latitude, 8) + "," + Fixed(row.Longitude, 8) + "," +
                    Fixed(row.Mag, 3) + "," + (row.MagValid ? "1" : "0") + ",";
    if (csvFormat == 1) s += Int(row.Signal) + ",";
    for (double c : row.Compass) s += Fixed(c, 2) + ",";  // 1 nT: enough for compensation
    for (double g : row.Gyro) s += Fixed(g, 3) + ",";
    for (double a : row.Accel) s += Fixed(a, 5) + ",";
    s += Fixed(row.ImuTemperature, 1) + "," + Fixed(row.Course, 1) + ",";
    if (!row.HasFix) return s + "I,,,,,,,,,,,,,,," + kEol;
    // The sentences are wrapped in single quotes because they contain commas. MagneticVariation is
    // 0.000, VariationDirection is empty and ModeIndicator is D. Four empty event columns close
    // the row.
    s += "G," + Fixed(row.Hdop, 2) + ",1," + Int(row.Satellites) + "," + Fixed(row.AltitudeMsl, 3) +
         "," + Fixed(row.GeoidSeparation, 3) + "," + Fixed(row.SpeedKnots, 3) + ",0.000,,D,'" +
         GgaSentenceOf(row) + "','" + RmcSentenceOf(row) + "',,,," + kEol;
    return s;
}

SimDateTime SplitTimeMs(std::int64_t timeMs) {
    // Uses floor division so that negative times still give milliseconds in 0..999: -1 ms gives
    // secs -1 and Millisecond 999, which is 1969-12-31 23:59:59.999.
    std::int64_t secs = timeMs >= 0 ? timeMs / 1000 : (timeMs - 999) / 1000;
    SimDateTime t;
    t.Millisecond = static_cast<int>(timeMs - secs * 1000);
    // Floors the days the same way, which keeps the second of the day in 0..86399.
    std::int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    const std::int64_t sod = secs - days * 86400;
    t.Hour = static_cast<int>(sod / 3600);
    t.Minute = static_cast<int>(sod / 60 % 60);
    t.Second = static_cast<int>(sod % 60);
    // Reverses DaysFromCivil. The day count is shifted to start at 0000-03-01 and split into
    // 400-year eras of 146097 days; the year within the era corrects for the 4-, 100- and 400-year
    // leap days; months count from March, and January and February are moved back into the next
    // year. Worked case: 86400000 ms gives days 1, which is 1970-01-02 00:00:00.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    t.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.Year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (t.Month <= 2));
    return t;
}

std::int64_t DaySeconds(int year, int month, int day) {
    return DaysFromCivil(year, month, day) * 86400;
}

std::string T314Header() {
    return std::string("T314 Proton Precession Base Station Magnetometer") + kEol +
           "Serial 31407  Firmware 2.31" + kEol + "Cycle 1 s  Tuning 48000 nT" + kEol +
           "Field Signal Time Date" + kEol;
}

std::string T314Row(std::int64_t timeSeconds, double fieldNt) {
    const SimDateTime t = SplitTimeMs(timeSeconds * 1000);
    const std::string date = Int(t.Month, 2) + "/" + Int(t.Day, 2) + "/" + Int(t.Year % 100, 2);
    // A T314 row is "$ ", the field with 2 decimals, a fixed signal of 099, hh:mm:ss and a
    // mm/dd/yy date.
    std::string s = "$ ";
    s += Fixed(fieldNt, 2) + " 099 " + ClockText(t, false) + " " + date + kEol;
    return s;
}

std::string T209Header() {
    return std::string("LINE STATION DATE TIME MAGFIELD SIGNAL") + kEol;
}

std::string T209Row(std::int64_t timeSeconds, double fieldNt, int station) {
    const SimDateTime t = SplitTimeMs(timeSeconds * 1000);
    const std::string date = Int(t.Year, 4) + "/" + Int(t.Month, 2) + "/" + Int(t.Day, 2);
    std::string s = "0 ";
    s += Int(station) + " " + date + " " + ClockText(t, false) + " " + Fixed(fieldNt, 2) + " 87" +
         kEol;
    return s;
}

std::string BexoraHeader() {
    return std::string("Date,Time,MainSensor,BackupSensor,Temperature") + kEol;
}

std::string BexoraRow(std::int64_t timeSeconds, double mainNt, double backupNt,
                      double temperatureC) {
    const SimDateTime t = SplitTimeMs(timeSeconds * 1000);
    const std::string date = Int(t.Year, 4) + "-" + Int(t.Month, 2) + "-" + Int(t.Day, 2);
    // The time comes from whole seconds, so its millisecond part is always ".000".
    return date + "," + ClockText(t, true) + "," + Fixed(mainNt, 3) + "," + Fixed(backupNt, 3) +
           "," + Fixed(temperatureC, 1) + kEol;
}

}  // namespace kv
