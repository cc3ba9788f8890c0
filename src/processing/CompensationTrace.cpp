#include "processing/CompensationTrace.h"

#include <algorithm>

namespace kv {

namespace {
// Readings of the trace at most: more than a plot window has pixels across, many times over.
constexpr std::size_t kTracePoints = 20000;
}  // namespace

CompensationTrace CalibrationTrace(const std::vector<CMagRecord>& calibration,
                                   const CompensationReport& report) {
    CompensationTrace trace;
    const CompensationModel& model = report.Model;
    const auto p = static_cast<Eigen::Index>(model.Coefficients.size());
    if (!IsCompensationTermSet(model.Terms) || p != model.Terms) return trace;
    // The band the fit used, which the sample rate no longer needs to scale.
    CompensationOptions options;
    options.Terms = model.Terms;
    options.BandLowHz = report.BandLowHz;
    options.BandHighHz = report.BandHighHz;
    CompensationSystem s;
    if (!BuildCompensationSystem(calibration, options, s).empty()) return trace;
    const Eigen::Map<const Eigen::VectorXd> beta(model.Coefficients.data(), p);
    const std::size_t stride =
        std::max<std::size_t>(1, (s.FitRecords.size() + kTracePoints - 1) / kTracePoints);
    std::size_t k = 0;
    for (const auto& [first, last] : s.FitRows)
        for (Eigen::Index r = first; r < last; ++r, ++k) {
            if (k % stride != 0) continue;
            const double before = s.Rows(r, p);
            trace.TimeS.push_back(ReadingSeconds(calibration[s.FitRecords[k]]));
            trace.BeforeNt.push_back(before);
            trace.AfterNt.push_back(before - s.Rows.row(r).head(p).dot(beta));
        }
    return trace;
}

}  // namespace kv
