// Reading a whole log: the text a window at a time, each window's lines parsed in stretches on
// the processor cores, the records gathered in file order; then the passes over the records in
// time order. A large log's text is never held whole beside the records it becomes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>

#include "common/HugePages.h"
#include "common/Stretches.h"
#include "common/TimeStamp.h"
#include "import/FileText.h"
#include "import/LoggerCsv.h"

namespace kv {

namespace {

// Below this size a log is parsed on one thread: starting threads would cost more than it saves.
constexpr std::size_t kMinBytesPerBlock = std::size_t{4} << 20;
constexpr std::size_t kMaxBlocks = 8;
constexpr std::size_t kLengthBytesPerRow = 2;  // GGA and RMC lengths below 255 take a byte each
// Room for the whole log is estimated from the part read so far; the slack spares a move of
// every record should the rows of later windows come a little denser.
constexpr double kCapacitySlack = 1.03;

// What a record's sentences gave, kept beside it while the log is read: whether its GGA is
// usable, and how many of its two sentences have a wrong checksum.
constexpr std::uint8_t kUsableGga = 1;
constexpr int kWrongChecksumShift = 1;

std::uint8_t SentenceFlags(const RowSentences& s) {
    const int wrong =
        (s.Gga == SentenceState::WrongChecksum) + (s.Rmc == SentenceState::WrongChecksum);
    return static_cast<std::uint8_t>((s.Gga == SentenceState::Usable ? kUsableGga : 0) |
                                     (wrong << kWrongChecksumShift));
}

std::uint8_t SentenceFlags(std::string_view gga, std::string_view rmc) {
    RowSentences s;
    s.Gga = GgaState(gga);
    s.Rmc = RmcState(rmc);
    return SentenceFlags(s);
}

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

std::size_t DefaultBlockCount(std::size_t bytes) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(bytes / kMinBytesPerBlock, 1, std::min(cores, kMaxBlocks));
}

// Up to `count` stretches of about equal size, each ending after a line feed (so line numbers
// simply add up); the header line, when the text holds it, lies in the first.
std::vector<std::string_view> SplitIntoStretches(std::string_view text, std::size_t headerEnd,
                                                 std::size_t count) {
    std::vector<std::string_view> stretches;
    std::size_t begin = 0;
    for (std::size_t k = 1; k < count && begin < text.size(); ++k) {
        const std::size_t target = std::max({text.size() / count * k, headerEnd, begin});
        const std::size_t feed = text.find('\n', target);
        if (feed == std::string_view::npos) break;
        stretches.push_back(text.substr(begin, feed + 1 - begin));
        begin = feed + 1;
    }
    if (begin < text.size() || stretches.empty()) stretches.push_back(text.substr(begin));
    return stretches;
}

// A stretch of whole lines of the log, parsed by one thread. Its arrays are kept from window to
// window, so their pages are written again rather than new ones faulted in.
struct RowBlock {
    std::string_view Text;
    bool HoldsHeader = false;
    std::size_t Lines = 0;  // lines of the stretch, empty ones included
    DroppedRows Dropped;    // line numbers within the stretch
    CMagRecord Working;     // the working record after the last row
    std::vector<CMagRecord> Records;
    std::vector<std::uint8_t> Flags;  // SentenceFlags of each record
    SentenceStore Sentences;          // sentences of the stretch's records
};

// Where a stretch's records, flags and sentences go: the stretch's own arrays, or the log's.
struct RowSink {
    std::vector<CMagRecord>& Records;
    std::vector<std::uint8_t>& Flags;
    SentenceStore& Sentences;
};

RowSink OwnArrays(RowBlock& b) {
    b.Records.clear();
    b.Flags.clear();
    b.Sentences.Rewind();
    // A row's sentences are pieces of its line, so the stretch's text bounds their bytes (with
    // a length byte each, a row taking at least two line characters): the store never grows
    // and copies itself. Pages never written cost no memory.
    b.Sentences.Reserve(b.Text.size() * (1 + kLengthBytesPerRow) / 2 + 1);
    return {b.Records, b.Flags, b.Sentences};
}

void ParseBlockRows(RowBlock& b, int format, RowSink out) {
    b.Dropped = {};
    bool headerSeen = !b.HoldsHeader;
    RowSentences sentences;
    b.Lines = ForEachNumberedLine(b.Text, [&](std::string_view line, std::size_t number) {
        if (!headerSeen) {
            headerSeen = true;
            return;
        }
        if (ParseLoggerRow(b.Working, line, format, sentences)) {
            CMagRecord& r = out.Records.emplace_back(b.Working);
            r.SentencesAt = out.Sentences.Add(sentences.Text.Gga, sentences.Text.Rmc);
            out.Flags.push_back(SentenceFlags(sentences));
        } else {
            b.Dropped.Add(number);
        }
    });
}

// A row leaves members it does not write (the GGA heights, for one) as the rows before it set
// them, and a block after the first (never the one with the header) began from a blank working
// record. Its rows are parsed
// again from the true state until a record comes out as the block already has it; from there on
// the two agree. Returns the true working record after the block.
CMagRecord CarryStateInto(RowBlock& b, int format, CMagRecord state) {
    bool agreed = false;
    std::size_t next = 0;
    RowSentences unused;  // the record already holds the row's sentences
    ForEachNumberedLine(b.Text, [&](std::string_view line, std::size_t) {
        if (agreed || !ParseLoggerRow(state, line, format, unused)) return;
        CMagRecord& r = b.Records[next++];
        if (SameRecordValues(r, state)) {
            agreed = true;
        } else {
            const std::uint64_t sentencesAt = r.SentencesAt;
            r = state;
            r.SentencesAt = sentencesAt;
        }
    });
    return agreed ? b.Working : state;
}

bool TimeStampLess(const CMagRecord& a, const CMagRecord& b) {
    if (a.TimeSeconds != b.TimeSeconds) return a.TimeSeconds < b.TimeSeconds;
    return a.Milliseconds < b.Milliseconds;
}

// Takes a log's text piece by piece, each piece whole lines, and gathers its records in file
// order with their sentences, the line numbers of the rows that gave none and what each
// record's sentences gave.
class LoggerTextReader {
public:
    LoggerTextReader(RecordArray& records, LoggerFileInfo& info, std::size_t blocks,
                     std::size_t totalBytes)
        : records_(records), info_(info), blocks_(blocks), totalBytes_(totalBytes) {
        records_.clear();
        info_ = LoggerFileInfo{};
    }

