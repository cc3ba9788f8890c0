// Which acquisitions of a project are heading-compensated, and with which model: the
// "compensation" section of the project's sidecar.
#pragma once

#include <string>
#include <vector>

#include "model/ProjectExtras.h"
#include "processing/Compensation.h"

namespace kv {

inline constexpr const char* kCompensationSection = "compensation";

struct CompensatedAcquisition {
    std::string Name;  // the acquisition's name
    CompensationModel Model;
    double Lambda = 0.0;
    double BandLowHz = 0.0;   // Hz, the band of the fit
    double BandHighHz = 0.0;  // Hz
};

// The entries of the section (none when the project has no such section). Error text when the
// section cannot be read.
std::string ReadCompensationState(const ProjectExtras& extras,
                                  std::vector<CompensatedAcquisition>& out);
// Writes the entries into the section (removing it when there are none).
void WriteCompensationState(ProjectExtras& extras, const std::vector<CompensatedAcquisition>& in);

}  // namespace kv
