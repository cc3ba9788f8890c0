// kelvorate-cli qc: the survey's quality-control report as text, JSON or CSV, and the disabling
// of the readings out of tolerance.
#include "cli/CliCommands.h"
#include "common/JsonWriter.h"
#include "common/Text.h"
#include "document/SurveyCheckModels.h"

namespace kv {

namespace {

// Ties each check's output name to its QcFigures member, so this one table drives the JSON, CSV
// and text reports alike.
struct CheckView {
    const char* Key;        // JSON and CSV name
    const char* Threshold;  // JSON name of its threshold
    QcCheck QcFigures::*Member;
};

// The order of entries sets the key order in JSON, the column order in CSV and the order of items
// in the text report.
const CheckView kChecks[] = {
    {"fourth_difference", "threshold_nT", &QcFigures::FourthDifference},
    {"diurnal_15s", "threshold_nT", &QcFigures::Diurnal15s},
    {"diurnal_60s", "threshold_nT", &QcFigures::Diurnal60s},
    {"line_spacing", "threshold_percent", &QcFigures::LineSpacing},
    {"height", "threshold_m", &QcFigures::Height},
    {"speed", "threshold_mps", &QcFigures::Speed},
};

// Writes into an object the caller has already opened. The speed check prints the min and max
// limits from the thresholds instead of q.Threshold, and the height check adds the minimum length.
void WriteFigures(JsonWriter& j, const QcFigures& f, const QcThresholds& t) {
    j.Key("readings").Value(f.Readings);
    for (const CheckView& c : kChecks) {
        const QcCheck& q = f.*c.Member;
        j.Key(c.Key).BeginObject();
        // Compares member pointers to single out the checks whose thresholds have a different
        // shape.
        if (c.Member == &QcFigures::Speed) {
            j.Key("min_mps").Value(t.SpeedMinMps);
            j.Key("max_mps").Value(t.SpeedMaxMps);
        } else {
            j.Key(c.Threshold).Value(q.Threshold);
        }
        if (c.Member == &QcFigures::Height) j.Key("min_length_m").Value(t.HeightMinLengthM);
        j.Key("readings").Value(q.Readings);
        j.Key("out_of_spec").Value(q.OutOfSpec);
        j.Key("longest_m").Value(q.LongestM);
        j.EndObject();
    }
}

// Returns an empty name when LineAcquisition finds no acquisition for the line.
std::string LineAcqName(const CMagSurvey& survey, const SurveyLine& line) {
    const CMagAcq* acq = LineAcquisition(survey, line);
    return acq ? acq->Name : std::string();
}

std::string JsonReport(const CMagSurvey& survey, const QcReport& r) {
    JsonWriter j;
    j.BeginObject();
    j.Key("fourth_difference_form")
        .Value("unnormalised: M(i-2) - 4M(i-1) + 6M(i) - 4M(i+1) + M(i+2)");
    j.Key("nominal_line_spacing_m").Value(r.NominalSpacingM);
    j.Key("survey").BeginObject();
    WriteFigures(j, r.Survey, r.Thresholds);
    j.EndObject();
    j.Key("lines").BeginArray();
    for (const QcLine& l : r.Lines) {
        // Each QcLine refers to its survey line by index into survey.Lines.
        const SurveyLine& line = survey.Lines[l.Line];
        j.BeginObject();
        j.Key("name").Value(line.Name);
        j.Key("acquisition").Value(LineAcqName(survey, line));
        WriteFigures(j, l.Figures, r.Thresholds);
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    return j.Text();
}

// Writes the line name, acquisition and readings, then three columns per check, so a row has 3 + 6
// × 3 = 21 fields. The longest stretch is written with one decimal.
std::string CsvRow(const std::string& name, const std::string& acq, const QcFigures& f) {
    std::string row = name;
    row.append(",").append(acq).append(",").append(std::to_string(f.Readings));
    for (const CheckView& c : kChecks) {
        const QcCheck& q = f.*c.Member;
        row.append(",").append(std::to_string(q.Readings));
        row.append(",").append(std::to_string(q.OutOfSpec));
        row.append(",").append(FormatFixed(q.LongestM, 1));
    }
    return row;
}

std::vector<std::string> CsvReport(const CMagSurvey& survey, const QcReport& r) {
    std::string header = "line,acquisition,readings";
    for (const CheckView& c : kChecks)
        header += std::string(",") + c.Key + "_readings," + c.Key + "_out_of_spec," + c.Key +
                  "_longest_m";
    // The header is followed by the whole-survey row, which has an empty acquisition, and then one
    // row per line.
    std::vector<std::string> rows = {header, CsvRow("survey", "", r.Survey)};
    for (const QcLine& l : r.Lines) {
        const SurveyLine& line = survey.Lines[l.Line];
        rows.push_back(CsvRow(line.Name, LineAcqName(survey, line), l.Figures));
    }
    return rows;
}

void TextReport(const CMagSurvey& survey, const QcReport& r, CliIo& io) {
    // Shared by the survey row and the line rows, printing each check as out-of-spec over
    // readings.
    auto figures = [&](const QcFigures& f) {
        io.Out << f.Readings << " readings";
        for (const CheckView& c : kChecks) {
            const QcCheck& q = f.*c.Member;
            io.Out << "; " << c.Key << " " << q.OutOfSpec << "/" << q.Readings << " out (longest "
                   << FormatFixed(q.LongestM, 1) << " m)";
        }
        io.Out << "\n";
    };
    io.Out << "Fourth difference in its unnormalised form (some tools divide it by 16).\n";
    io.Out << "Survey: ";
    figures(r.Survey);
    for (const QcLine& l : r.Lines) {
        io.Out << "  " << survey.Lines[l.Line].Name << ": ";
        figures(l.Figures);
    }
}

}  // namespace

int CmdQc(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--json", 0},
                               {"--csv", 1},
                               {"--disable", 0},
                               {"--threshold-4th", 1},
                               {"--threshold-diurnal-15s", 1},
                               {"--threshold-diurnal-60s", 1},
                               {"--threshold-spacing", 1},
                               {"--threshold-height", 1},
                               {"--height-length", 1},
                               {"--speed-min", 1},
                               {"--speed-max", 1},
                               {"--current", 0},
                               {"--acq", 1}});
    if (args.Positional().size() != 1) FailUsage("qc takes one project");
    const std::string project = args.Positional()[0];
    QualityControlModel model;
    QcThresholds& t = model.Thresholds;
    // Each threshold keeps the model's initial value unless its option is given.
    t.FourthDifferenceNt = args.Double("--threshold-4th", t.FourthDifferenceNt);
    t.Diurnal15sNt = args.Double("--threshold-diurnal-15s", t.Diurnal15sNt);
    t.Diurnal60sNt = args.Double("--threshold-diurnal-60s", t.Diurnal60sNt);
    t.SpacingPercent = args.Double("--threshold-spacing", t.SpacingPercent);
    t.HeightDeviationM = args.Double("--threshold-height", t.HeightDeviationM);
    t.HeightMinLengthM = args.Double("--height-length", t.HeightMinLengthM);
    t.SpeedMinMps = args.Double("--speed-min", t.SpeedMinMps);
    t.SpeedMaxMps = args.Double("--speed-max", t.SpeedMaxMps);
    // Thresholds are validated before the project is locked or read.
    if (std::string refused = CheckQcThresholds(t); !refused.empty()) FailUsage(refused);
    // Used only by the --disable step below, since the report itself is computed over the
    // thresholds alone.
    if (args.Has("--current")) model.ApplyTo = kApplyToCurrent;
    CKelvorateDoc doc;
    LoadProject(doc, project, false, io);
    RequireAcquisitions(doc, project);
    SelectAcquisition(doc, args);
    // The report is taken before any disabling, so it shows the readings as they were loaded.
    const QcReport report = doc.QualityControl(t);
    if (args.Has("--csv")) {
        WriteReportFile(doc, args.Text("--csv", ""), CsvReport(doc.Survey, report));
    }
    if (args.Has("--json"))
        io.Out << JsonReport(doc.Survey, report) << "\n";
    else
        TextReport(doc.Survey, report, io);
    // The project is saved only with --disable; otherwise the command leaves the file untouched.
    if (args.Has("--disable")) {
        const long long n = ApplyQualityControlDisable(doc, model);
        // The overload without io draws no progress line.
        SaveProject(doc, project);
        (args.Has("--json") ? io.Err : io.Out) << n << " readings out of tolerance disabled\n";
    }
    return kExitOk;
}

}  // namespace kv
