// kelvorate-cli processing and reshaping commands. Each opens the project, applies one document
// command with the values its dialog would hand back (options left out keep the dialog's initial
// values) and saves the project.
#include <iostream>

#include "cli/CliCommands.h"
#include "document/DialogRanges.h"
#include "document/KelvorateDoc.h"
#include "processing/BackgroundField.h"

namespace kv {

namespace {

const std::vector<OptionSpec> kApplyTo = {{"--acq", 1}, {"--current", 0}};

std::vector<OptionSpec> With(std::vector<OptionSpec> specs) {
    specs.insert(specs.end(), kApplyTo.begin(), kApplyTo.end());
    return specs;
}

// Opens the project named by the only positional argument and applies --acq.
std::string OpenForProcessing(CKelvorateDoc& doc, const CliArgs& args, const char* command,
                              CliIo& io) {
    if (args.Positional().size() != 1) FailUsage(std::string(command) + " takes one project");
    const std::string project = args.Positional()[0];
    LoadProject(doc, project, false, io);
    RequireAcquisitions(doc, project);
    SelectAcquisition(doc, args);
    return project;
}

// The current acquisition, which several dialogs open with; fails when there is none.
const CMagAcq& CurrentOrFail(const CKelvorateDoc& doc) {
    const CMagAcq* acq = doc.Survey.Current();
    if (!acq) Fail("the project has no current acquisition; choose one with --acq N");
    return *acq;
}

int Choice(const CliArgs& args, const std::string& option, const std::vector<std::string>& names,
           int fallback) {
    if (!args.Has(option)) return fallback;
    const std::string value = args.Text(option, "");
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == value) return static_cast<int>(i);
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : "|") + n;
    FailUsage(option + " expects " + list + ", not \"" + value + "\"");
}

}  // namespace

int CmdFilter(const Words& words, CliIo& io) {
    const CliArgs args(words, With({{"--cutoff", 1}, {"--no-filter", 0}, {"--background", 1}}));
    if (args.Has("--cutoff") && args.Has("--no-filter"))
        FailUsage("--cutoff and --no-filter exclude each other");
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "filter", io);
    // With --no-filter the stored cutoff is only kept, not used.
    const double cutoff =
        args.Has("--no-filter")
            ? doc.Survey.CutoffFrequency
            : RangedDouble(args, "--cutoff", doc.Survey.CutoffFrequency,
                           Named(kCutoffRangeHz, "cutoff frequency", "Hz"));
    const bool background =
        Choice(args, "--background", {"off", "on"}, doc.Survey.BackgroundRemoved ? 1 : 0) == 1;
    const std::vector<std::string> messages =
        doc.ApplyFilterCommand(cutoff, !args.Has("--current"), args.Has("--no-filter"),
                               background, ProgramDirectory());
    const bool failed = ReportMessages(messages, io);
    SaveProject(doc, project);
    if (args.Has("--no-filter")) io.Out << "Filtering disabled (FltMag = Mag)";
    else io.Out << "Low-pass filter cutoff " << cutoff << " Hz";
    io.Out << "; background field " << (doc.Survey.BackgroundRemoved ? "removed" : "not removed")
           << "\n";
    return failed ? kExitFailure : kExitOk;
}

int CmdBaseCorr(const Words& words, CliIo& io) {
    const CliArgs args(words, With({{"--mode", 1}, {"--offset", 1}}));
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "basecorr", io);
    // The dialog opens on the current acquisition's mode, "Corr. by Flt. Data" when it has none.
    const CMagAcq* current = doc.Survey.Current();
    const int initial = (current && current->BaseMode > 0) ? current->BaseMode - 1 : 2;
    const int choice = Choice(args, "--mode", {"none", "raw", "flt"}, initial);
    const double offset = RangedDouble(args, "--offset", doc.Survey.BaseCorrectedOffset,
                                       Named(kBaseOffsetRangeNt, "base-corrected offset", "nT"));
    doc.BaseCorrectionCommand(choice, offset, !args.Has("--current"));
    SaveProject(doc, project);
    for (const CMagAcq& acq : doc.Survey.Acquisitions) {
        io.Out << acq.Name << ": BaseMode " << acq.BaseMode << ", LevelSource " << acq.LevelSource
               << (acq.HasBase ? "" : " (no base values)") << "\n";
    }
    return kExitOk;
}

