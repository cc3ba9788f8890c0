/*
 * Trims a large block inward to whole 4096-byte pages and, where MADV_HUGEPAGE exists, asks
 * madvise to back that span with huge pages.
 */
#include "common/HugePages.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstdint>

namespace kv {

void AdviseHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::size_t kWorthwhile = 4u << 20;  // below two huge pages it brings nothing
    if (!data || bytes < kWorthwhile) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end rounds down, so only pages lying wholly inside the block are
    // advised.
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kPage - 1);
#ifdef MADV_HUGEPAGE
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace kv
