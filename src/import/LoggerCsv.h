// Flight logs of the airborne logger: header layouts, row parsing, azimuths, GNSS interpolation,
// accelerations and the import statistics of one acquisition.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Nmea.h"
#include "common/Progress.h"
#include "import/FileText.h"
#include "model/MagAcq.h"

namespace kv {

// CsvFormat values; kCsvWrong marks a header that fits no layout.
constexpr int kCsvStandard = 0;
constexpr int kCsvWithSignal = 1;
constexpr int kCsvSevenColumn = 2;
constexpr int kCsvWrong = -1;

// Minimum distance between azimuth anchor points, m.
constexpr double kAzimuthAnchorDistanceM = 2.0;
// Track value of a record that has no flight azimuth, degrees.
constexpr float kNoTrack = -9999.0f;

// Layout chosen by the header line, or kCsvWrong.
int DetectCsvFormat(std::string_view header);

// The GGA and RMC sentences of a row: their text (views into the row, empty when it has none)
// and how each read as its sentence.
struct RowSentences {
    SentencePair Text;
    SentenceState Gga = SentenceState::Absent;
    SentenceState Rmc = SentenceState::Absent;
};

// Fills the working record from one data row; true when the row yields a record (a time stamp
// that parsed and lies at or after kMinValidTimeSeconds). Members a row does not write keep
// their previous values. The row's sentences come out in `sentences`.
bool ParseLoggerRow(CMagRecord& record, std::string_view row, int csvFormat,
                    RowSentences& sentences);
inline bool ParseLoggerRow(CMagRecord& record, std::string_view row, int csvFormat,
                           SentencePair& sentences) {
    RowSentences s;
    const bool kept = ParseLoggerRow(record, row, csvFormat, s);
    sentences = s.Text;
    return kept;
}
inline bool ParseLoggerRow(CMagRecord& record, std::string_view row, int csvFormat) {
    RowSentences unused;
    return ParseLoggerRow(record, row, csvFormat, unused);
}

// What a logger file gives besides its records.
struct LoggerFileInfo {
    int CsvFormat = kCsvStandard;
    double MedianReadSpace = 0.0;         // m, median distance between consecutive records
    std::array<double, 6> ImportStats{};  // speed median, mean, sd; acceleration median, mean, sd
    DroppedRows Dropped;                  // data rows that gave no record
    std::size_t RepeatedTimes = 0;        // rows dropped for the time stamp of an earlier row
    std::size_t WrongChecksums = 0;       // GGA and RMC sentences of the records not read
};

// The warning naming the rows of a log that gave no record and those dropped for a repeated time
// (one line each); empty when every row gave one.
std::string LoggerDropWarning(const std::string& path, const LoggerFileInfo& info);
// The warning counting the sentences ignored for a wrong checksum; empty when there are none.
std::string WrongChecksumWarning(const std::string& path, const LoggerFileInfo& info);

// The error text of a read or import stopped through its progress.
inline constexpr const char* kLoggerReadCancelled = "cancelled";

// How a log file is cut for reading; the result does not depend on it. The file is read a
// window of some megabytes at a time, cut after its last line end, so that the text of a large
// log is never held whole beside the records it becomes; each window's lines are parsed in
// `Blocks` stretches on threads of their own (0: as the window's size and the cores call for).
struct LoggerReadPlan {
    std::size_t WindowBytes = std::size_t{32} << 20;
    std::size_t Blocks = 0;
};

// Reads a logger file into time-ordered records. Error text, empty on success. The progress
// hears the fraction done as the reading goes on and may stop it (the error text is then
// kLoggerReadCancelled).
std::string ReadLoggerCsv(const std::string& path, RecordArray& records, LoggerFileInfo& info,
                          const ProgressFn& progress = {}, const LoggerReadPlan& plan = {});

// The same on the file's bytes already in memory (a byte-order mark skipped, UTF-16 converted);
// `path` only names the file in messages. The rows are parsed in `blocks` stretches of lines on
// threads of their own (0: as many as the size of the text and the processor cores call for);
// the result does not depend on it.
std::string ReadLoggerText(std::string_view bytes, const std::string& path, RecordArray& records,
                           LoggerFileInfo& info, std::size_t blocks = 0,
                           const ProgressFn& progress = {});

// Low-pass filter of one acquisition at a cutoff in Hz (the processing layer supplies it).
using AcqLowPass = std::function<void(CMagAcq& acq, double cutoffHz)>;

// Reads one log into `acq` (records, layout, name, sample rate, spacing, statistics) and filters
// it through `lowPass` when 0 < cutoffHz < 0.49 x sample rate. Error text, empty on success;
// the rows that gave no record are named in a warning appended to `warnings`. The progress may
// stop it as ReadLoggerCsv's does.
std::string ImportLoggerCsv(CMagAcq& acq, double cutoffHz, const std::string& path,
                            const AcqLowPass& lowPass, std::vector<std::string>* warnings = nullptr,
                            const ProgressFn& progress = {});

// Sets Track of every record from anchors at least minDistanceM apart; returns the median
// distance between consecutive records in m (0 when no record lies minDistanceM from the first).
// `alongside`, when given, runs meanwhile on another thread; it may change the records' members
// but their positions and tracks.
double ComputeFlightAzimuths(std::vector<CMagRecord>& records, double minDistanceM,
                             const std::function<void()>& alongside = {});

// Altitude, geoid separation and speed of every record (in time order), interpolated in time
// between the records that carry a usable GGA sentence (one with a wrong checksum does not count).
void InterpolateGnssFields(RecordArray& records);
// The same when the records carrying a usable GGA are known: `gga` lists them in order.
void InterpolateGnssFields(std::vector<CMagRecord>& records, const std::vector<std::size_t>& gga);

// GGA and RMC sentences of the records whose checksum does not match their text.
std::size_t CountWrongChecksums(const RecordArray& records);

// Sets Acceleration of every record; returns the six import statistics.
std::array<double, 6> ComputeAccelerations(std::vector<CMagRecord>& records);

// 1000 / the median interval between consecutive records (in time order, each time once), Hz; 0
// with fewer than two records.
double MedianSampleRateHz(const std::vector<CMagRecord>& records);

// 1000 / (ms from `first` to `second`), Hz; 0 when the interval is not positive.
double SampleRateHz(const CMagBase& first, const CMagBase& second);

// File name without folders and without its last extension.
std::string AcquisitionNameOf(const std::string& path);

}  // namespace kv