int CmdAutoLines(const Words& words, CliIo& io) {
    const CliArgs args(words, With({{"--method", 1}, {"--azimuth-diff", 1}, {"--min-space", 1},
                                    {"--min-length", 1}}));
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "autolines", io);
    const CMagAcq& current = CurrentOrFail(doc);
    const int method = Choice(args, "--method", {"azimuth", "space", "both"}, current.AutoLineMethod);
    const double azimuthDiff =
        RangedDouble(args, "--azimuth-diff", current.AzimuthDiff,
                     Named(kAzimuthDiffRangeDeg, "line azimuth difference", "degrees"));
    const double minSpace = RangedDouble(args, "--min-space", current.MinReadSpace,
                                         Named(kMinReadSpaceRangeM, "minimum read space", "m"));
    const double minLength = RangedDouble(args, "--min-length", current.MinLineLength,
                                          Named(kMinLineLengthRangeM, "minimum line length", "m"));
    doc.AutoLineCommand(method, azimuthDiff, minSpace, minLength, !args.Has("--current"));
    SaveProject(doc, project);
    io.Out << doc.Survey.Lines.size() << " lines\n";
    for (const SurveyLine& line : doc.Survey.Lines) {
        io.Out << "  " << line.Name << ": acquisition " << line.AcqIndex << ", records "
               << line.StartIndex << "-" << line.EndIndex << ", azimuth " << line.Azimuth
               << ", length " << line.Length << " m, level correction " << line.LevelCorrection
               << " nT\n";
    }
    return kExitOk;
}

int CmdLevel(const Words& words, CliIo& io) {
    const CliArgs args(words, With({{"--source", 1}, {"--auto", 0}, {"--remove-median", 0}}));
    if (args.Has("--remove-median") && !args.Has("--auto"))
        FailUsage("--remove-median goes with --auto");
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "level", io);
    const CMagAcq& current = CurrentOrFail(doc);
    const int source = Choice(args, "--source", {"raw", "flt", "base"}, current.LevelSource);
    doc.LevelCorrectionCommand(source, args.Has("--auto"), args.Has("--remove-median"),
                               !args.Has("--current"));
    SaveProject(doc, project);
    for (const CMagAcq& acq : doc.Survey.Acquisitions)
        io.Out << acq.Name << ": LevelSource " << acq.LevelSource << "\n";
    for (const SurveyLine& line : doc.Survey.Lines)
        io.Out << "  " << line.Name << ": level correction " << line.LevelCorrection << " nT\n";
    return kExitOk;
}

int CmdRecords(const Words& words, CliIo& io) {
    const CliArgs args(words,
                       With({{"--enable-all", 0}, {"--disable-all", 0}, {"--delete-disabled", 0}}));
    const int actions = args.Has("--enable-all") + args.Has("--disable-all") +
                        args.Has("--delete-disabled");
    if (actions != 1) FailUsage("records takes one of --enable-all, --disable-all, --delete-disabled");
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "records", io);
    const bool all = !args.Has("--current");
    if (args.Has("--delete-disabled")) {
        doc.DeleteDisabledRecords(all);
    } else {
        doc.EnableAllRecords(args.Has("--enable-all"), all);
    }
    SaveProject(doc, project);
    for (const CMagAcq& acq : doc.Survey.Acquisitions) {
        std::size_t enabled = 0;
        for (const CMagRecord& r : acq.Records) enabled += r.MagValid;
        io.Out << acq.Name << ": " << acq.Records.size() << " records, " << enabled
               << " enabled\n";
    }
    return kExitOk;
}

int CmdSplit(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--parts", 1}, {"--delete-original", 0}, {"--acq", 1}});
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "split", io);
    CurrentOrFail(doc);
    const int parts = args.Int("--parts", 4);   // the split dialog opens with 4
    if (parts <= 0) FailUsage("--parts must be a positive whole number");
    doc.SplitCurrentAcquisition(parts, args.Has("--delete-original"));
    SaveProject(doc, project);
    for (const CMagAcq& acq : doc.Survey.Acquisitions)
        io.Out << acq.Name << ": " << acq.Records.size() << " records\n";
    return kExitOk;
}

int CmdCombine(const Words& words, CliIo& io) {
    const CliArgs args(words, {});
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "combine", io);
    doc.CombineAllAcquisitions();
    SaveProject(doc, project);
    for (const CMagAcq& acq : doc.Survey.Acquisitions)
        io.Out << acq.Name << ": " << acq.Records.size() << " records\n";
    return kExitOk;
}

int CmdDeleteAcq(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--acq", 1}});
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "delete-acq", io);
    const std::string name = CurrentOrFail(doc).Name;
    doc.DeleteCurrentAcquisition();
    SaveProject(doc, project);
    io.Out << "Deleted " << name << "; " << doc.Survey.Acquisitions.size()
           << " acquisition(s) left\n";
    return kExitOk;
}

}  // namespace kv
