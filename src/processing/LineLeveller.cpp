/*
 * Computes the levelled value of each reading on one line. The constructor finds the line's first
 * record and, when DriftAxis is 'd' or 't', turns every record's abscissa into a drift in nT once.
 * Correction adds that drift to LevelCorrection, and Value passes the sum to LevelledValue through
 * a temporary line. The leveller keeps references to the acquisition and the line, so both must
 * outlive it.
 */
#include "processing/LineLeveller.h"

#include <algorithm>
#include <cmath>

#include "processing/LevelCorrection.h"

namespace kv {

namespace {

double Seconds(const CMagRecord& r) {
    return static_cast<double>(r.TimeSeconds) + r.Milliseconds / 1000.0;
}

}  // namespace

std::vector<double> DriftAbscissae(const CMagAcq& acq, const SurveyLine& line, char axis) {
    const int n = static_cast<int>(acq.Records.size());
    // Start and end may come in either order and are clamped to the records; a line lying wholly
    // outside them gives an empty list.
    const int from = std::max(0, std::min(line.StartIndex, line.EndIndex));
    const int to = std::min(n - 1, std::max(line.StartIndex, line.EndIndex));
    std::vector<double> s;
    if (from > to) return s;
    s.reserve(static_cast<std::size_t>(to - from + 1));
    // Planar distance in the local frame, as the crossovers' tracks measure it.
    double along = 0.0;
    const CMagRecord* previous = nullptr;  // last enabled reading
    for (int i = from; i <= to; ++i) {
        const CMagRecord& r = acq.Records[static_cast<std::size_t>(i)];
        if (axis == 't') {
            s.push_back(Seconds(r));
            continue;
        }
        // A disabled reading gets the distance from the last enabled one but does not move it
        // forward. For example, enabled at 0 m, disabled at 3 m, enabled at 5 m gives 0, 3, 5.
        const double step =
            previous ? std::hypot(r.LocalX - previous->LocalX, r.LocalY - previous->LocalY) : 0.0;
        s.push_back(along + step);
        if (r.MagValid) {
            along += step;
            previous = &r;
        }
    }
    return s;
}

LineLeveller::LineLeveller(const CMagAcq& acq, const SurveyLine& line, double offsetNt)
    : acq_(acq), line_(line), offset_(offsetNt) {
    first_ = std::max(0, std::min(line.StartIndex, line.EndIndex));
    if (line.DriftAxis != 'd' && line.DriftAxis != 't') return;
    drift_ = DriftAbscissae(acq, line, line.DriftAxis);
    // Drift is DriftRate × (abscissa − DriftOrigin), stored per record from first_.
    for (double& s : drift_) s = line.DriftRate * (s - line.DriftOrigin);
}

double LineLeveller::Correction(int record) const {
    // A record outside the line's drift range gets LevelCorrection alone.
    const int k = record - first_;
    const double drift =
        k >= 0 && k < static_cast<int>(drift_.size()) ? drift_[static_cast<std::size_t>(k)] : 0.0;
    return line_.LevelCorrection + drift;
}

double LineLeveller::Value(int record) const {
    SurveyLine shifted;
    shifted.LevelCorrection = Correction(record);
    return LevelledValue(acq_, acq_.Records[static_cast<std::size_t>(record)], shifted, offset_);
}

}  // namespace kv
