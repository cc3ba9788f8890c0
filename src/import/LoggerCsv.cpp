// Logger CSV reading: header layouts, row parsing and the reading of a whole log.
// Rows are parsed from string views into the file text; each stretch of rows appends its
// sentences to a store of its own, and the stores are joined with the stretches.
#include "import/LoggerCsv.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

#include "common/HugePages.h"
#include "common/Stretches.h"
#include "common/Text.h"
#include "common/TextPieces.h"
#include "common/TimeStamp.h"
#include "import/FileText.h"
#include "import/RecordSentences.h"
#include "model/ArchiveStream.h"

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

// The logger writes "yyyy/mm/dd" (or with '-') and "hh:mm:ss.mmm"; those are read here without
// the general tokenizer, giving exactly what FromStrings gives for them. Any other form goes
// through FromStrings.
bool ReadTimeStamp(CMagBase& stamp, std::string_view date, std::string_view time) {
    const bool loggerForm =
        date.size() == 10 && time.size() == 12 && (date[4] == '/' || date[4] == '-') &&
        (date[7] == '/' || date[7] == '-') && time[2] == ':' && time[5] == ':' && time[8] == '.';
    if (loggerForm) {
        const int year = DigitsAt(date, 0, 4), month = DigitsAt(date, 5, 2),
                  day = DigitsAt(date, 8, 2);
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
                      SentencePair& sentences) {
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
        sentences = {a[1], a[3]};
        ReadImportSentences(r, a[1], a[3]);
    } else {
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
    static constexpr std::string_view kNames[] = {"Counter",  "Date",      "Time",
                                                  "Latitude", "Longitude", "Mag"};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (!EqualsNoCase(t[i], kNames[i])) return kCsvWrong;
    return EqualsNoCase(t[7], "Signal") ? kCsvWithSignal : kCsvStandard;
}

bool ParseLoggerRow(CMagRecord& record, std::string_view row, int csvFormat,
                    SentencePair& sentences) {
    sentences = {};
    RowPieces a;
    a.Split(row, '\'');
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

namespace {

// Below this size a log is parsed on one thread: starting threads would cost more than it saves.
constexpr std::size_t kMinBytesPerBlock = std::size_t{4} << 20;
constexpr std::size_t kMaxBlocks = 8;

struct HeaderLine {
    bool Found = false;
    std::string_view Text;
    std::size_t SegmentEnd = 0;  // just past the line feed that ends the header line
};

// The first line that is not empty, found line feed by line feed so that only the lines up to
// it are read.
HeaderLine FindHeaderLine(std::string_view text) {
    HeaderLine h;
    for (std::size_t begin = 0; begin < text.size() && !h.Found;) {
        const std::size_t feed = text.find('\n', begin);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
        ForEachNumberedLine(text.substr(begin, end - begin),
                            [&](std::string_view line, std::size_t) {
                                if (h.Found) return;
                                h.Found = true;
                                h.Text = line;
                            });
        h.SegmentEnd = end;
        begin = end;
    }
    return h;
}

constexpr std::size_t kLengthBytesPerRow = 2;  // GGA and RMC lengths below 255 take a byte each

// A stretch of whole lines of the log, parsed by one thread.
struct RowBlock {
    std::string_view Text;
    std::size_t Lines = 0;            // lines of the stretch, empty ones included
    std::size_t Candidates = 0;       // lines that could hold a record
    std::size_t FirstLineNumber = 0;  // lines of the log before the stretch
    std::size_t FirstRecord = 0;      // where the stretch's records are written
    std::size_t Filled = 0;           // records written
    DroppedRows Dropped;              // line numbers within the stretch
    CMagRecord Working;               // the working record after the last row
    SentenceStore Sentences;          // sentences of the stretch's records
};

std::size_t DefaultBlockCount(std::size_t bytes) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(bytes / kMinBytesPerBlock, 1, std::min(cores, kMaxBlocks));
}

// Up to `count` stretches of about equal size, each ending after a line feed (so line numbers
// simply add up); the first holds the header line.
std::vector<RowBlock> SplitIntoBlocks(std::string_view text, std::size_t headerEnd,
                                      std::size_t count) {
    std::vector<RowBlock> blocks;
    std::size_t begin = 0;
    for (std::size_t k = 1; k < count && begin < text.size(); ++k) {
        const std::size_t target = std::max({text.size() / count * k, headerEnd, begin});
        const std::size_t feed = text.find('\n', target);
        if (feed == std::string_view::npos) break;
        blocks.emplace_back().Text = text.substr(begin, feed + 1 - begin);
        begin = feed + 1;
    }
    if (begin < text.size() || blocks.empty()) blocks.emplace_back().Text = text.substr(begin);
    return blocks;
}

template <typename Fn>
void RunOnBlocks(std::vector<RowBlock>& blocks, Fn&& work) {
    RunEachOnItsThread(blocks.size(), [&](std::size_t k) { work(blocks[k]); });
}

// Counting stops at the sixth comma: a row is some 250 characters, its first fields a few dozen.
bool IsCandidateRow(std::string_view line) {
    if (line.size() < kMinRowChars) return false;
    std::ptrdiff_t commas = 0;
    for (const char c : line)
        if (c == ',' && ++commas == kMinRowCommas) return true;
    return false;
}

void CountCandidateRows(RowBlock& b, bool holdsHeader) {
    bool headerSeen = !holdsHeader;
    b.Lines = ForEachNumberedLine(b.Text, [&](std::string_view line, std::size_t) {
        if (!headerSeen)
            headerSeen = true;
        else if (IsCandidateRow(line))
            ++b.Candidates;
    });
}

// Rows that yield a record are exactly the candidate rows that parse, so a block never writes
// past its stretch of the array.
void ParseBlockRows(RowBlock& b, RecordArray& records, int format, bool holdsHeader) {
    bool headerSeen = !holdsHeader;
    SentencePair sentences;
    // A row's sentences are pieces of its line, so the stretch's text bounds their bytes (with a
    // length byte each): one allocation instead of a store that grows and copies itself. Pages
    // never written cost no memory.
    b.Sentences.Reserve(b.Text.size() + kLengthBytesPerRow * b.Candidates + 1);
    ForEachNumberedLine(b.Text, [&](std::string_view line, std::size_t number) {
        if (!headerSeen) {
            headerSeen = true;
            return;
        }
        if (line.size() >= kMinRowChars && ParseLoggerRow(b.Working, line, format, sentences)) {
            CMagRecord& r = records[b.FirstRecord + b.Filled++];
            r = b.Working;
            r.SentencesAt = b.Sentences.Add(sentences.Gga, sentences.Rmc);
        } else {
            b.Dropped.Add(number);
        }
    });
}

template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every member a row carries to the next compared bit for bit (a carried -0.0 is not 0.0); the
// sentences are the row's own and never carried.
bool SameRecord(const CMagRecord& a, const CMagRecord& b) {
    static_assert(sizeof(CMagRecord) == 120, "a new member of CMagRecord must be compared here");
    return SameBits(a.TimeSeconds, b.TimeSeconds) && SameBits(a.Milliseconds, b.Milliseconds) &&
           SameBits(a.Mag, b.Mag) && SameBits(a.MagValid, b.MagValid) &&
           SameBits(a.LocalX, b.LocalX) && SameBits(a.LocalY, b.LocalY) &&
           SameBits(a.Latitude, b.Latitude) && SameBits(a.Longitude, b.Longitude) &&
           SameBits(a.Altitude, b.Altitude) &&
           SameBits(a.HeightOverEllipsoid, b.HeightOverEllipsoid) &&
           SameBits(a.SpeedOverGround, b.SpeedOverGround) &&
           SameBits(a.Acceleration, b.Acceleration) && SameBits(a.Track, b.Track) &&
           SameBits(a.Base, b.Base) && SameBits(a.FltMag, b.FltMag) &&
           SameBits(a.CompassX, b.CompassX) && SameBits(a.CompassY, b.CompassY) &&
           SameBits(a.CompassZ, b.CompassZ) && SameBits(a.GyroscopeX, b.GyroscopeX) &&
           SameBits(a.GyroscopeY, b.GyroscopeY) && SameBits(a.GyroscopeZ, b.GyroscopeZ) &&
           SameBits(a.AccelerometerX, b.AccelerometerX) &&
           SameBits(a.AccelerometerY, b.AccelerometerY) &&
           SameBits(a.AccelerometerZ, b.AccelerometerZ) &&
           SameBits(a.ImuTemperature, b.ImuTemperature);
}

// A row leaves members it does not write (the GGA heights, for one) as the rows before it set
// them, and a block after the first began from a blank working record. Its rows are parsed
// again from the true state until a record comes out as the block already has it; from there on
// the two agree. Returns the true working record after the block.
CMagRecord CarryStateInto(RowBlock& b, RecordArray& records, int format, CMagRecord state) {
    bool agreed = false;
    std::size_t next = b.FirstRecord;
    SentencePair unused;  // the record already holds the row's sentences
    ForEachNumberedLine(b.Text, [&](std::string_view line, std::size_t) {
        if (agreed || line.size() < kMinRowChars || !ParseLoggerRow(state, line, format, unused))
            return;
        CMagRecord& r = records[next++];
        if (SameRecord(r, state)) {
            agreed = true;
        } else {
            const std::uint64_t sentencesAt = r.SentencesAt;
            r = state;
            r.SentencesAt = sentencesAt;
        }
    });
    return agreed ? b.Working : state;
}

// Carries the working record across the block boundaries, closes up the stretches in file order
// (moving, never copying) and adds up the dropped rows with their line numbers in the log.
void JoinBlocks(std::vector<RowBlock>& blocks, RecordArray& records, int format,
                DroppedRows& dropped) {
    std::size_t out = 0;
    CMagRecord carried;
    std::size_t laterBytes = 0;  // sentences of the blocks after the first
    for (std::size_t k = 1; k < blocks.size(); ++k) laterBytes += blocks[k].Sentences.Bytes();
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        RowBlock& b = blocks[k];
        carried = k == 0 ? b.Working : CarryStateInto(b, records, format, std::move(carried));
        const std::uint64_t shift = records.Sentences.Append(std::move(b.Sentences));
        if (k == 0) records.Sentences.Reserve(laterBytes + 1);
        const auto from = records.begin() + static_cast<std::ptrdiff_t>(b.FirstRecord);
        if (shift != 0)
            for (auto r = from; r != from + static_cast<std::ptrdiff_t>(b.Filled); ++r)
                if (r->SentencesAt != 0) r->SentencesAt += shift;
        if (out != b.FirstRecord)
            std::move(from, from + static_cast<std::ptrdiff_t>(b.Filled),
                      records.begin() + static_cast<std::ptrdiff_t>(out));
        out += b.Filled;
        if (b.Dropped.Count > 0) {
            if (dropped.Count == 0) dropped.FirstLine = b.FirstLineNumber + b.Dropped.FirstLine;
            dropped.Count += b.Dropped.Count;
        }
    }
    records.resize(out);
    records.Sentences.ShrinkToFit();
}

// Two readings at one time give a zero interval: no sample rate, no azimuth between them, no
// acceleration. The first of each time is kept; the count of the others.
std::size_t DropRepeatedTimes(std::vector<CMagRecord>& records) {
    const auto sameTime = [](const CMagRecord& a, const CMagRecord& b) {
        return a.TimeSeconds == b.TimeSeconds && a.Milliseconds == b.Milliseconds;
    };
    const auto end = std::unique(records.begin(), records.end(), sameTime);
    const auto dropped = static_cast<std::size_t>(records.end() - end);
    records.erase(end, records.end());
    return dropped;
}

}  // namespace

