// kelvorate-cli processing and reshaping commands. Each opens the project, applies one document
// command with the values its dialog would hand back (options left out keep the dialog's initial
// values) and saves the project.
#include <iostream>

#include "cli/CliCommands.h"
#include "document/DialogModels.h"
#include "document/KelvorateDoc.h"
#include "processing/BackgroundField.h"

namespace kv {

namespace {

// The two options every processing command shares. --acq takes one value, the acquisition number,
// and --current takes none.
const std::vector<OptionSpec> kApplyTo = {{"--acq", 1}, {"--current", 0}};

// Takes the specs by value, appends the shared options to them and returns the result. CmdCombine
// and CmdDeleteAcq do not use it: combine accepts no option at all, and delete-acq accepts only
// --acq.
std::vector<OptionSpec> With(std::vector<OptionSpec> specs) {
    specs.insert(specs.end(), kApplyTo.begin(), kApplyTo.end());
    return specs;
}

// Opens the project named by the only positional argument and applies --acq.
std::string OpenForProcessing(CKelvorateDoc& doc, const CliArgs& args, const char* command,
                              CliIo& io) {
    // Zero or several positional words fail here, before LoadProject, so no lock is taken and
    // nothing is read.
    if (args.Positional().size() != 1) FailUsage(std::string(command) + " takes one project");
    const std::string project = args.Positional()[0];
    // Order matters here. The load must come first, and SelectAcquisition must follow
    // RequireAcquisitions because it checks N against the loaded acquisition count.
    LoadProject(doc, project, false, io);
    RequireAcquisitions(doc, project);
    SelectAcquisition(doc, args);
    return project;
}

// The current acquisition, which several dialogs open with; fails when there is none.
const CMagAcq& CurrentOrFail(const CKelvorateDoc& doc) {
    // Current() can return null, so the pointer is checked before the reference is formed.
    const CMagAcq* acq = doc.Survey.Current();
    if (!acq) Fail("the project has no current acquisition; choose one with --acq N");
    return *acq;
}

// Maps the option's text to its index in names, matched exactly and case-sensitively. An absent
// option returns fallback, the dialog's stored value. For example, --mode flt with {"none", "raw",
// "flt"} gives 2. An unknown word fails with the names joined by "|", as "none|raw|flt". FailUsage
// never returns, so the function needs no final return.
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
    // Both option exclusions are checked before the project is loaded, so misuse costs no lock
    // wait.
    const CliArgs args(words, With({{"--cutoff", 1}, {"--no-filter", 0}, {"--background", 1}}));
    if (args.Has("--cutoff") && args.Has("--no-filter"))
        FailUsage("--cutoff and --no-filter exclude each other");
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "filter", io);
    // The dialog's model is copied, so the options below change only this copy until
    // ApplyLowPassFilter uses it.
    LowPassFilterModel model = *OpenLowPassFilter(doc);
    // With --no-filter the stored cutoff is only kept, not used.
    if (!args.Has("--no-filter"))
        model.CutoffHz = RangedDouble(args, "--cutoff", model.CutoffHz,
                                      Named(kCutoffRangeHz, "cutoff frequency", "Hz"));
    // "off" maps to index 0 and "on" to 1. The fallback turns the stored bool into that index.
    model.BackgroundRemoval =
        Choice(args, "--background", {"off", "on"}, model.BackgroundRemoval ? 1 : 0) == 1;
    model.DisableFiltering = args.Has("--no-filter");
    if (args.Has("--current")) model.ApplyTo = kApplyToCurrent;
    // Kept before the apply call so that the summary prints the cutoff handed to the filter.
    const double cutoff = model.CutoffHz;
    const std::vector<std::string> messages = ApplyLowPassFilter(doc, model, ProgramDirectory());
    // Messages from the filter do not stop the save. They only turn the exit status into
    // kExitFailure.
    const bool failed = ReportMessages(messages, io);
    SaveProject(doc, project, io);
    if (args.Has("--no-filter"))
        io.Out << "Filtering disabled (FltMag = Mag)";
    else
        io.Out << "Low-pass filter cutoff " << cutoff << " Hz";
    // Reads the document after the apply, so it reports what the survey holds rather than what
    // --background asked for.
    io.Out << "; background field " << (doc.Survey.BackgroundRemoved ? "removed" : "not removed")
           << "\n";
    return failed ? kExitFailure : kExitOk;
}

