// Resident memory of the benchmark process, read from /proc/self/status (Linux).
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace bench {

// A "Vm..." line of /proc/self/status in MiB, or 0 when it is not there.
inline double ProcStatusMiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        std::getline(status, key);
    }
    return 0;
}

// Peak resident set since start or since the last ResetPeak().
inline double PeakResidentMiB() {
    return ProcStatusMiB("VmHWM:");
}
inline double ResidentMiB() {
    return ProcStatusMiB("VmRSS:");
}
inline void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