    // Error text when the header line fits no layout.
    std::string Feed(std::string_view text);
    // Sorts the records, drops repeated times and derives azimuths, GNSS values and
    // accelerations. Error text, empty on success.
    std::string Finish(const std::string& path, const ProgressFn& progress);

private:
    void Gather(std::size_t count);
    void Reserve(std::size_t records, std::size_t sentenceBytes);

    static constexpr int kNoHeaderYet = -2;
    RecordArray& records_;
    LoggerFileInfo& info_;
    std::size_t blocks_;
    std::size_t totalBytes_;
    std::size_t bytesFed_ = 0;
    int format_ = kNoHeaderYet;
    bool estimated_ = false;  // room reserved for the whole log
    std::size_t lines_ = 0;   // lines of the log fed so far
    CMagRecord carried_;      // the working record after the rows fed so far
    std::vector<RowBlock> parts_;
    std::vector<std::uint8_t> flags_;  // SentenceFlags of each record
};

std::string LoggerTextReader::Feed(std::string_view text) {
    bytesFed_ += text.size();
    std::size_t headerEnd = 0;
    bool holdsHeader = false;
    if (format_ == kNoHeaderYet) {
        const HeaderLine header = FindHeaderLine(text);
        if (!header.Found) {
            lines_ += ForEachNumberedLine(text, [](std::string_view, std::size_t) {});
            return {};
        }
        format_ = DetectCsvFormat(header.Text);
        if (format_ == kCsvWrong) return "Wrong CSV Format";
        info_.CsvFormat = format_;
        headerEnd = header.SegmentEnd;
        holdsHeader = true;
    }
    const std::vector<std::string_view> stretches =
        SplitIntoStretches(text, headerEnd, blocks_ ? blocks_ : DefaultBlockCount(text.size()));
    if (parts_.size() < stretches.size()) parts_.resize(stretches.size());
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        parts_[k].Text = stretches[k];
        parts_[k].HoldsHeader = holdsHeader && k == 0;
        // The first stretch goes on from the rows before it; the others are put right after.
        parts_[k].Working = k == 0 ? carried_ : CMagRecord{};
    }
    // The first stretch goes on from the rows before it, so its records go straight to the
    // log's arrays; the others wait in their own for the carry into them.
    RunEachOnItsThread(stretches.size(), [&](std::size_t k) {
        ParseBlockRows(
            parts_[k], format_,
            k == 0 ? RowSink{records_, flags_, records_.Sentences} : OwnArrays(parts_[k]));
    });
    Gather(stretches.size());
    return {};
}

