// The low-pass filter command of the document, with the background-field switch of its dialog.
#include <optional>

#include "document/KelvorateDoc.h"
#include "processing/BackgroundField.h"
#include "processing/LowPass.h"

namespace kv {

namespace {

constexpr double kFilteringDisabled = -1.0;  // cutoff that copies Mag into FltMag
constexpr double kBackgroundShare = 0.5;     // of the progress bar, when the field is switched

}  // namespace

std::vector<std::string> CKelvorateDoc::ApplyFilterCommand(double cutoffHz, bool applyToAll,
                                                           bool disableFiltering,
                                                           bool backgroundRemoval,
                                                           const std::string& coefficientDir,
                                                           const ProgressFn& progress) {
    std::vector<std::string> messages;
    if (!HasAcquisitions()) return messages;
    // A cancellable run works on a copy that replaces the survey only when the run completes.
    std::optional<CMagSurvey> copy;
    if (progress) copy = DuplicateSurvey(Survey);
    CMagSurvey& work = copy ? *copy : Survey;

    const bool toggle = backgroundRemoval != work.BackgroundRemoved;
    if (toggle) {
        std::string error = ToggleBackgroundField(work, coefficientDir);
        if (error.empty())
            work.BackgroundRemoved = backgroundRemoval;
        else
            messages.push_back(std::move(error));
    }
    const ProgressFn filtering = SubProgress(progress, toggle ? kBackgroundShare : 0.0, 1.0);
    work.CutoffFrequency = cutoffHz;
    const double c = disableFiltering ? kFilteringDisabled : cutoffHz;
    // An acquisition the filter cannot run on is named, rather than left looking filtered.
    const auto filter = [&](CMagAcq& acq) {
        const std::string refused = LowPassRefusal(acq, work.IndexOf(&acq) + 1, c);
        if (!refused.empty()) messages.push_back(refused);
        ApplyLowPass(acq, c);
    };
    if (applyToAll) {
        const double count = static_cast<double>(work.Acquisitions.size());
        int done = 0;
        for (CMagAcq& acq : work.Acquisitions) {
            if (!Report(filtering, done++ / count)) return {};
            filter(acq);
        }
    } else if (CMagAcq* acq = work.Current()) {
        if (!Report(filtering, 0.0)) return {};
        filter(*acq);
    }
    if (!Report(filtering, 1.0)) return {};
    // Moving the list keeps its nodes, so the lines' acquisition references stay valid.
    if (copy) Survey = std::move(*copy);
    MarkChanged(kChangeData);
    NotifyRedraw();
    return messages;
}

}  // namespace kv
