// libFuzzer target: any bytes as a logger CSV file, through the whole in-memory read path
// (layout, rows, sort, azimuths, GNSS interpolation, accelerations) and the low-pass filter.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/LoggerCsv.h"
#include "processing/LowPass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kv::CMagAcq acq;
    kv::LoggerFileInfo info;
    if (kv::ReadLoggerText(text, "fuzz.csv", acq.Records, info).empty() &&
        acq.Records.size() >= 2) {
        acq.SampleRate = kv::SampleRateHz(acq.Records[0], acq.Records[1]);
        kv::ApplyLowPass(acq, 0.2);
    }
    // Every layout on the first line alone, so rows are parsed whatever the header says.
    kv::CMagRecord working;
    for (int format = 0; format <= 2; ++format) kv::ParseLoggerRow(working, text, format);
    return 0;
}
