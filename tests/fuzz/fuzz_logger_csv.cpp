// libFuzzer target: any bytes as a logger CSV file, through the whole in-memory read path
// (layout, rows, sort, azimuths, GNSS interpolation, accelerations) and the low-pass filter.
// Logs under a few megabytes are parsed as one block, so the same bytes are read again in two
// and in three blocks: the carry of the working record across block boundaries must give what
// the one-block read gives, or the target aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "import/LoggerCsv.h"
#include "processing/LowPass.h"

namespace {

struct Read {
    std::string Error;
    std::string Warning;
    kv::RecordArray Records;
    kv::LoggerFileInfo Info;
};

Read ReadIn(std::string_view text, std::size_t blocks) {
    Read r;
    r.Error = kv::ReadLoggerText(text, "fuzz.csv", r.Records, r.Info, blocks);
    r.Warning = kv::LoggerDropWarning("fuzz.csv", r.Info);
    return r;
}

template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The members a row writes or carries from the rows before it, and those derived from them.
bool SameRecord(const kv::RecordArray& x, const kv::RecordArray& y, std::size_t i) {
    const kv::CMagRecord& a = x[i];
    const kv::CMagRecord& b = y[i];
    return a.TimeSeconds == b.TimeSeconds && a.Milliseconds == b.Milliseconds &&
           SameBits(a.Mag, b.Mag) && a.MagValid == b.MagValid && SameBits(a.Latitude, b.Latitude) &&
           SameBits(a.Longitude, b.Longitude) && SameBits(a.Altitude, b.Altitude) &&
           SameBits(a.HeightOverEllipsoid, b.HeightOverEllipsoid) &&
           SameBits(a.SpeedOverGround, b.SpeedOverGround) && SameBits(a.Track, b.Track) &&
           x.GgaSentence(i) == y.GgaSentence(i) && x.RmcSentence(i) == y.RmcSentence(i);
}

void Differ(std::size_t blocks, const char* what) {
    std::fprintf(stderr, "logger read in %zu blocks differs from one block: %s\n", blocks, what);
    std::abort();
}

void CheckSameAsOneBlock(const Read& one, std::string_view text, std::size_t blocks) {
    const Read many = ReadIn(text, blocks);
    if (many.Error != one.Error) Differ(blocks, "error text");
    if (many.Warning != one.Warning) Differ(blocks, "dropped-row warning");
    if (many.Info.CsvFormat != one.Info.CsvFormat) Differ(blocks, "layout");
    if (many.Records.size() != one.Records.size()) Differ(blocks, "record count");
    for (std::size_t i = 0; i < one.Records.size(); ++i)
        if (!SameRecord(many.Records, one.Records, i)) Differ(blocks, "a record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Read one = ReadIn(text, 1);
    for (std::size_t blocks = 2; blocks <= 3; ++blocks) CheckSameAsOneBlock(one, text, blocks);

    kv::CMagAcq acq;
    acq.Records = one.Records;
    if (one.Error.empty() && acq.Records.size() >= 2) {
        acq.SampleRate = kv::SampleRateHz(acq.Records[0], acq.Records[1]);
        kv::ApplyLowPass(acq, 0.2);
    }
    // Every layout on the first line alone, so rows are parsed whatever the header says.
    kv::CMagRecord working;
    for (int format = 0; format <= 2; ++format) kv::ParseLoggerRow(working, text, format);
    return 0;
}
