/*
 * Connects the heading-compensation settings to the fit and its results. OpenHeadingCompensation
 * seeds a model from the default options, storing the term choice as an index into
 * kCompensationTermSets. CompensationRequestOf turns a model back into a request, and
 * CompensationReportLines renders a finished outcome as text lines.
 */
#include "document/CompensationModels.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace kv {

HeadingCompensationModel OpenHeadingCompensation(const CKelvorateDoc&) {
    HeadingCompensationModel m;
    // When the default Terms is not among the sets, the index equals the set count.
    // CompensationRequestOf clamps it later.
    const auto it = std::find(kCompensationTermSets.begin(), kCompensationTermSets.end(),
                              CompensationOptions().Terms);
    m.TermSet = static_cast<int>(it - kCompensationTermSets.begin());
    return m;
}

CompensationRequest CompensationRequestOf(const HeadingCompensationModel& model) {
    CompensationRequest request;
    const auto sets = static_cast<int>(kCompensationTermSets.size());
    // Clamping keeps any TermSet inside the array: with four sets, 7 selects index 3 and -2
    // selects index 0.
    request.Options.Terms =
        kCompensationTermSets[static_cast<std::size_t>(std::clamp(model.TermSet, 0, sets - 1))];
    request.Options.BandLowHz = model.BandLowHz;
    request.Options.BandHighHz = model.BandHighHz;
    // Automatic lambda travels as -1.0 and overrides the stored Lambda.
    request.Options.Lambda = model.AutoLambda ? -1.0 : model.Lambda;
    request.FitOnly = model.FitOnly;
    // Only kApplyToAll sets ApplyToAll; every other ApplyTo value gives false.
    request.ApplyToAll = model.ApplyTo == kApplyToAll;
    return request;
}

std::vector<std::string> CompensationReportLines(const CompensationOutcome& o) {
    const CompensationReport& r = o.Report;
    std::vector<std::string> lines;
    const auto add = [&lines](const std::ostringstream& text) { lines.push_back(text.str()); };
    {
        std::ostringstream t;
        t << r.Model.Terms << " terms, lambda " << r.Lambda
          << (r.LambdaFromCrossValidation ? " (cross-validated)" : "") << ", band " << r.BandLowHz
          << "-" << r.BandHighHz << " Hz, " << r.FitReadings << " readings";
        add(t);
    }
    {
        std::ostringstream t;
        t << "condition number " << r.ConditionNumber;
        add(t);
    }
    {
        std::ostringstream t;
        // The first ratio comes from the calibration report and the second from the survey
        // outcome.
        t << "improvement ratio " << r.ImprovementRatio << " (calibration), " << o.Survey.Ratio()
          << " (survey)";
        add(t);
    }
    {
        std::ostringstream t;
        t << "figure of merit " << r.FigureOfMeritNt << " nT over " << r.Manoeuvres
          << " manoeuvres, " << r.FigureOfMeritResidualNt << " nT left";
        add(t);
    }
    {
        std::ostringstream t;
        t << "band-passed spread " << r.StdBeforeNt << " nT before, " << r.StdAfterNt
          << " nT after";
        add(t);
    }
    for (const HeadingFigures& h : r.Headings) {
        std::ostringstream t;
        t << "  heading " << h.HeadingDeg << ": " << h.RmsBeforeNt << " -> " << h.RmsAfterNt
          << " nT RMS";
        add(t);
    }
    lines.push_back("coefficients (nT; eddy terms nT s) and variance-inflation factors:");
    const std::vector<std::string> names = CompensationTermNames(r.Model.Terms);
    // Stops at the shorter of names and coefficients. A missing VIF prints as 0.
    for (std::size_t i = 0; i < names.size() && i < r.Model.Coefficients.size(); ++i) {
        char text[96];
        // Name left-aligned in 9 columns, coefficient in 14 columns with 6 significant digits;
        // snprintf truncates beyond 95 characters.
        std::snprintf(text, sizeof text, "  %-9s %14.6g   VIF %.3g", names[i].c_str(),
                      r.Model.Coefficients[i], i < r.Vif.size() ? r.Vif[i] : 0.0);
        lines.push_back(text);
    }
    // An empty Compensated list produces the fit-only note instead of per-name lines.
    if (o.Compensated.empty()) lines.push_back("Nothing compensated (fit only)");
    for (const std::string& name : o.Compensated) lines.push_back("Compensated " + name);
    return lines;
}

}  // namespace kv
