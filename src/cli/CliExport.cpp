// kelvorate-cli exports (CSV, per-acquisition CSV, GPX, XYZ, grid, GeoPackage) and the image
// settings. The exports only read the project; `image` saves its settings with it.
#include <boost/filesystem.hpp>
#include <set>

#include "cli/CliCommands.h"
#include "cli/CliPlot.h"
#include "document/DialogModels.h"
#include "document/KelvorateDoc.h"

namespace kv {

namespace {

// Shared opening for the export commands. It checks the exact positional count, with what as the
// usage message, loads the project, requires acquisitions and then applies --acq. It returns the
// first positional word, the project path.
std::string OpenProject(CKelvorateDoc& doc, const CliArgs& args, std::size_t positional,
                        const char* what, CliIo& io) {
    if (args.Positional().size() != positional) FailUsage(what);
    const std::string project = args.Positional()[0];
    LoadProject(doc, project, false, io);
    RequireAcquisitions(doc, project);
    SelectAcquisition(doc, args);
    return project;
}

// Files of the folder with the extension; the per-acquisition exports never replace a file, so
// what they wrote is what is new afterwards.
std::set<std::string> FilesWith(const std::string& folder, const std::string& extension) {
    std::set<std::string> names;
    // The error_code overload makes a missing or unreadable folder give an empty set instead of
    // throwing.
    boost::system::error_code ec;
    // The extension includes its dot and is compared case-sensitively, so "a.CSV" is not counted
    // as ".csv".
    for (const auto& entry : boost::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == extension) names.insert(entry.path().string());
    return names;
}

// Each name in after that is missing from before is printed, in the set's sorted order. With
// before {a.csv} and after {a.csv, b.csv, c.csv}, it prints b.csv, then c.csv.
void ListWritten(const std::set<std::string>& before, const std::set<std::string>& after,
                 CliIo& io) {
    for (const std::string& name : after)
        if (!before.count(name)) io.Out << "Wrote " << name << "\n";
}

}  // namespace

int CmdExportCsv(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--acq", 1}});
    CKelvorateDoc doc;
    OpenProject(doc, args, 2, "export-csv takes a project and an output file", io);
    const std::string out = args.Positional()[1];
    EnsureParentFolder(out);
    // A true result from ReportMessages means failure, and the "Wrote" line is then skipped.
    if (ReportMessages(doc.ExportTimeSeriesCsv(out), io)) return kExitFailure;
    io.Out << "Wrote " << out << "\n";
    return kExitOk;
}

int CmdExportAcqCsv(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--acq", 1}});
    CKelvorateDoc doc;
    OpenProject(doc, args, 2, "export-acq-csv takes a project and an output folder", io);
    const std::string folder = args.Positional()[1];
    EnsureFolder(folder);
    const std::set<std::string> before = FilesWith(folder, ".csv");
    // The new files are listed even when the export failed, so output that was partly written is
    // still named.
    const bool failed = ReportMessages(doc.ExportAcquisitionCsvFiles(folder), io);
    ListWritten(before, FilesWith(folder, ".csv"), io);
    return failed ? kExitFailure : kExitOk;
}

int CmdExportGpx(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--acq", 1}});
    CKelvorateDoc doc;
    OpenProject(doc, args, 2, "export-gpx takes a project and an output folder", io);
    const std::string folder = args.Positional()[1];
    EnsureFolder(folder);
    const std::set<std::string> before = FilesWith(folder, ".gpx");
    const bool failed = ReportMessages(doc.ExportGpx(folder), io);
    ListWritten(before, FilesWith(folder, ".gpx"), io);
    return failed ? kExitFailure : kExitOk;
}

int CmdExportXyz(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--spacing", 1}, {"--acq", 1}});
    CKelvorateDoc doc;
    OpenProject(doc, args, 2, "export-xyz takes a project and an output file", io);
    // Lines are required before --spacing is read, so a project without lines fails on that first.
    RequireLines(doc);
    // --spacing defaults to the project's profile resampling distance and is range-checked against
    // kProfileResampleRangeM.
    const double spacing =
        RangedDouble(args, "--spacing", doc.Profile.ResampleSpace,
                     Named(kProfileResampleRangeM, "profile resampling distance", "m"));
    const std::string out = args.Positional()[1];
    EnsureParentFolder(out);
    if (ReportMessages(doc.ExportXyz(out, spacing), io)) return kExitFailure;
    io.Out << "Wrote " << out << "\n";
    return kExitOk;
}

int CmdExportGrid(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--plot", 1}, {"--acq", 1}});
    CKelvorateDoc doc;
    OpenProject(doc, args, 2, "export-grid takes a project and an output file", io);
    const int plot = ImagePlotOption(doc, args);
    // The chosen plot's image is gridded before the export, which writes that grid.
    PrepareImageOrFail(doc, plot, io);
    const std::string out = args.Positional()[1];
    EnsureParentFolder(out);
    if (ReportMessages(doc.ExportGrid(plot, out), io)) return kExitFailure;
    io.Out << "Wrote " << out << "\n";
    return kExitOk;
}

int CmdExportGpkg(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--acq", 1}});
    CKelvorateDoc doc;
    OpenProject(doc, args, 2, "export-gpkg takes a project and an output file", io);
    const std::string out = args.Positional()[1];
    EnsureParentFolder(out);
    std::vector<std::string> messages;
    {
        ProgressLine progress(io, "Writing");
        messages = doc.ExportGeoPackage(out, progress.Callback());
    }
    if (ReportMessages(messages, io)) return kExitFailure;
    io.Out << "Wrote " << out << "\n";
    return kExitOk;
}

int CmdImage(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--plot", 1},
                               {"--resolution", 1},
                               {"--power", 1},
                               {"--resample", 1},
                               {"--levels", 2},
                               {"--reverse-colors", 0},
                               {"--default-colors", 0},
                               {"--upward", 1},
                               {"--downward", 1},
                               {"--method", 1},
                               {"--tension", 1},
                               {"--acq", 1}});
    CKelvorateDoc doc;
    const std::string project = OpenProject(doc, args, 1, "image takes one project", io);
    const int plot = ImagePlotOption(doc, args);
    // The project is saved at the end, so the chosen plot also stays the one shown.
    doc.Survey.PlotType = plot;  // the settings dialog works on the image shown

    // The editable settings start as a copy of what the project holds for the image shown.
    ImageDisplayModel settings = *OpenImageDisplay(doc);
    if (args.Has("--resolution")) {
        // A resolution that is not offered gives a negative index, for example 100, and is
        // refused.
        const int index = OfferedResolutionIndex(args.Int("--resolution", 64));
        if (index < 0) FailUsage("--resolution must be 64, 128, 256 or 512");
        settings.ResolutionIndex = index;
    }
    // Unlike the options below, --power is read without a Has guard, so the stored power also
    // passes through RangedInt.
    settings.IdwPower = RangedInt(args, "--power", settings.IdwPower,
                                  Named(kIdwPowerRange, "inverse-distance power", ""));
    if (args.Has("--resample"))
        settings.ResampleSpace =
            RangedDouble(args, "--resample", settings.ResampleSpace,
                         Named(kImageResampleRangeM, "image resampling distance", "m"));
    const ValueRange height = Named(kContinuationHeightRangeM, "continuation height", "m");
    // Stored heights are not checked here: the continuation takes whatever the project holds.
    if (args.Has("--upward"))
        settings.UpwardHeight = RangedDouble(args, "--upward", settings.UpwardHeight, height);
    if (args.Has("--downward"))
        settings.DownwardHeight = RangedDouble(args, "--downward", settings.DownwardHeight, height);
    if (args.Has("--method")) {
        const std::string method = args.Text("--method", "");
        if (method != "idw" && method != "mincurv") FailUsage("--method must be idw or mincurv");
        // Only the two accepted names get this far, and anything other than mincurv maps to index
        // 0.
        settings.MethodIndex = method == "mincurv" ? 1 : 0;
    }
    if (args.Has("--tension"))
        settings.Tension = RangedDouble(args, "--tension", settings.Tension,
                                        Named(kTensionRange, "minimum-curvature tension", ""));
    // The settings are applied before gridding, so PrepareImageOrFail grids with the new
    // resolution, power, resampling and method.
    ApplyImageDisplay(doc, settings);

    // The project keeps image settings with a gridded image only; colours also need the grid's
    // value range and a colour table to change.
    PrepareImageOrFail(doc, plot, io);
    if (args.Has("--levels") || args.Has("--default-colors") || args.Has("--reverse-colors")) {
        // The settings are read again after gridding, because the colour options work on the new
        // grid's value range and colour table.
        settings = *OpenImageDisplay(doc);
        if (args.Has("--default-colors")) doc.DefaultImageColors(settings);
        if (args.Has("--levels")) {
            ColorRangeModel range;
            range.Min = ParseDouble(args.Values("--levels")[0], "--levels");
            range.Max = ParseDouble(args.Values("--levels")[1], "--levels");
            // ApplyColorRange returns the reason the range is refused, or an empty string when it
            // is taken. A refusal fails the command before anything is saved.
            const std::string refused = ApplyColorRange(settings, range);
            if (!refused.empty()) Fail(refused);
        }
        // Default colours are applied first, then the levels, and the reversal last, so with
        // several options the reversal acts on the final table.
        if (args.Has("--reverse-colors")) CKelvorateDoc::ReverseImageColors(settings);
        ApplyImageDisplay(doc, settings);
    }
    SaveProject(doc, project, io);
    const CMagImage& image = *doc.ImageOfPlotType(plot);
    io.Out << "Image of plot " << plot << ": " << image.Resolution << " x " << image.Resolution
           << " nodes, power " << image.IdwPower << ", resampling ";
    // A resampling distance of zero or less is reported as "as the profiles".
    if (image.ResampleSpace > 0)
        io.Out << image.ResampleSpace << " m";
    else
        io.Out << "as the profiles";
    io.Out << ", " << image.Levels.size() << " colour classes";
    // The first and last levels are printed as the from and to of the colour classes.
    if (!image.Levels.empty())
        io.Out << " from " << image.Levels.front() << " to " << image.Levels.back();
    io.Out << "\n";
    return kExitOk;
}

}  // namespace kv