// Room for the records and sentences of the whole log, estimated from the part read so far.
void LoggerTextReader::Reserve(std::size_t records, std::size_t sentenceBytes) {
    const double scale = bytesFed_ >= totalBytes_
                             ? 1.0
                             : kCapacitySlack * static_cast<double>(totalBytes_) /
                                   static_cast<double>(std::max<std::size_t>(bytesFed_, 1));
    // Once, as soon as a window shows how densely the log holds its records, and again only
    // should they outgrow that.
    const bool estimate = !estimated_ && scale > 1.0;
    estimated_ = estimated_ || estimate;
    if (records > records_.capacity() || estimate) {
        const auto wanted = std::max(records, static_cast<std::size_t>(records * scale));
        records_.reserve(wanted);
        flags_.reserve(wanted);
        AdviseHugePages(records_.data(), records_.capacity() * sizeof(CMagRecord));
    }
    if (sentenceBytes > records_.Sentences.Capacity() || estimate) {
        const auto wanted =
            std::max(sentenceBytes, static_cast<std::size_t>(sentenceBytes * scale));
        records_.Sentences.Reserve(wanted - std::min(wanted, records_.Sentences.Bytes()));
    }
}

// Carries the working record across the stretches and appends the records and sentences of all
// but the first, which are in place already, and the dropped rows of all (with their line
// numbers in the log) in file order.
void LoggerTextReader::Gather(std::size_t count) {
    std::size_t records = records_.size(), sentenceBytes = records_.Sentences.Bytes();
    for (std::size_t k = 1; k < count; ++k) {
        records += parts_[k].Records.size();
        sentenceBytes += parts_[k].Sentences.Bytes() + 1;
    }
    Reserve(records, sentenceBytes);
    auto& array = static_cast<std::vector<CMagRecord>&>(records_);
    for (std::size_t k = 0; k < count; ++k) {
        RowBlock& b = parts_[k];
        if (k == 0) {
            carried_ = b.Working;
        } else {
            carried_ = CarryStateInto(b, format_, std::move(carried_));
            const std::uint64_t shift = records_.Sentences.AppendCopy(b.Sentences);
            const std::size_t first = array.size();
            array.insert(array.end(), b.Records.begin(), b.Records.end());
            if (shift != 0)
                for (std::size_t i = first; i < array.size(); ++i)
                    if (array[i].SentencesAt != 0) array[i].SentencesAt += shift;
            flags_.insert(flags_.end(), b.Flags.begin(), b.Flags.end());
        }
        DroppedRows& dropped = info_.Dropped;
        if (b.Dropped.Count > 0) {
            if (dropped.Count == 0) dropped.FirstLine = lines_ + b.Dropped.FirstLine;
            dropped.Count += b.Dropped.Count;
        }
        lines_ += b.Lines;
    }
}

// Two readings at one time give a zero interval: no sample rate, no azimuth between them, no
// acceleration. The first of each time is kept (with its flags); the count of the others.
std::size_t DropRepeatedTimes(std::vector<CMagRecord>& records, std::vector<std::uint8_t>& flags) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (out > 0 && TimeEqual(records[out - 1], records[i])) continue;
        if (out != i) {
            records[out] = records[i];
            flags[out] = flags[i];
        }
        ++out;
    }
    const std::size_t dropped = records.size() - out;
    records.resize(out);
    flags.resize(out);
    return dropped;
}

