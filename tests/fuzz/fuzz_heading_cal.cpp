// libFuzzer target: any bytes as a heading-calibration file, written to a temporary .csv file
// and read through the file path the command uses.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "import/HeadingCal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/kv_fuzz_heading_" + std::to_string(getpid()) + ".csv";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    kv::CMagSurvey survey;
    const std::string error = kv::ReadHeadingCal(survey, path);
    if (!error.empty() && !survey.HeadingCalRecords.empty()) __builtin_trap();
    return 0;
}
