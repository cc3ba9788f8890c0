// Logger CSV rows: header layouts, the parsing of one row from string views into the log's
// text, and the import of one log into an acquisition.
#include "import/LoggerCsv.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cmath>
#include <cstdint>

#include "common/Text.h"
#include "common/TextPieces.h"
#include "common/TimeStamp.h"
#include "import/FileText.h"
#include "import/RecordSentences.h"

namespace kv {

namespace {

constexpr double kMinReadSpaceFactor = 20.0;  // auto-line minimum spacing = 20 x median spacing
constexpr double kFilterLimitFactor = 0.49;   // imports filter only well below Nyquist
// The shortest row that can yield a record: seven one-character fields and six commas.
constexpr std::size_t kMinRowChars = 13;

// Apostrophe pieces: 0 the fields, 1 GGA, 2 the comma between, 3 RMC; later pieces not read.
using RowPieces = TextPieces<4>;
// Comma fields of piece 0; the highest index read is 18 (format 1's Track).
using RowFields = TextPieces<20>;

// Truncates toward zero and keeps the low bits of the two's complement integer, as a C cast
// of an in-range value would. Values beyond the 64-bit range or not finite give 0.
template <typename Int>
Int LowBitsOfTruncation(double value) {
    constexpr double kInt64Limit = 9.2e18;  // safely inside the signed 64-bit range
    if (!std::isfinite(value) || std::fabs(value) >= kInt64Limit) return 0;
    const auto wide = static_cast<std::int64_t>(value);
    return static_cast<Int>(static_cast<std::uint64_t>(wide));
}

// SysTime column: seconds as a signed 32-bit integer. A value outside that range has no 32-bit
// form; it is given the smallest value, so the row counts as having no time stamp.
std::int64_t SysTimeSeconds(double value) {
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

float ToFloat(std::string_view text) {
    return static_cast<float>(ToDouble(text));
}

// The total field of a row: a finite number that fits a float, or false. A reading the logger
// could not make ("nan", a blank, a stray text) is no reading at all, never 0 nT.
bool ReadFieldValue(std::string_view text, float& value) {
    double v = 0.0;
    if (!ReadFiniteNumber(text, v)) return false;
    value = static_cast<float>(v);
    return std::isfinite(value);
}

constexpr double kMaxLatitudeDeg = 90.0;
constexpr double kMaxLongitudeDeg = 180.0;

// A position on the earth: finite degrees within the latitude and longitude ranges. "nan", a
// stray text or 1e999 is no position, and would leave the maps, lines and exports unusable.
bool ReadPosition(std::string_view latText, std::string_view lonText, double& lat, double& lon) {
    return ReadFiniteNumber(latText, lat) && ReadFiniteNumber(lonText, lon) &&
           std::fabs(lat) <= kMaxLatitudeDeg && std::fabs(lon) <= kMaxLongitudeDeg;
}

// Highest comma field each layout reads (format 1 reads Track one place later).
std::size_t LastReadField(int csvFormat) {
    return csvFormat == kCsvSevenColumn ? 6 : csvFormat == kCsvWithSignal ? 18 : 17;
}

// Whether a blank comma field lies at or before `lastRead`: empty fields are dropped when the row
// is cut, so every field after the gap would be read one place early (an empty position would
// give the total field the compass value). A blank after the last field read shifts nothing.
bool GapAmongReadFields(std::string_view fields, std::size_t lastRead) {
    std::size_t index = 0;
    bool blank = true;
    for (const char c : fields) {
        if (c == ',') {
            if (blank) return true;
            if (++index > lastRead) return false;
            blank = true;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            blank = false;
        }
    }
    return false;
}

// Value of the decimal digits t[from, from + count), or -1 when one is not a digit.
int DigitsAt(std::string_view t, std::size_t from, std::size_t count) {
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (t[i] < '0' || t[i] > '9') return -1;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

struct DateParts {
    int Year = -1, Month = -1, Day = -1;  // -1: not the logger's form
};

// The logger's dates, "yyyy/mm/dd" and "mm/dd/yyyy" ('-' may stand for '/'), read as
// FromStrings reads them: a year written after the day below 2000 is taken as 2000 more.
DateParts LoggerDate(std::string_view date) {
    if (date.size() != 10) return {};
    const auto separator = [&](std::size_t i) { return date[i] == '/' || date[i] == '-'; };
    if (separator(4) && separator(7))
        return {DigitsAt(date, 0, 4), DigitsAt(date, 5, 2), DigitsAt(date, 8, 2)};
    if (!separator(2) || !separator(5)) return {};
    constexpr int kCentury = 2000;
    int year = DigitsAt(date, 6, 4);
    if (year >= 0 && year < kCentury) year += kCentury;
    return {year, DigitsAt(date, 0, 2), DigitsAt(date, 3, 2)};
}

// The logger writes its dates as LoggerDate reads them and "hh:mm:ss.mmm"; those are read here
// without the general tokenizer, giving exactly what FromStrings gives for them. Any other form
// goes through FromStrings.
bool ReadTimeStamp(CMagBase& stamp, std::string_view date, std::string_view time) {
    const bool loggerForm = time.size() == 12 && time[2] == ':' && time[5] == ':' && time[8] == '.';
    if (loggerForm) {
        const DateParts d = LoggerDate(date);
        const int year = d.Year, month = d.Month, day = d.Day;
        const int hour = DigitsAt(time, 0, 2), minute = DigitsAt(time, 3, 2);
        const int second = DigitsAt(time, 6, 2), ms = DigitsAt(time, 9, 3);
        if (year >= 0 && month >= 0 && day >= 0 && hour >= 0 && minute >= 0 && second >= 0 &&
            ms >= 0) {
            if (!IsCalendarTime(year, month, day, hour, minute, second)) return false;
            stamp.TimeSeconds =
                UnixSeconds(static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(month),
                            static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(hour),
                            static_cast<std::uint8_t>(minute), static_cast<std::uint8_t>(second));
            stamp.Milliseconds = static_cast<std::uint16_t>(ms);
            return true;
        }
    }
    return FromStrings(stamp, std::string(date), std::string(time));
}

bool ParseSevenColumnRow(CMagRecord& r, const RowFields& f) {
    float mag = 0.0f;
    if (!ReadFieldValue(f[0], mag)) return false;
    double lat = 0.0, lon = 0.0;
    if (!ReadPosition(f[2], f[3], lat, lon)) return false;
    r.Mag = mag;
    r.Milliseconds = LowBitsOfTruncation<std::uint16_t>(ToDouble(f[1]) * 1000.0);
    r.Latitude = lat;
    r.Longitude = lon;
    r.Altitude = ToFloat(f[5]);
    r.TimeSeconds = SysTimeSeconds(ToDouble(f[6]));
    r.MagValid = true;
    r.SpeedOverGround = 0.0f;
    r.HeightOverEllipsoid = 0.0f;
    r.CompassX = r.CompassY = r.CompassZ = 0.0f;
    r.GyroscopeX = r.GyroscopeY = r.GyroscopeZ = 0.0f;
    r.AccelerometerX = r.AccelerometerY = r.AccelerometerZ = 0.0f;
    r.ImuTemperature = 0;
    return true;
}

// False when the Date or Time text does not parse or names no real date and time, or when the
// total field or the position is not a number: such a row is dropped rather than given a stale
// time stamp or an invented reading.
bool ParseStandardRow(CMagRecord& r, const RowPieces& a, const RowFields& f, int csvFormat,
                      RowSentences& sentences) {
    float mag = 0.0f;
    double lat = 0.0, lon = 0.0;
    if (!ReadFieldValue(f[5], mag) || !ReadPosition(f[3], f[4], lat, lon)) return false;
    if (!ReadTimeStamp(r, f[1], f[2])) return false;
    const std::size_t k = csvFormat == kCsvWithSignal ? 1 : 0;
    r.Latitude = lat;
    r.Longitude = lon;
    r.Mag = mag;
    r.MagValid = !f[6].empty() && f[6][0] == '1';
    r.CompassX = ToFloat(f[7 + k]);
    r.CompassY = ToFloat(f[8 + k]);
    r.CompassZ = ToFloat(f[9 + k]);
    r.GyroscopeX = ToFloat(f[10 + k]);
    r.GyroscopeY = ToFloat(f[11 + k]);
    r.GyroscopeZ = ToFloat(f[12 + k]);
    r.AccelerometerX = ToFloat(f[13 + k]);
    r.AccelerometerY = ToFloat(f[14 + k]);
    r.AccelerometerZ = ToFloat(f[15 + k]);
    r.ImuTemperature = LowBitsOfTruncation<std::int8_t>(ToDouble(f[16 + k]));
    r.Track = ToFloat(f[17 + k]);
    if (a.Count() >= 4) {
        sentences.Text = {a[1], a[3]};
        const ImportSentenceValues v = ReadImportSentences(r, a[1], a[3]);
        sentences.Gga = v.Gga;
        sentences.Rmc = v.Rmc;
    } else {
        r.SpeedOverGround = 0.0f;
    }
    return true;
}

}  // namespace

int DetectCsvFormat(std::string_view header) {
    const std::vector<std::string> t = Tokenize(header, ", \t");
    if (t.size() == 7)
        return EqualsNoCase(t[0], "Mag") || EqualsNoCase(t[6], "SysTime") ? kCsvSevenColumn
                                                                          : kCsvWrong;
    if (t.size() < 10) return kCsvWrong;
    static constexpr std::string_view kNames[] = {"Counter",  "Date",      "Time",
                                                  "Latitude", "Longitude", "Mag"};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (!EqualsNoCase(t[i], kNames[i])) return kCsvWrong;
    return EqualsNoCase(t[7], "Signal") ? kCsvWithSignal : kCsvStandard;
}

bool ParseLoggerRow(CMagRecord& record, std::string_view row, int csvFormat,
                    RowSentences& sentences) {
    sentences = {};
    if (row.size() < kMinRowChars) return false;
    RowPieces a;
    a.SplitSparse(row, '\'');
    if (a.Count() == 0) return false;
    RowFields f;
    f.Split(a[0], ',');
    if (f.Count() < 7 || GapAmongReadFields(a[0], LastReadField(csvFormat))) return false;
    if (csvFormat == kCsvSevenColumn) {
        if (!ParseSevenColumnRow(record, f)) return false;
    } else if (!ParseStandardRow(record, a, f, csvFormat, sentences)) {
        return false;
    }
    return record.TimeSeconds >= kMinValidTimeSeconds;
}

double MedianSampleRateHz(const std::vector<CMagRecord>& records) {
    if (records.size() < 2) return 0.0;
    std::vector<double> intervalsMs;
    intervalsMs.reserve(records.size() - 1);
    for (std::size_t i = 1; i < records.size(); ++i) {
        const double rate = SampleRateHz(records[i - 1], records[i]);
        if (rate > 0.0) intervalsMs.push_back(1000.0 / rate);
    }
    if (intervalsMs.empty()) return 0.0;
    const std::size_t mid = intervalsMs.size() / 2;
    std::nth_element(intervalsMs.begin(), intervalsMs.begin() + mid, intervalsMs.end());
    double median = intervalsMs[mid];
    if (intervalsMs.size() % 2 == 0)
        median = (median + *std::max_element(intervalsMs.begin(), intervalsMs.begin() + mid)) / 2;
    return 1000.0 / median;
}

double SampleRateHz(const CMagBase& first, const CMagBase& second) {
    const double dtMs = static_cast<double>(second.TimeSeconds - first.TimeSeconds) * 1000.0 +
                        static_cast<double>(second.Milliseconds) -
                        static_cast<double>(first.Milliseconds);
    return dtMs > 0.0 ? 1000.0 / dtMs : 0.0;
}

std::string AcquisitionNameOf(const std::string& path) {
    return boost::filesystem::path(path).stem().string();
}

std::string LoggerDropWarning(const std::string& path, const LoggerFileInfo& info) {
    std::string text = info.Dropped.Describe(
        path,
        "without a readable total field, a position on the earth, a real date and time, or "
        "enough fields, or with an empty field among those read");
    if (info.RepeatedTimes > 0) {
        if (!text.empty()) text += "\n";
        text += path + ": dropped " + std::to_string(info.RepeatedTimes) +
                (info.RepeatedTimes == 1 ? " row" : " rows") +
                " repeating the time of an earlier row (the first row of each time is kept).";
    }
    return text;
}

std::string WrongChecksumWarning(const std::string& path, const LoggerFileInfo& info) {
    if (info.WrongChecksums == 0) return {};
    return path + ": " + std::to_string(info.WrongChecksums) +
           " sentences with a wrong checksum ignored";
}

std::string ImportLoggerCsv(CMagAcq& acq, double cutoffHz, const std::string& path,
                            const AcqLowPass& lowPass, std::vector<std::string>* warnings,
                            const ProgressFn& progress) {
    constexpr double kRead = 0.9;  // the low-pass filter takes the rest
    LoggerFileInfo info;
    const std::string error =
        ReadLoggerCsv(path, acq.Records, info, SubProgress(progress, 0.0, kRead));
    if (!error.empty()) return error;
    if (std::string dropped = LoggerDropWarning(path, info); warnings && !dropped.empty())
        warnings->push_back(std::move(dropped));
    if (std::string ignored = WrongChecksumWarning(path, info); warnings && !ignored.empty())
        warnings->push_back(std::move(ignored));
    acq.CsvFormat = info.CsvFormat;
    acq.MedianReadSpace = info.MedianReadSpace;
    acq.ImportStats = info.ImportStats;
    acq.MinReadSpace = kMinReadSpaceFactor * acq.MedianReadSpace;
    acq.Name = AcquisitionNameOf(path);
    // The typical interval, so that one misdated row cannot set the rate of the whole flight.
    acq.SampleRate = MedianSampleRateHz(acq.Records);
    if (cutoffHz > 0.0 && cutoffHz < kFilterLimitFactor * acq.SampleRate && lowPass)
        lowPass(acq, cutoffHz);
    if (!Report(progress, 1.0)) return kLoggerReadCancelled;
    return {};
}

}  // namespace kv
