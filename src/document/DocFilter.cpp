// The low-pass filter command of the document, with the background-field switch of its dialog.
#include "document/KelvorateDoc.h"
#include "processing/BackgroundField.h"
#include "processing/LowPass.h"

namespace kv {

namespace {
constexpr double kFilteringDisabled = -1.0;  // cutoff that copies Mag into FltMag
}

std::vector<std::string> CKelvorateDoc::ApplyFilterCommand(double cutoffHz, bool applyToAll,
                                                           bool disableFiltering,
                                                           bool backgroundRemoval,
                                                           const std::string& coefficientDir) {
    std::vector<std::string> messages;
    if (!HasAcquisitions()) return messages;
    if (backgroundRemoval != Survey.BackgroundRemoved) {
        std::string error = ToggleBackgroundField(Survey, coefficientDir);
        if (error.empty())
            Survey.BackgroundRemoved = backgroundRemoval;
        else
            messages.push_back(std::move(error));
    }
    Survey.CutoffFrequency = cutoffHz;
    const double c = disableFiltering ? kFilteringDisabled : cutoffHz;
    if (applyToAll) {
        for (CMagAcq& acq : Survey.Acquisitions) ApplyLowPass(acq, c);
    } else if (CMagAcq* acq = Survey.Current()) {
        ApplyLowPass(*acq, c);
    }
    NotifyRedraw();
    return messages;
}

}  // namespace kv
