// Huge-page hints for large fresh blocks of memory.
#pragma once

#include <cstddef>

namespace kv {

// Asks the system to back a large fresh block with huge pages (a hint; nothing happens for small
// blocks or where the system does not offer them). Filling hundreds of megabytes then costs a
// few hundred page faults instead of tens of thousands, which on a virtual machine weigh more
// than the filling itself.
void AdviseHugePages(void* data, std::size_t bytes);

}  // namespace kv