int CmdBaseCorr(const Words& words, CliIo& io) {
    const CliArgs args(words, With({{"--mode", 1}, {"--offset", 1}}));
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "basecorr", io);
    BaseCorrectionSettings model = *OpenBaseCorrection(doc);
    // Index 0 is none, 1 is raw and 2 is flt, stored straight into model.Choice.
    model.Choice = Choice(args, "--mode", {"none", "raw", "flt"}, model.Choice);
    model.OffsetNt = RangedDouble(args, "--offset", model.OffsetNt,
                                  Named(kBaseOffsetRangeNt, "base-corrected offset", "nT"));
    // Without --current, the dialog's stored ApplyToAll stays in force.
    if (args.Has("--current")) model.ApplyToAll = false;
    ApplyBaseCorrectionModel(doc, model);
    SaveProject(doc, project, io);
    // Lists every acquisition, even when only the current one was corrected.
    for (const CMagAcq& acq : doc.Survey.Acquisitions) {
        io.Out << acq.Name << ": BaseMode " << acq.BaseMode << ", LevelSource " << acq.LevelSource
               << (acq.HasBase ? "" : " (no base values)") << "\n";
    }
    return kExitOk;
}

int CmdAutoLines(const Words& words, CliIo& io) {
    const CliArgs args(
        words,
        With({{"--method", 1}, {"--azimuth-diff", 1}, {"--min-space", 1}, {"--min-length", 1}}));
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "autolines", io);
    // The returned reference is discarded. The call only makes the command fail before the dialog
    // model is opened when there is no current acquisition.
    CurrentOrFail(doc);
    AutoLineSettings model = *OpenAutoLine(doc);
    // Index 0 is azimuth, 1 is space and 2 is both.
    model.Method = Choice(args, "--method", {"azimuth", "space", "both"}, model.Method);
    model.AzimuthDiffDeg =
        RangedDouble(args, "--azimuth-diff", model.AzimuthDiffDeg,
                     Named(kAzimuthDiffRangeDeg, "line azimuth difference", "degrees"));
    model.MinReadSpaceM = RangedDouble(args, "--min-space", model.MinReadSpaceM,
                                       Named(kMinReadSpaceRangeM, "minimum read space", "m"));
    model.MinLineLengthM = RangedDouble(args, "--min-length", model.MinLineLengthM,
                                        Named(kMinLineLengthRangeM, "minimum line length", "m"));
    // Only narrows the scope: without --current the stored ApplyToAll is kept.
    if (args.Has("--current")) model.ApplyToAll = false;
    ApplyAutoLineModel(doc, model);
    SaveProject(doc, project, io);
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
    // Checked before loading, like the other option conflicts.
    if (args.Has("--remove-median") && !args.Has("--auto"))
        FailUsage("--remove-median goes with --auto");
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "level", io);
    CurrentOrFail(doc);
    LevelCorrectionModel model = *OpenLevelCorrection(doc);
    model.Source = Choice(args, "--source", {"raw", "flt", "base"}, model.Source);
    if (args.Has("--current")) model.ApplyTo = kApplyToCurrent;
    // The dialog's model is applied first; the auto level step runs after it and before the save.
    ApplyLevelCorrectionModel(doc, model);
    // The line definition dialog's "Auto. Calc. Level Corr. Value".
    if (args.Has("--auto")) AutoLevelLines(doc, args.Has("--remove-median"));
    SaveProject(doc, project, io);
    for (const CMagAcq& acq : doc.Survey.Acquisitions)
        io.Out << acq.Name << ": LevelSource " << acq.LevelSource << "\n";
    for (const SurveyLine& line : doc.Survey.Lines)
        io.Out << "  " << line.Name << ": level correction " << line.LevelCorrection << " nT\n";
    return kExitOk;
}