std::string LoggerTextReader::Finish(const std::string& path, const ProgressFn& progress) {
    // Fractions of what follows the parsing at the end of each step.
    constexpr double kSorted = 0.1;
    parts_.clear();
    if (format_ == kNoHeaderYet) return "Wrong CSV Format";
    records_.Sentences.ShrinkToFit();
    if (records_.empty()) return "No valid data in file " + path + "!";
    const auto stopped = [&](double fraction) {
        if (Report(progress, fraction)) return false;
        records_.clear();
        return true;
    };
    // Stable, so that of several rows at one time the first in the file is kept. The flags
    // are read again from the sentences in the new order.
    if (!std::is_sorted(records_.begin(), records_.end(), TimeStampLess)) {
        std::stable_sort(records_.begin(), records_.end(), TimeStampLess);
        for (std::size_t i = 0; i < records_.size(); ++i) {
            const SentencePair s = records_.Pair(i);
            flags_[i] = SentenceFlags(s.Gga, s.Rmc);
        }
    }
    if (stopped(kSorted)) return kLoggerReadCancelled;
    info_.RepeatedTimes = DropRepeatedTimes(records_, flags_);
    std::vector<std::size_t> gga;
    for (std::size_t i = 0; i < flags_.size(); ++i) {
        info_.WrongChecksums += flags_[i] >> kWrongChecksumShift;
        if (flags_[i] & kUsableGga) gga.push_back(i);
    }
    flags_ = {};
    // The GNSS values and accelerations leave positions and tracks alone.
    info_.MedianReadSpace = ComputeFlightAzimuths(records_, kAzimuthAnchorDistanceM, [&] {
        InterpolateGnssFields(records_, gga);
        info_.ImportStats = ComputeAccelerations(records_);
    });
    if (stopped(1.0)) return kLoggerReadCancelled;
    return {};
}

// Fraction of the whole reading at the end of the parsing, as a large log spends its time.
constexpr double kParsed = 0.65;

}  // namespace

std::string ReadLoggerText(std::string_view bytes, const std::string& path, RecordArray& records,
                           LoggerFileInfo& info, std::size_t blocks, const ProgressFn& progress) {
    std::string converted;
    const std::string_view text = TextOfBytes(bytes, converted);
    LoggerTextReader reader(records, info, blocks, text.size());
    if (std::string error = reader.Feed(text); !error.empty()) return error;
    if (!Report(progress, kParsed)) {
        records.clear();
        return kLoggerReadCancelled;
    }
    return reader.Finish(path, SubProgress(progress, kParsed, 1.0));
}

std::string ReadLoggerCsv(const std::string& path, RecordArray& records, LoggerFileInfo& info,
                          const ProgressFn& progress, const LoggerReadPlan& plan) {
    records.clear();
    info = LoggerFileInfo{};
    LineWindowReader file(plan.WindowBytes);
    if (!file.Open(path)) return "Cannot open file:" + path;
    // UTF-16 text is converted whole: its line ends are two bytes, and such a log is small.
    if (IsUtf16Text(file.Start())) {
        FileBytes bytes;
        if (!ReadWholeFile(path, bytes)) return "Cannot open file:" + path;
        return ReadLoggerText(bytes.View(), path, records, info, plan.Blocks, progress);
    }
    LoggerTextReader reader(records, info, plan.Blocks, file.FileSize());
    std::size_t done = 0;
    bool first = true;
    for (std::string_view window; file.Next(window);) {
        done += window.size();
        if (first) window.remove_prefix(Utf8MarkBytes(window));
        first = false;
        if (std::string error = reader.Feed(window); !error.empty()) {
            records.clear();
            return error;
        }
        const double fraction = static_cast<double>(done) /
                                static_cast<double>(std::max<std::size_t>(file.FileSize(), 1));
        if (!Report(progress, kParsed * fraction)) {
            records.clear();
            return kLoggerReadCancelled;
        }
    }
    if (file.Failed()) {
        records.clear();
        return "Cannot open file:" + path;
    }
    return reader.Finish(path, SubProgress(progress, kParsed, 1.0));
}

}  // namespace kv
