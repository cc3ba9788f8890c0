// Project file reader on arbitrary bytes: it must never crash, never read outside the input, and
// what it accepts must write back to bytes that read to the same project again.
#include <cstdint>
#include <cstdlib>

#include "model/ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kv::ProjectContents first;
    if (!kv::DecodeProject(data, size, first).empty()) return 0;
    for (const kv::SurveyLine& line : first.Survey.Lines) {
        if (!line.Acquisition) continue;
        const auto count = static_cast<int>(line.Acquisition->Records.size());
        if (line.StartIndex < 0 || line.StartIndex > line.EndIndex || line.EndIndex >= count)
            std::abort();
    }
    const std::vector<std::uint8_t> written = kv::EncodeProject(first.Survey, first.Settings);
    kv::ProjectContents second;
    if (!kv::DecodeProject(written.data(), written.size(), second).empty()) std::abort();
    if (kv::EncodeProject(second.Survey, second.Settings) != written) std::abort();
    return 0;
}
