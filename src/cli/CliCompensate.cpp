// kelvorate-cli compensate: the heading compensation of the document, with its report as text or
// as JSON.
#include <cmath>
#include <limits>

#include "cli/CliCommands.h"
#include "common/JsonWriter.h"
#include "document/CompensationModels.h"

namespace kv {

namespace {

// Starts from CompensationRequest's default options and overrides each one only when its option is
// given. Every refusal goes through FailUsage, so it ends with the bad-usage status.
CompensationRequest ParseRequest(const CliArgs& args) {
    CompensationRequest request;
    // When --terms is absent, Int returns the default term count, so the default also passes
    // through the term-set check.
    request.Options.Terms = args.Int("--terms", request.Options.Terms);
    if (!IsCompensationTermSet(request.Options.Terms)) FailUsage("--terms expects 3, 9, 16 or 18");
    if (args.Has("--band")) {
        const std::string band = args.Text("--band", "");
        // The text is split at the first comma. "0.1,0.9" gives LO 0.1 and HI 0.9, while
        // "0.1,0.5,0.9" leaves "0.5,0.9" for ParseDouble to judge.
        const std::size_t comma = band.find(',');
        if (comma == std::string::npos) FailUsage("--band expects LO,HI in Hz, e.g. 0.1,0.9");
        request.Options.BandLowHz = ParseDouble(band.substr(0, comma), "--band");
        request.Options.BandHighHz = ParseDouble(band.substr(comma + 1), "--band");
        // The negated form also refuses NaN, since every comparison with NaN is false.
        if (!(request.Options.BandLowHz > 0.0 &&
              request.Options.BandHighHz > request.Options.BandLowHz))
            FailUsage("--band expects 0 < LO < HI");
    }
    // An absent --lambda reads as "auto", which leaves the request's default Lambda in place.
    const std::string lambda = args.Text("--lambda", "auto");
    if (lambda != "auto") {
        request.Options.Lambda = ParseDouble(lambda, "--lambda");
        // NaN fails the >= test and infinity fails isfinite, so only finite values of zero or more
        // get through.
        if (!(request.Options.Lambda >= 0.0) || !std::isfinite(request.Options.Lambda))
            FailUsage("--lambda expects a number >= 0 or auto");
    }
    request.FitOnly = args.Has("--fit-only");
    // All acquisitions are compensated unless --current is given.
    request.ApplyToAll = !args.Has("--current");
    return request;
}

// The JSON follows the report field by field. Coefficients and VIFs are keyed by the term names of
// the model's term set and indexed in step with them, so both vectors must hold at least as many
// entries as there are names.
void WriteJson(const CompensationOutcome& o, CliIo& io) {
    const CompensationReport& r = o.Report;
    const std::vector<std::string> names = CompensationTermNames(r.Model.Terms);
    JsonWriter j;
    j.BeginObject();
    j.Key("terms").Value(r.Model.Terms);
    j.Key("lambda").Value(r.Lambda);
    j.Key("lambda_from_cross_validation").Value(r.LambdaFromCrossValidation);
    j.Key("band_hz").BeginArray().Value(r.BandLowHz).Value(r.BandHighHz).EndArray();
    j.Key("fit_readings").Value(r.FitReadings);
    j.Key("condition_number").Value(r.ConditionNumber);  // null when singular
    j.Key("improvement_ratio").Value(r.ImprovementRatio);
    // This ratio comes from the outcome's survey figures, while the one above comes from the fit
    // report.
    j.Key("improvement_ratio_survey").Value(o.Survey.Ratio());
    j.Key("figure_of_merit_nT").Value(r.FigureOfMeritNt);
    j.Key("figure_of_merit_residual_nT").Value(r.FigureOfMeritResidualNt);
    j.Key("manoeuvres").Value(r.Manoeuvres);
    j.Key("rms_before_nT").Value(r.StdBeforeNt);
    j.Key("rms_after_nT").Value(r.StdAfterNt);
    j.Key("headings").BeginArray();
    for (const HeadingFigures& h : r.Headings) {
        j.BeginObject();
        j.Key("heading_deg").Value(h.HeadingDeg);
        j.Key("readings").Value(h.Readings);
        j.Key("rms_before_nT").Value(h.RmsBeforeNt);
        j.Key("rms_after_nT").Value(h.RmsAfterNt);
        j.EndObject();
    }
    j.EndArray();
    j.Key("coefficients").BeginObject();
    for (std::size_t i = 0; i < names.size(); ++i) j.Key(names[i]).Value(r.Model.Coefficients[i]);
    j.EndObject();
    j.Key("vif").BeginObject();
    for (std::size_t i = 0; i < names.size(); ++i) j.Key(names[i]).Value(r.Vif[i]);
    j.EndObject();
    j.Key("mean_interference_nT").Value(r.Model.MeanInterferenceNt);
    j.Key("compensated").BeginArray();
    for (const std::string& name : o.Compensated) j.Value(name);
    j.EndArray();
    j.Key("warnings").BeginArray();
    for (const std::string& w : o.Warnings) j.Value(w);
    j.EndArray();
    j.EndObject();
    io.Out << j.Text() << "\n";
}

void WriteText(const CompensationOutcome& o, CliIo& io) {
    for (const std::string& line : CompensationReportLines(o)) io.Out << line << "\n";
    // Warnings go to the error stream with a prefix, so standard output carries only the report
    // lines.
    for (const std::string& w : o.Warnings) io.Err << "warning: " << w << "\n";
}

}  // namespace

int CmdCompensate(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--terms", 1},
                               {"--band", 1},
                               {"--lambda", 1},
                               {"--fit-only", 0},
                               {"--json", 0},
                               {"--acq", 1},
                               {"--current", 0}});
    // Exactly one positional word is allowed, the project path. The options are checked before the
    // project is loaded, so a bad option fails without opening it.
    if (args.Positional().size() != 1) FailUsage("compensate takes one project");
    const CompensationRequest request = ParseRequest(args);
    const std::string project = args.Positional()[0];
    CKelvorateDoc doc;
    LoadProject(doc, project, false, io);
    // The acquisition is selected after loading, so --acq picks the current acquisition that
    // --current then narrows the work to.
    SelectAcquisition(doc, args);
    ProgressLine progress(io, "compensate");
    const CompensationOutcome outcome = doc.CompensateCommand(request, progress.Callback());
    // An error fails the command before anything is saved.
    if (!outcome.Error.empty()) Fail(project + ": " + outcome.Error);
    // The project is written only when at least one acquisition was compensated. A run that
    // compensated nothing leaves the file as it was.
    if (!outcome.Compensated.empty()) SaveProject(doc, project);
    if (args.Has("--json"))
        WriteJson(outcome, io);
    else
        WriteText(outcome, io);
    return kExitOk;
}

}  // namespace kv
