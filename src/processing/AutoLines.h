// Automatic line generation: cutting flights into straight survey lines.
#pragma once

#include <vector>

#include "common/Progress.h"
#include "model/MagSurvey.h"

namespace kv {

struct LineSegment {
    int Start = 0;  // first record index
    int End = 0;    // last record index, inclusive
};

// Segments of one acquisition in record order. method 0 breaks on a Track jump above
// azimuthDiffDeg, 1 on a reading gap above minReadSpaceM, 2 on both at once; disabled records and
// the last record always break. Segments shorter than minLineLengthM are absorbed into a
// neighbour flown in the same direction or dropped.
std::vector<LineSegment> FindLineSegments(const CMagAcq& acq, int method, double azimuthDiffDeg,
                                          double minReadSpaceM, double minLineLengthM);

// Replaces all lines of the survey by the lines of the processed acquisitions (all, or the
// current one), named "L1", "L2", ..., then computes level corrections without median removal.
// The progress hears the share of acquisitions cut; a cancel leaves the survey untouched (false).
bool GenerateLines(CMagSurvey& survey, int method, bool applyToAll, double azimuthDiffDeg,
                   double minReadSpaceM, double minLineLengthM, const ProgressFn& progress = {});

// The dialog's parameters, as stored in an acquisition.
struct AutoLineSettings {
    int Method = 0;
    double AzimuthDiffDeg = 45.0;
    double MinReadSpaceM = 5.0;
    double MinLineLengthM = 20.0;
    double MedianReadSpaceM = 0.0;  // shown only
    bool ApplyToAll = true;
};
AutoLineSettings AutoLineDefaults(const CMagAcq& acq);

// Stores the parameters into the current acquisition only and generates the lines.
// Returns false (nothing changed) without a valid current acquisition or when cancelled.
bool ApplyAutoLines(CMagSurvey& survey, const AutoLineSettings& settings,
                    const ProgressFn& progress = {});

}  // namespace kv
