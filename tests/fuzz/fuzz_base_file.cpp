// libFuzzer target: any bytes as a base-station file of each kind, then attached to a small
// acquisition so selection and interpolation run on whatever readings came out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/BaseStation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const char* const kNames[] = {"fuzz.txt", "fuzz.stn", "fuzz.csv", "fuzz.dat"};
    kv::CMagSurvey survey;
    kv::CMagAcq acq;
    for (std::int64_t t = 0; t < 4; ++t) {
        kv::CMagRecord r;
        r.TimeSeconds = 1620050400 + t * 30;  // 2021-05-03 14:00, two minutes
        acq.Records.push_back(r);
    }
    survey.Acquisitions.push_back(acq);
    std::vector<std::vector<kv::CMagBase>> files;
    for (const char* name : kNames) {
        kv::BaseFile f = kv::ReadBaseText(text, name);
        if (f.Error.empty() && !f.Data.Readings.empty()) files.push_back(f.Data.Readings);
    }
    kv::AttachBaseData(survey, files);
    for (const auto& file : files)
        if (!file.empty()) kv::BaseAt(file, acq.Records[1]);
    return 0;
}