std::string ReadLoggerText(std::string_view bytes, const std::string& path, RecordArray& records,
                           LoggerFileInfo& info, std::size_t blocks, const ProgressFn& progress) {
    // Fractions of the whole reading at the end of each step, as a large log spends its time.
    constexpr double kCounted = 0.1, kParsed = 0.55, kJoined = 0.65, kSorted = 0.7,
                     kAzimuths = 0.85, kInterpolated = 0.9;
    records.clear();
    info = LoggerFileInfo{};
    std::string converted;
    const std::string_view text = TextOfBytes(bytes, converted);
    const HeaderLine header = FindHeaderLine(text);
    const int format = header.Found ? DetectCsvFormat(header.Text) : kCsvWrong;
    if (format == kCsvWrong) return "Wrong CSV Format";
    info.CsvFormat = format;

    if (blocks == 0) blocks = DefaultBlockCount(text.size());
    std::vector<RowBlock> parts = SplitIntoBlocks(text, header.SegmentEnd, blocks);
    RunOnBlocks(parts, [&](RowBlock& b) { CountCandidateRows(b, &b == &parts.front()); });
    if (!Report(progress, kCounted)) return kLoggerReadCancelled;

    // Sized once for every line that could hold a record, so the array never reallocates; each
    // block fills its own stretch, and the stretches are then closed up in file order.
    std::size_t candidates = 0, lineOffset = 0;
    for (RowBlock& b : parts) {
        b.FirstRecord = candidates;
        b.FirstLineNumber = lineOffset;
        candidates += b.Candidates;
        lineOffset += b.Lines;
    }
    records.reserve(candidates);
    AdviseHugePages(records.data(), candidates * sizeof(CMagRecord));
    records.resize(candidates);
    RunOnBlocks(parts,
                [&](RowBlock& b) { ParseBlockRows(b, records, format, &b == &parts.front()); });
    const auto stopped = [&](double fraction) {
        if (Report(progress, fraction)) return false;
        records.clear();
        return true;
    };
    if (stopped(kParsed)) return kLoggerReadCancelled;
    JoinBlocks(parts, records, format, info.Dropped);
    if (records.empty()) return "No valid data in file " + path + "!";
    if (stopped(kJoined)) return kLoggerReadCancelled;

    // Stable, so that of several rows at one time the first in the file is kept.
    if (!std::is_sorted(records.begin(), records.end(), TimeStampLess))
        std::stable_sort(records.begin(), records.end(), TimeStampLess);
    if (stopped(kSorted)) return kLoggerReadCancelled;
    info.RepeatedTimes = DropRepeatedTimes(records);
    info.MedianReadSpace = ComputeFlightAzimuths(records, kAzimuthAnchorDistanceM);
    if (stopped(kAzimuths)) return kLoggerReadCancelled;
    info.WrongChecksums = CountWrongChecksums(records);
    InterpolateGnssFields(records);
    if (stopped(kInterpolated)) return kLoggerReadCancelled;
    info.ImportStats = ComputeAccelerations(records);
    if (stopped(1.0)) return kLoggerReadCancelled;
    return {};
}

std::string ReadLoggerCsv(const std::string& path, RecordArray& records, LoggerFileInfo& info,
                          const ProgressFn& progress) {
    constexpr double kFileRead = 0.2;  // of the whole, for a log read from the page cache
    FileBytes bytes;
    if (!ReadWholeFile(path, bytes)) return "Cannot open file:" + path;
    if (!Report(progress, kFileRead)) return kLoggerReadCancelled;
    return ReadLoggerText(bytes.View(), path, records, info, 0,
                          SubProgress(progress, kFileRead, 1.0));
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
