// Dialog models of tie-line levelling and quality control.
#include "document/SurveyCheckModels.h"

namespace kv {

namespace {
// Dialog choice 0, 1 and 2 of the model list, in the order of TieLevelModel::Model.
constexpr TieModel kModels[] = {TieModel::Constant, TieModel::Distance, TieModel::Time};
// Dialog choice 0..3 of the source list, in the order of TieLevelModel::Source.
constexpr int kSources[] = {kSourceOfAcquisition, kSourceRaw, kSourceFiltered,
                            kSourceBaseCorrected};
}  // namespace

std::optional<TieLevelModel> OpenTieLevel(const CKelvorateDoc& doc) {
    // Levelling needs at least two lines to cross, so one line or none opens no dialog.
    if (!doc.HasAcquisitions() || doc.Survey.Lines.size() < 2) return std::nullopt;
    return TieLevelModel{};
}

TieModel TieModelOfChoice(int model) {
    // An index outside 0..2, such as -1 or 5, falls back to the constant model.
    return model >= 0 && model < 3 ? kModels[model] : TieModel::Constant;
}

int CrossoverSourceOfChoice(int source) {
    // An index outside 0..3 falls back to each acquisition's own level source.
    return source >= 0 && source < 4 ? kSources[source] : kSourceOfAcquisition;
}

TieLevelResult ApplyTieLevel(CKelvorateDoc& doc, const TieLevelModel& model,
                             const ProgressFn& progress) {
    // Both dialog indices are mapped here, so out-of-range values from any caller reach the
    // document as defaults.
    return doc.TieLevelCommand(TieModelOfChoice(model.Model), CrossoverSourceOfChoice(model.Source),
                               progress);
}

std::optional<QualityControlModel> OpenQualityControl(const CKelvorateDoc& doc) {
    if (!doc.HasAcquisitions()) return std::nullopt;
    return QualityControlModel{};
}

std::string CheckQcThresholds(const QcThresholds& t) {
    // All eight thresholds must lie in kQcThresholdRange, 0 to 1e9; the first one outside it stops
    // the check.
    for (double v : {t.FourthDifferenceNt, t.Diurnal15sNt, t.Diurnal60sNt, t.SpacingPercent,
                     t.HeightDeviationM, t.HeightMinLengthM, t.SpeedMinMps, t.SpeedMaxMps})
        if (!kQcThresholdRange.Contains(v)) return "Every threshold is a number of 0 or more.";
    // Checked only after every value is in range; equal lowest and highest speeds are accepted.
    if (t.SpeedMinMps > t.SpeedMaxMps) return "The lowest speed exceeds the highest.";
    return {};
}

long long ApplyQualityControlDisable(CKelvorateDoc& doc, const QualityControlModel& model) {
    // Any ApplyTo other than kApplyToAll limits the disabling to the current acquisition.
    return doc.DisableOutOfSpecReadings(model.Thresholds, model.ApplyTo == kApplyToAll);
}

}  // namespace kv
