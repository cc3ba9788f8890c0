// The heading-compensation command of the document and its undo.
#include <cstring>

#include "document/CompensationState.h"
#include "document/KelvorateDoc.h"
#include "processing/LowPass.h"
#include "processing/SurveyLines.h"

namespace kv {

namespace {

// Imports filter only well below the Nyquist frequency; a compensated acquisition is filtered
// again by the same rule.
constexpr double kImportFilterLimit = 0.49;
// The fit fills the first 70% of the progress bar and the targets share the rest equally. With 3
// targets, target 1 reports 0.7 + 0.3 × 1/3 = 0.8.
constexpr double kFitShare = 0.7;  // of the progress bar

// FNV-1a over what the compensation changes, so an undo can tell whether anything changed since.
std::uint64_t Fingerprint(const CMagAcq& acq) {
    // Standard 64-bit FNV-1a offset basis; the prime follows on the mixing line. Raw bytes are
    // hashed, so any change to a bit counts as a change.
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const void* data, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    // Covers only Mag, FltMag and BaseMode, which are exactly what CompensateCommand changes and
    // UndoCompensation restores; edits to other fields do not block an undo.
    for (const CMagRecord& r : acq.Records) {
        mix(&r.Mag, sizeof r.Mag);
        mix(&r.FltMag, sizeof r.FltMag);
    }
    mix(&acq.BaseMode, sizeof acq.BaseMode);
    return h;
}

// Matching is by exact acquisition name.
bool IsCompensated(const std::vector<CompensatedAcquisition>& state, const std::string& name) {
    for (const CompensatedAcquisition& a : state)
        if (a.Name == name) return true;
    return false;
}

}  // namespace

struct CKelvorateDoc::CompensationUndo {
    struct Acquisition {
        const CMagAcq* Acq = nullptr;  // list nodes keep their address
        std::vector<float> Mag, FltMag;
        int BaseMode = 0;
        std::uint64_t After = 0;  // fingerprint right after the compensation
    };
    // Holds one entry per acquisition that was actually changed; those without fluxgate values are
    // not saved.
    std::vector<Acquisition> Acquisitions;
    // The whole line list and the whole sidecar extras are copied, so an undo puts both back as
    // they were before the compensation.
    std::vector<SurveyLine> Lines;
    ProjectExtras Extras;
};

std::vector<std::string> CKelvorateDoc::CompensatedAcquisitions() const {
    std::vector<CompensatedAcquisition> state;
    // The read's error text is ignored, and the names come out in survey order.
    ReadCompensationState(Extras, state);
    std::vector<std::string> names;
    for (const CMagAcq& acq : Survey.Acquisitions)
        if (IsCompensated(state, acq.Name)) names.push_back(acq.Name);
    return names;
}

CompensationOutcome CKelvorateDoc::CompensateCommand(const CompensationRequest& request,
                                                     const ProgressFn& progress) {
    CompensationOutcome out;
    std::vector<CompensatedAcquisition> state;
    // An unreadable compensation section stops the command before the fit or any change.
    out.Error = ReadCompensationState(Extras, state);
    if (!out.Error.empty()) return out;
    std::vector<CMagAcq*> targets;
    // With "current only" and no current acquisition, the target list stays empty. A fit-only
    // request still goes on, giving a report without spreads.
    if (request.ApplyToAll) {
        for (CMagAcq& acq : Survey.Acquisitions) targets.push_back(&acq);
    } else if (CMagAcq* acq = Survey.Current()) {
        targets.push_back(acq);
    }
    if (!request.FitOnly) {
        if (targets.empty()) {
            out.Error = "There is no acquisition to compensate.";
            return out;
        }
        // One target that is already compensated refuses the whole command before any acquisition
        // is changed.
        for (const CMagAcq* acq : targets)
            if (IsCompensated(state, acq->Name)) {
                out.Error = "Acquisition \"" + acq->Name +
                            "\" is already heading-compensated: compensating it again would "
                            "remove the platform's field twice. Undo the compensation first.";
                return out;
            }
    }
    // The fit always uses the survey's heading-calibration records, whatever the targets are.
    out.Error = FitCompensation(Survey.HeadingCalRecords, request.Options, out.Report,
                                SubProgress(progress, 0.0, kFitShare));
    if (!out.Error.empty()) return out;
    out.Warnings = out.Report.Warnings;

    std::vector<std::vector<double>> interference;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        // A false return from Report means the user cancelled; this is checked before each target
        // and before any data have changed.
        if (!Report(progress, kFitShare + (1.0 - kFitShare) * k / targets.size())) {
            out.Error = kCompensationCancelled;
            return out;
        }
        // Computed for every target, including those without fluxgate values, so interference[k]
        // stays aligned with targets[k] in the loop below.
        interference.push_back(CompensationInterference(targets[k]->Records, out.Report.Model));
        if (!HasFluxgate(targets[k]->Records))
            out.Warnings.push_back("Acquisition \"" + targets[k]->Name +
                                   "\" has no fluxgate values and is left as it was.");
        else
            AddBandPassedSpread(targets[k]->Records, interference.back(), out.Report, out.Survey);
    }
    // A fit-only request returns here with the report, warnings and spreads, leaving the survey,
    // the extras and the undo state untouched.
    if (request.FitOnly) return out;

