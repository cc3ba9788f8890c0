// Sidecar reader on arbitrary bytes: it must never crash, and what it accepts must write back to
// a text that reads to the same sections again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/ProjectExtras.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kv::ProjectExtras first;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!kv::DecodeProjectExtras(text, first).empty()) {
        if (!first.Empty()) std::abort();
        return 0;
    }
    kv::ProjectExtras second;
    if (!kv::DecodeProjectExtras(kv::EncodeProjectExtras(first), second).empty()) std::abort();
    if (!(second == first)) std::abort();
    return 0;
}
