// Tie-line levelling commands of the document: the crossover table and the levelling itself.
#include "document/KelvorateDoc.h"
#include "export/TextExport.h"

namespace kv {

namespace {

const LineTrack* TrackOf(const std::vector<LineTrack>& tracks, int line) {
    for (const LineTrack& t : tracks)
        if (t.Line == line) return &t;
    return nullptr;
}

// The model's correction a + b s on the line. The level correction (all that other readers of
// the project see) takes the value at the middle of the line, the best constant for it; the
// drift about that middle goes into the sidecar. The constant model clears any drift.
void ApplyTieCorrection(SurveyLine& line, const TieLineCorrection& c, TieModel model,
                        const LineTrack* track) {
    const double a = c.Coefficients[0];
    const double b = c.Coefficients.size() > 1 ? c.Coefficients[1] : 0.0;
    line.DriftAxis = 0;
    line.DriftRate = line.DriftOrigin = 0.0;
    line.LevelCorrection = a;
    if (model == TieModel::Constant || b == 0.0 || !track || track->Dist.empty()) return;
    // s from the line's first enabled reading, as the crossovers measure it.
    const double middle = model == TieModel::Distance
                              ? track->Dist.back() / 2.0
                              : (track->Time.back() - track->Time.front()) / 2.0;
    line.LevelCorrection = a + b * middle;
    line.DriftAxis = static_cast<char>(model);
    line.DriftRate = b;
    line.DriftOrigin = model == TieModel::Distance ? middle : track->Time.front() + middle;
}

}  // namespace

CrossoverTable CKelvorateDoc::Crossovers(int source, const ProgressFn& progress) const {
    return ComputeCrossoverTable(Survey, source, progress);
}

std::vector<std::string> CKelvorateDoc::ExportCrossovers(const std::string& path, int source,
                                                         const ProgressFn& progress) {
    if (std::string refused = RefuseOverwritingProject(path); !refused.empty()) return {refused};
    const CrossoverTable table = Crossovers(source, SubProgress(progress, 0.0, 0.9));
    if (table.Cancelled) return {};
    if (!table.Error.empty()) return {table.Error};
    if (std::string error = WriteTextLines(path, CrossoverTableLines(Survey, table.Crossings));
        !error.empty())
        return {error};
    Report(progress, 1.0);
    return {};
}

TieLevelResult CKelvorateDoc::TieLevelCommand(TieModel model, int source,
                                              const ProgressFn& progress) {
    TieLevelResult result;
    result.Model = model;
    const CrossoverTable table = Crossovers(source, SubProgress(progress, 0.0, 0.8));
    if (table.Cancelled) {
        result.Error = "Cancelled.";
        return result;
    }
    if (!table.Error.empty()) {
        result.Error = table.Error;
        return result;
    }
    result = SolveTieLevelling(table.Crossings, static_cast<int>(Survey.Lines.size()), model);
    if (!result.Error.empty()) return result;
    for (const TieLineCorrection& line : result.Lines) {
        if (line.Crossings == 0) continue;
        ApplyTieCorrection(Survey.Lines[static_cast<std::size_t>(line.Line)], line, model,
                           TrackOf(table.Tracks, line.Line));
    }
    MarkChanged(kChangeData);
    NotifyRedraw();
    Report(progress, 1.0);
    return result;
}

}  // namespace kv