    auto undo = std::make_shared<CompensationUndo>();
    // Lines and extras are copied before any acquisition is changed.
    undo->Lines = Survey.Lines;
    undo->Extras = Extras;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        CMagAcq& acq = *targets[k];
        if (!HasFluxgate(acq.Records)) continue;
        CompensationUndo::Acquisition& saved = undo->Acquisitions.emplace_back();
        saved.Acq = &acq;
        saved.BaseMode = acq.BaseMode;
        // The old values are kept before the subtraction below overwrites them.
        for (CMagRecord& r : acq.Records) {
            saved.Mag.push_back(r.Mag);
            saved.FltMag.push_back(r.FltMag);
        }
        for (std::size_t i = 0; i < acq.Records.size(); ++i)
            acq.Records[i].Mag = static_cast<float>(acq.Records[i].Mag - interference[k][i]);
        // Filtered as after an import, so FltMag follows the compensated field.
        const double cutoff = Survey.CutoffFrequency;
        // Filters only for a positive cutoff below 0.49 times the sample rate: at 10 Hz, a 0.2 Hz
        // cutoff is applied but a 5 Hz one is not.
        if (cutoff > 0.0 && cutoff < kImportFilterLimit * acq.SampleRate) ApplyLowPass(acq, cutoff);
        // Line statistics are recomputed for every line of this acquisition, so they reflect the
        // compensated values.
        const int index = Survey.IndexOf(&acq);
        for (SurveyLine& line : Survey.Lines)
            if (line.Acquisition == &acq)
                ComputeLineStats(line, acq, index, line.StartIndex, line.EndIndex, line.Name);
        // Taken after filtering and the line statistics, so this is exactly the state
        // UndoCompensation compares against.
        saved.After = Fingerprint(acq);
        // Every acquisition compensated in this run gets its own entry, and all of them share the
        // same fitted model, lambda and band.
        state.push_back({acq.Name, out.Report.Model, out.Report.Lambda, out.Report.BandLowHz,
                         out.Report.BandHighHz});
        out.Compensated.push_back(acq.Name);
    }
    WriteCompensationState(Extras, state);
    // Replaces any earlier undo record, so only the latest compensation can be undone.
    compensationUndo_ = std::move(undo);
    MarkChanged(kChangeData);
    NotifyRedraw();
    return out;
}

std::string CKelvorateDoc::UndoCompensation() {
    if (!compensationUndo_) return "There is no heading compensation to undo.";
    const CompensationUndo& undo = *compensationUndo_;
    // Every saved acquisition must still be in the survey with the data the compensation left.
    for (const CompensationUndo::Acquisition& saved : undo.Acquisitions) {
        // An index below zero means the acquisition left the survey. Any failed check discards the
        // undo record, so later attempts get the "nothing to undo" message.
        const int index = Survey.IndexOf(saved.Acq);
        if (index < 0 || saved.Acq->Records.size() != saved.Mag.size() ||
            Fingerprint(*saved.Acq) != saved.After || undo.Lines.size() != Survey.Lines.size()) {
            compensationUndo_.reset();
            return "The heading compensation can no longer be undone: the compensated data have "
                   "changed since.";
        }
    }
    for (const CompensationUndo::Acquisition& saved : undo.Acquisitions) {
        // Looked up again through the survey so the acquisition is written through a non-const
        // reference; the checks above guarantee that the index and record count still match.
        CMagAcq& acq = *Survey.AcqAt(Survey.IndexOf(saved.Acq));
        for (std::size_t i = 0; i < acq.Records.size(); ++i) {
            acq.Records[i].Mag = saved.Mag[i];
            acq.Records[i].FltMag = saved.FltMag[i];
        }
        acq.BaseMode = saved.BaseMode;
    }
    // Extras are restored whole, so the compensation entries disappear along with any other
    // sidecar change made since.
    Survey.Lines = undo.Lines;
    Extras = undo.Extras;
    // An undo can run only once; the record is dropped after use.
    compensationUndo_.reset();
    MarkChanged(kChangeData);
    NotifyRedraw();
    return {};
}

}  // namespace kv
