// Logger CSV reading: header layouts, row parsing and the reading of a whole log.
// Rows are parsed from string views into the file text, so the only allocations per row are
// the two NMEA sentence texts each record keeps.
#include "import/LoggerCsv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <boost/filesystem.hpp>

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
constexpr std::ptrdiff_t kMinRowCommas = 6;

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
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

float ToFloat(std::string_view text) { return static_cast<float>(ToDouble(text)); }

// The total field of a row: a finite number that fits a float, or false. A reading the logger
// could not make ("nan", a blank, a stray text) is no reading at all, never 0 nT.
bool ReadFieldValue(std::string_view text, float& value) {
    double v = 0.0;
    if (!ReadFiniteNumber(text, v)) return false;
    value = static_cast<float>(v);
    return std::isfinite(value);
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

// The logger writes "yyyy/mm/dd" (or with '-') and "hh:mm:ss.mmm"; those are read here without
// the general tokenizer, giving exactly what FromStrings gives for them. Any other form goes
// through FromStrings.
bool ReadTimeStamp(CMagBase& stamp, std::string_view date, std::string_view time) {
    const bool loggerForm = date.size() == 10 && time.size() == 12 &&
                            (date[4] == '/' || date[4] == '-') &&
                            (date[7] == '/' || date[7] == '-') && time[2] == ':' &&
                            time[5] == ':' && time[8] == '.';
    if (loggerForm) {
        const int year = DigitsAt(date, 0, 4), month = DigitsAt(date, 5, 2), day = DigitsAt(date, 8, 2);
        const int hour = DigitsAt(time, 0, 2), minute = DigitsAt(time, 3, 2);
        const int second = DigitsAt(time, 6, 2), ms = DigitsAt(time, 9, 3);
        if (year >= 0 && month >= 0 && day >= 0 && hour >= 0 && minute >= 0 && second >= 0 &&
            ms >= 0) {
            if (!IsCalendarTime(year, month, day, hour, minute, second)) return false;
            stamp.TimeSeconds = UnixSeconds(
                static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(month),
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
    r.Mag = mag;
    r.Milliseconds = LowBitsOfTruncation<std::uint16_t>(ToDouble(f[1]) * 1000.0);
    r.Latitude = ToDouble(f[2]);
    r.Longitude = ToDouble(f[3]);
    r.Altitude = ToFloat(f[5]);
    r.TimeSeconds = SysTimeSeconds(ToDouble(f[6]));
    r.MagValid = true;
    r.GgaSentence.clear();
    r.RmcSentence.clear();
    r.SpeedOverGround = 0.0f;
    r.HeightOverEllipsoid = 0.0f;
    r.CompassX = r.CompassY = r.CompassZ = 0.0f;
    r.GyroscopeX = r.GyroscopeY = r.GyroscopeZ = 0.0f;
    r.AccelerometerX = r.AccelerometerY = r.AccelerometerZ = 0.0f;
    r.ImuTemperature = 0;
    return true;
}

// False when the Date or Time text does not parse or names no real date and time, or when the
// total field is not a number: such a row is dropped rather than given a stale time stamp or an
// invented reading.
bool ParseStandardRow(CMagRecord& r, const RowPieces& a, const RowFields& f, int csvFormat) {
    float mag = 0.0f;
    if (!ReadFieldValue(f[5], mag)) return false;
    if (!ReadTimeStamp(r, f[1], f[2])) return false;
    const std::size_t k = csvFormat == kCsvWithSignal ? 1 : 0;
    r.Latitude = ToDouble(f[3]);
    r.Longitude = ToDouble(f[4]);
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
        r.GgaSentence.assign(a[1]);
        r.RmcSentence.assign(a[3]);
        ReadImportSentences(r, a[1], a[3]);
    } else {
        r.GgaSentence.clear();
        r.RmcSentence.clear();
        r.SpeedOverGround = 0.0f;
    }
    return true;
}

bool TimeStampLess(const CMagRecord& a, const CMagRecord& b) {
    if (a.TimeSeconds != b.TimeSeconds) return a.TimeSeconds < b.TimeSeconds;
    return a.Milliseconds < b.Milliseconds;
}

}  // namespace

int DetectCsvFormat(std::string_view header) {
    const std::vector<std::string> t = Tokenize(header, ", \t");
    if (t.size() == 7)
        return EqualsNoCase(t[0], "Mag") || EqualsNoCase(t[6], "SysTime") ? kCsvSevenColumn
                                                                           : kCsvWrong;
    if (t.size() < 10) return kCsvWrong;
    static constexpr std::string_view kNames[] = {"Counter", "Date",      "Time",
                                                  "Latitude", "Longitude", "Mag"};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (!EqualsNoCase(t[i], kNames[i])) return kCsvWrong;
    return EqualsNoCase(t[7], "Signal") ? kCsvWithSignal : kCsvStandard;
}

bool ParseLoggerRow(CMagRecord& record, std::string_view row, int csvFormat) {
    RowPieces a;
    a.Split(row, '\'');
    if (a.Count() == 0) return false;
    RowFields f;
    f.Split(a[0], ',');
    if (f.Count() < 7) return false;
    if (csvFormat == kCsvSevenColumn) {
        if (!ParseSevenColumnRow(record, f)) return false;
    } else if (!ParseStandardRow(record, a, f, csvFormat)) {
        return false;
    }
    return record.TimeSeconds >= kMinValidTimeSeconds;
}

std::string ReadLoggerText(std::string_view bytes, const std::string& path,
                           std::vector<CMagRecord>& records, LoggerFileInfo& info) {
    records.clear();
    info = LoggerFileInfo{};
    std::string converted;
    const std::string_view text = TextOfBytes(bytes, converted);
    int format = kCsvWrong;
    bool headerSeen = false;
    std::size_t candidateRows = 0;
    ForEachLine(text, [&](std::string_view line) {
        if (!headerSeen) {
            headerSeen = true;
            format = DetectCsvFormat(line);
        } else if (line.size() >= kMinRowChars &&
                   std::count(line.begin(), line.end(), ',') >= kMinRowCommas) {
            ++candidateRows;
        }
    });
    if (format == kCsvWrong) return "Wrong CSV Format";
    info.CsvFormat = format;

    // Reserved once for every line that could hold a record, so the array never reallocates;
    // lines without seven fields do not count, so text that holds no rows reserves nothing.
    records.reserve(candidateRows);
    CMagRecord working;
    headerSeen = false;
    ForEachNumberedLine(text, [&](std::string_view line, std::size_t number) {
        if (!headerSeen) {
            headerSeen = true;
            return;
        }
        if (line.size() >= kMinRowChars && ParseLoggerRow(working, line, format))
            records.push_back(working);
        else
            info.Dropped.Add(number);
    });
    if (records.empty()) return "No valid data in file " + path + "!";

    if (!std::is_sorted(records.begin(), records.end(), TimeStampLess))
        std::sort(records.begin(), records.end(), TimeStampLess);
    info.MedianReadSpace = ComputeFlightAzimuths(records, kAzimuthAnchorDistanceM);
    InterpolateGnssFields(records);
    info.ImportStats = ComputeAccelerations(records);
    return {};
}

std::string ReadLoggerCsv(const std::string& path, std::vector<CMagRecord>& records,
                          LoggerFileInfo& info) {
    FileBytes bytes;
    if (!ReadWholeFile(path, bytes)) return "Cannot open file:" + path;
    return ReadLoggerText(bytes.View(), path, records, info);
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
    return info.Dropped.Describe(
        path, "without a readable total field, a real date and time, or enough fields");
}

std::string ImportLoggerCsv(CMagAcq& acq, double cutoffHz, const std::string& path,
                            const AcqLowPass& lowPass, std::vector<std::string>* warnings) {
    LoggerFileInfo info;
    const std::string error = ReadLoggerCsv(path, acq.Records, info);
    if (!error.empty()) return error;
    if (std::string dropped = LoggerDropWarning(path, info); warnings && !dropped.empty())
        warnings->push_back(std::move(dropped));
    acq.CsvFormat = info.CsvFormat;
    acq.MedianReadSpace = info.MedianReadSpace;
    acq.ImportStats = info.ImportStats;
    acq.MinReadSpace = kMinReadSpaceFactor * acq.MedianReadSpace;
    acq.Name = AcquisitionNameOf(path);
    acq.SampleRate = acq.Records.size() < 2 ? 0.0 : SampleRateHz(acq.Records[0], acq.Records[1]);
    if (cutoffHz > 0.0 && cutoffHz < kFilterLimitFactor * acq.SampleRate && lowPass)
        lowPass(acq, cutoffHz);
    return {};
}

}  // namespace kv
