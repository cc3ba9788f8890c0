// Tie-line levelling commands of the document: the crossover table and the levelling itself.
#include "document/KelvorateDoc.h"
#include "export/TextExport.h"

namespace kv {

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
    // A drift model's constant alone would level the lines worse than the constant model, so
    // only the constant model writes the level corrections.
    if (model != TieModel::Constant) return result;
    for (const TieLineCorrection& line : result.Lines) {
        if (line.Crossings == 0) continue;
        Survey.Lines[line.Line].LevelCorrection = line.Coefficients[0];
    }
    MarkChanged(kChangeData);
    NotifyRedraw();
    Report(progress, 1.0);
    return result;
}

}  // namespace kv