int CmdRecords(const Words& words, CliIo& io) {
    const CliArgs args(words,
                       With({{"--enable-all", 0}, {"--disable-all", 0}, {"--delete-disabled", 0}}));
    // Each bool adds 0 or 1, so giving both --enable-all and --disable-all counts 2 and is
    // refused, and giving none counts 0.
    const int actions =
        args.Has("--enable-all") + args.Has("--disable-all") + args.Has("--delete-disabled");
    if (actions != 1)
        FailUsage("records takes one of --enable-all, --disable-all, --delete-disabled");
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "records", io);
    // Without --current, the action covers every acquisition.
    const bool all = !args.Has("--current");
    if (args.Has("--delete-disabled")) {
        doc.DeleteDisabledRecords(all);
    } else {
        // actions is exactly 1 here, so a false first argument means --disable-all was given.
        doc.EnableAllRecords(args.Has("--enable-all"), all);
    }
    SaveProject(doc, project, io);
    for (const CMagAcq& acq : doc.Survey.Acquisitions) {
        std::size_t enabled = 0;
        // MagValid adds 0 or 1 to the enabled count.
        for (const CMagRecord& r : acq.Records) enabled += r.MagValid;
        io.Out << acq.Name << ": " << acq.Records.size() << " records, " << enabled << " enabled\n";
    }
    return kExitOk;
}

namespace {

// "Split Acquisition By Time Gap...": every acquisition, or the current one with --current.
void SplitAtGaps(CKelvorateDoc& doc, const CliArgs& args, CliIo& io) {
    // Reached only when --gap was given, so this rejects the option that belongs to the --parts
    // path.
    if (args.Has("--delete-original")) FailUsage("--delete-original goes with --parts, not --gap");
    SplitGapModel model = *OpenSplitGap(doc);
    model.Minutes =
        RangedInt(args, "--gap", model.Minutes, Named(kSplitGapRange, "time gap", "minutes"));
    if (args.Has("--current")) {
        CurrentOrFail(doc);
        model.ApplyTo = kApplyToCurrent;
    }
    // Unlike the filter's messages, these go to standard output and do not change the exit status.
    for (const std::string& message : ApplySplitGap(doc, model)) io.Out << message << "\n";
}

}  // namespace

int CmdSplit(const Words& words, CliIo& io) {
    const CliArgs args(words, With({{"--parts", 1}, {"--delete-original", 0}, {"--gap", 1}}));
    // Equal presence means both or neither was given, and both cases are refused.
    if (args.Has("--parts") == args.Has("--gap")) FailUsage("split takes either --parts or --gap");
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "split", io);
    if (args.Has("--gap")) {
        SplitAtGaps(doc, args, io);
    } else {
        // --acq still chooses which acquisition --parts splits.
        if (args.Has("--current"))
            FailUsage("--current goes with --gap; --parts splits the current acquisition");
        CurrentOrFail(doc);
        SplitPartsModel model = *OpenSplitParts(doc);
        // The check below also catches a stored Parts of zero or less when --parts is absent.
        model.Parts = args.Int("--parts", model.Parts);
        if (model.Parts <= 0) FailUsage("--parts must be a positive whole number");
        // Taken from the flag alone, not from the dialog's stored value.
        model.DeleteOriginal = args.Has("--delete-original");
        ApplySplitParts(doc, model);
    }
    SaveProject(doc, project, io);
    for (const CMagAcq& acq : doc.Survey.Acquisitions)
        io.Out << acq.Name << ": " << acq.Records.size() << " records\n";
    return kExitOk;
}

int CmdCombine(const Words& words, CliIo& io) {
    // With no specs, any word starting with "--" is an unknown option.
    const CliArgs args(words, {});
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "combine", io);
    doc.CombineAllAcquisitions();
    SaveProject(doc, project, io);
    for (const CMagAcq& acq : doc.Survey.Acquisitions)
        io.Out << acq.Name << ": " << acq.Records.size() << " records\n";
    return kExitOk;
}

int CmdDeleteAcq(const Words& words, CliIo& io) {
    // Only --acq is accepted, and it picks which acquisition is deleted.
    const CliArgs args(words, {{"--acq", 1}});
    CKelvorateDoc doc;
    const std::string project = OpenForProcessing(doc, args, "delete-acq", io);
    // The name is copied before deleting, because the reference would not survive
    // DeleteCurrentAcquisition.
    const std::string name = CurrentOrFail(doc).Name;
    doc.DeleteCurrentAcquisition();
    SaveProject(doc, project, io);
    // The count may be zero. SaveWith still writes such an emptied project.
    io.Out << "Deleted " << name << "; " << doc.Survey.Acquisitions.size()
           << " acquisition(s) left\n";
    return kExitOk;
}

}  // namespace kv
