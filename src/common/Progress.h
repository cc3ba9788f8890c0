// Progress of a long operation (import, filter, automatic lines, gridding, open, save, export),
// so that a front end can show a bar and offer Cancel.
#pragma once

#include <functional>

namespace kv {

// Told the fraction done (0..1) now and then; returning false asks the operation to stop. A
// stopped operation leaves its data as it found them.
using ProgressFn = std::function<bool(double fraction)>;

// Reports through `progress` (which may be empty) that a fraction is done; false when cancelled.
inline bool Report(const ProgressFn& progress, double fraction) {
    return !progress || progress(fraction);
}

// The stretch [from, to] of a longer operation: a step's own 0..1 becomes from..to of the whole.
inline ProgressFn SubProgress(const ProgressFn& progress, double from, double to) {
    if (!progress) return {};
    return
        [progress, from, to](double fraction) { return progress(from + (to - from) * fraction); };
}

}  // namespace kv
