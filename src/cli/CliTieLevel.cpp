// kelvorate-cli crossovers and tielevel: the crossover table of the survey's lines and the
// levelling of the lines against each other at their crossovers.
#include "cli/CliCommands.h"
#include "common/JsonWriter.h"
#include "document/KelvorateDoc.h"

namespace kv {

namespace {

// Maps --source to a source constant. Without the option, kSourceOfAcquisition is used. Any other
// value, including an empty one, goes to FailUsage with the text quoted.
int SourceOption(const CliArgs& args) {
    if (!args.Has("--source")) return kSourceOfAcquisition;
    const std::string value = args.Text("--source", "");
    if (value == "raw") return kSourceRaw;
    if (value == "flt") return kSourceFiltered;
    if (value == "base") return kSourceBaseCorrected;
    FailUsage("--source expects raw|flt|base, not \"" + value + "\"");
}

// Both the misties_before and misties_after blocks of the JSON report use this layout, with the
// fields count, mean, std and rms.
void WriteStats(JsonWriter& j, const char* key, const MistieStats& s) {
    j.Key(key).BeginObject();
    j.Key("count").Value(s.Count);
    j.Key("mean").Value(s.Mean);
    j.Key("std").Value(s.Std);
    j.Key("rms").Value(s.Rms);
    j.EndObject();
}

// The name is an empty string when LineAcquisition finds no acquisition for the line, so the JSON
// "acquisition" field is written for every line.
std::string AcquisitionName(const CKelvorateDoc& doc, const SurveyLine& line) {
    const CMagAcq* acq = LineAcquisition(doc.Survey, line);
    return acq ? acq->Name : std::string();
}

// Builds the whole report as one object: the mode, one entry per corrected line, then the mistie
// statistics before and after. It goes to io.Out as a single line.
void WriteTieJson(const CKelvorateDoc& doc, const TieLevelResult& r, CliIo& io) {
    JsonWriter j;
    j.BeginObject();
    // The model's value is cast to a char and written as a one-character string.
    j.Key("mode").Value(std::string(1, static_cast<char>(r.Model)));
    j.Key("lines").BeginArray();
    for (const TieLineCorrection& c : r.Lines) {
        // c.Line indexes doc.Survey.Lines, so the line indices in the result must refer to the
        // document's current line list.
        const SurveyLine& line = doc.Survey.Lines[c.Line];
        j.BeginObject();
        j.Key("name").Value(line.Name);
        j.Key("acquisition").Value(AcquisitionName(doc, line));
        j.Key("crossings").Value(c.Crossings);
        j.Key("coefficients").BeginArray();
        for (double v : c.Coefficients) j.Value(v);
        j.EndArray();
        j.Key("rms_before").Value(c.RmsBefore);
        j.Key("rms_after").Value(c.RmsAfter);
        j.EndObject();
    }
    j.EndArray();
    WriteStats(j, "misties_before", r.Before);
    WriteStats(j, "misties_after", r.After);
    j.EndObject();
    io.Out << j.Text() << "\n";
}

// This suffix must match the scaling in DriftShown. Every model other than Distance is shown as a
// rate per hour.
const char* UnitOfDrift(TieModel model) {
    return model == TieModel::Distance ? " nT/km" : " nT/h";
}
// The rate is per metre for Distance and per second otherwise. For example, 0.0005 per metre
// becomes 0.5 nT/km, and 0.0002 per second becomes 0.72 nT/h.
double DriftShown(TieModel model, double rate) {
    return model == TieModel::Distance ? rate * 1000.0 : rate * 3600.0;
}

void WriteTieText(const CKelvorateDoc& doc, const TieLevelResult& r, CliIo& io) {
    auto stats = [&](const char* when, const MistieStats& s) {
        io.Out << "Mis-ties " << when << ": " << s.Count << " crossovers, mean " << s.Mean
               << " nT, std " << s.Std << " nT, RMS " << s.Rms << " nT\n";
    };
    stats("before", r.Before);
    // The trailing space pads "after" to the width of "before", so the two summaries line up.
    stats("after ", r.After);
    for (const TieLineCorrection& c : r.Lines) {
        io.Out << "  " << doc.Survey.Lines[c.Line].Name << ": " << c.Crossings << " crossings";
        // Coefficients is read only for lines with crossings. Element 0 is the constant shift, and
        // a second element, where present, is the drift rate.
        if (c.Crossings > 0) {
            io.Out << ", correction " << c.Coefficients[0] << " nT";
            if (c.Coefficients.size() > 1)
                io.Out << " + " << DriftShown(r.Model, c.Coefficients[1]) << UnitOfDrift(r.Model);
            io.Out << ", RMS " << c.RmsBefore << " -> " << c.RmsAfter << " nT";
        }
        io.Out << "\n";
    }
}

// Loads the project (which must hold acquisitions) and applies --acq.
void OpenSurvey(CKelvorateDoc& doc, const std::string& project, const CliArgs& args, CliIo& io) {
    // The project is loaded before the acquisition checks and the --acq selection, because both
    // work on the loaded survey.
    LoadProject(doc, project, false, io);
    RequireAcquisitions(doc, project);
    SelectAcquisition(doc, args);
}

}  // namespace

// Reads --source before loading the project, so a bad value is reported before any file work. The
// export, the optional track report and the summary all use the same source.
int CmdCrossovers(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--source", 1}, {"--tracks", 1}, {"--acq", 1}});
    if (args.Positional().size() != 2) FailUsage("crossovers takes a project and an output file");
    const std::string project = args.Positional()[0], out = args.Positional()[1];
    const int source = SourceOption(args);
    CKelvorateDoc doc;
    OpenSurvey(doc, project, args, io);
    ProgressLine progress(io, "crossovers");
    EnsureParentFolder(out);
    // A true result from ReportMessages ends the command with kExitFailure, before the track
    // report or the summary is written.
    if (ReportMessages(doc.ExportCrossovers(out, source, progress.Callback()), io))
        return kExitFailure;
    // The table is requested again from the document so that the summary counts and the track
    // report match the export.
    const CrossoverTable table = doc.Crossovers(source);
    if (args.Has("--tracks"))
        WriteReportFile(doc, args.Text("--tracks", ""), LineTrackLines(doc.Survey, table.Tracks));
    io.Out << table.Crossings.size() << " crossovers of " << table.Tracks.size()
           << " lines written to " << out << "\n";
    return kExitOk;
}

int CmdTieLevel(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--mode", 1}, {"--source", 1}, {"--json", 0}, {"--acq", 1}});
    if (args.Positional().size() != 1) FailUsage("tielevel takes one project");
    const std::string project = args.Positional()[0];
    // The mode defaults to "c". The length is tested before mode[0] is read, so "" and "cd" are
    // rejected without reading past the string.
    const std::string mode = args.Text("--mode", "c");
    TieModel model = TieModel::Constant;
    if (mode.size() != 1 || !ParseTieModel(mode[0], model))
        FailUsage("--mode expects c|d|t, not \"" + mode + "\"");
    const int source = SourceOption(args);
    CKelvorateDoc doc;
    OpenSurvey(doc, project, args, io);
    ProgressLine progress(io, "tielevel");
    const TieLevelResult result = doc.TieLevelCommand(model, source, progress.Callback());
    // The project name is prefixed to the levelling error.
    if (!result.Error.empty()) Fail(project + ": " + result.Error);
    // The project is saved before the report is printed, in either the JSON or the text form.
    SaveProject(doc, project);
    if (args.Has("--json"))
        WriteTieJson(doc, result, io);
    else
        WriteTieText(doc, result, io);
    return kExitOk;
}

}  // namespace kv

namespace kv {

// After levelling against the tie lines, their lines can go (the image's blanking outline runs
// through the line ends in line order, which lines across the survey would fold) while the
// survey lines keep the corrections the ties gave them.
int CmdDeleteLines(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--acq", 1}, {"--all", 0}});
    if (args.Positional().size() != 1) FailUsage("delete-lines takes one project");
    // At least one of --acq or --all is required. Only --all is passed on to DeleteLineCommand.
    if (!args.Has("--acq") && !args.Has("--all")) FailUsage("delete-lines takes --acq N or --all");
    const std::string project = args.Positional()[0];
    CKelvorateDoc doc;
    OpenSurvey(doc, project, args, io);
    // The line count is taken before deletion, so the printed number is the difference between the
    // two counts.
    const std::size_t before = doc.Survey.Lines.size();
    doc.DeleteLineCommand(args.Has("--all"));
    SaveProject(doc, project);
    io.Out << before - doc.Survey.Lines.size() << " lines deleted, " << doc.Survey.Lines.size()
           << " left\n";
    return kExitOk;
}

}  // namespace kv
