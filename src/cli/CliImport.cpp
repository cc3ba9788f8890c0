// kelvorate-cli import, base and heading-cal: the document's import commands with the files named
// on the command line. A failing file is reported and the others are still imported; the project
// is saved with what was read and the status is 1. Warnings (rows dropped, a log already in the
// survey) go to standard error too but leave the status 0.
#include "cli/CliCommands.h"
#include "document/KelvorateDoc.h"

namespace kv {

namespace {

const char* LayoutName(int csvFormat) {
    switch (csvFormat) {
        case 0:
            return "standard";
        case 1:
            return "with Signal column";
        case 2:
            return "seven-column";
        default:
            return "unknown";
    }
}

}  // namespace

int CmdImport(const Words& words, CliIo& io) {
    const CliArgs args(words, {});
    if (args.Positional().size() < 2) FailUsage("import needs a project and at least one log");
    const std::string project = args.Positional()[0];
    CKelvorateDoc doc;
    LoadProject(doc, project, true, io);
    const std::vector<std::string> logs(args.Positional().begin() + 1, args.Positional().end());
    const std::size_t before = doc.Survey.Acquisitions.size();
    std::vector<std::string> messages;
    {
        ProgressLine progress(io, "Importing");
        messages = doc.ImportCsvFiles(logs, progress.Callback());
    }
    const bool failed = ReportMessages(messages, io);
    ReportMessages(doc.ImportWarnings, io);  // told, but not a failure
    // A log whose name the survey already holds is not added: with no log added at all, the
    // command did nothing it was asked to.
    if (doc.Survey.Acquisitions.size() == before)
        Fail("nothing was imported; project " + project + " not written");
    SaveProject(doc, project, io);
    int index = 0;
    for (const CMagAcq& acq : doc.Survey.Acquisitions) {
        io.Out << index++ << "  " << acq.Name << ": " << LayoutName(acq.CsvFormat) << " layout, "
               << acq.Records.size() << " records, " << acq.SampleRate << " Hz\n";
    }
    return failed ? kExitFailure : kExitOk;
}

int CmdBase(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--use-backup", 0}, {"--acq", 1}});
    if (args.Positional().size() < 2) FailUsage("base needs a project and at least one base file");
    const std::string project = args.Positional()[0];
    CKelvorateDoc doc;
    LoadProject(doc, project, false, io);
    SelectAcquisition(doc, args);
    RequireAcquisitions(doc, project);
    const bool useBackup = args.Has("--use-backup");
    const std::vector<std::string> files(args.Positional().begin() + 1, args.Positional().end());
    const std::vector<std::string> messages =
        doc.ImportBaseFiles(files, [useBackup] { return useBackup; });
    const bool failed = ReportMessages(messages, io);
    ReportMessages(doc.ImportWarnings, io);  // told, but not a failure
    SaveProject(doc, project, io);
    for (const CMagAcq& acq : doc.Survey.Acquisitions) {
        io.Out << acq.Name << ": ";
        if (acq.HasBase)
            io.Out << "base values attached, base rate " << acq.BaseSampleRate << " Hz\n";
        else
            io.Out << "no base values\n";
    }
    return failed ? kExitFailure : kExitOk;
}

int CmdHeadingCal(const Words& words, CliIo& io) {
    const CliArgs args(words, {});
    if (args.Positional().size() != 2) FailUsage("heading-cal needs a project and one log");
    const std::string project = args.Positional()[0];
    CKelvorateDoc doc;
    LoadProject(doc, project, false, io);
    const bool failed = ReportMessages(doc.ImportHeadingCal(args.Positional()[1]), io);
    ReportMessages(doc.ImportWarnings, io);  // told, but not a failure
    SaveProject(doc, project, io);
    io.Out << doc.Survey.HeadingCalRecords.size() << " heading-calibration readings\n";
    return failed ? kExitFailure : kExitOk;
}

}  // namespace kv
