// kelvorate-cli render and export-kml: the view's drawing into a picture of a chosen client size,
// on Qt's offscreen platform; both only read the project.
#include "cli/CliPlot.h"

#include <QSize>

#include "cli/CliCommands.h"
#include "common/Text.h"
#include "document/KelvorateDoc.h"
#include "export/KmlExport.h"
#include "view/PictureExport.h"
#include "view/PlotDraw.h"
#include "view/ProfilePlot.h"

namespace kv {

namespace {

constexpr int kDefaultWidthPx = 1200, kDefaultHeightPx = 900;
// Both sides of --size are limited to this value.
constexpr int kMaxSidePx = 16384;  // larger pictures exceed what the image writers handle well

// Splits the text at the first 'x' or 'X', and each side must parse as an integer from 16 to
// kMaxSidePx. For example, "800X600" gives 800 by 600, while "800" has no separator and is a usage
// error. Without --size the picture is 1200 by 900.
QSize SizeOption(const CliArgs& args) {
    if (!args.Has("--size")) return {kDefaultWidthPx, kDefaultHeightPx};
    const std::string text = args.Text("--size", "");
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) FailUsage("--size expects WxH, for example 1200x900");
    const int w = ParseInt(text.substr(0, x), "--size");
    const int h = ParseInt(text.substr(x + 1), "--size");
    if (w < 16 || h < 16 || w > kMaxSidePx || h > kMaxSidePx)
        FailUsage("--size must be between 16x16 and 16384x16384 pixels");
    return {w, h};
}

// Takes the usage message in `what`, which is shown unless there are exactly two positional
// arguments. Loads the project, requires at least one acquisition and applies --acq. The returned
// project path is ignored by both callers.
std::string OpenForDrawing(CKelvorateDoc& doc, const CliArgs& args, const char* what, CliIo& io) {
    if (args.Positional().size() != 2) FailUsage(what);
    const std::string project = args.Positional()[0];
    LoadProject(doc, project, false, io);
    RequireAcquisitions(doc, project);
    SelectAcquisition(doc, args);
    return project;
}

// The comparison ignores case, so "map.PNG" matches ".png". A path shorter than the extension
// never matches.
bool EndsWith(const std::string& path, const char* extension) {
    const std::string_view ext(extension);
    return path.size() >= ext.size() &&
           EqualsNoCase(std::string_view(path).substr(path.size() - ext.size()), ext);
}

}  // namespace

void RequireLines(const CKelvorateDoc& doc) {
    if (doc.Survey.Lines.empty()) Fail("the project has no survey lines; run autolines first");
}

int ImagePlotOption(const CKelvorateDoc& doc, const CliArgs& args) {
    // Uses the survey's stored plot type when it is an image type, and kFieldImage otherwise.
    const int fallback = IsImagePlotType(doc.Survey.PlotType) ? doc.Survey.PlotType : kFieldImage;
    const int plot = args.Int("--plot", fallback);
    if (!IsImagePlotType(plot)) FailUsage("--plot must be an image plot type: 4, 8, 9 or 10");
    return plot;
}

// Lines are required before gridding. The image notice is taken only after PrepareImage succeeds
// and goes to standard error, so it never mixes with the "Wrote" line.
void PrepareImageOrFail(CKelvorateDoc& doc, int plotType, CliIo& io) {
    RequireLines(doc);
    ProgressLine progress(io, "Gridding");
    if (!doc.PrepareImage(plotType, progress.Callback()))
        Fail("the image of plot type " + std::to_string(plotType) + " could not be gridded");
    if (const std::string notice = doc.TakeImageNotice(plotType); !notice.empty())
        io.Err << notice << "\n";
}

// --page N (from 1) of a profile plot type; the pages hold LinesPerPage lines each.
void ApplyPageOption(CKelvorateDoc& doc, const CliArgs& args, int plot) {
    // --page counts from 1 and is stored as the zero-based PageIndex. It is checked against
    // ProfilePageCount for the project's line count and LinesPerPage. For example, --page 3 sets
    // PageIndex 2.
    if (!args.Has("--page")) return;
    if (!IsProfilePlotType(plot))
        FailUsage("--page applies to the profile plot types 3, 5, 6 and 7");
    const int page = args.Int("--page", 1);
    const int pages =
        ProfilePageCount(static_cast<int>(doc.Survey.Lines.size()), doc.Profile.LinesPerPage);
    if (page < 1 || page > pages)
        FailUsage("--page must be between 1 and " + std::to_string(pages) + " for this project");
    doc.Profile.PageIndex = page - 1;
}

// The picture format comes from the output extension, and --plot defaults to the survey's current
// plot type. Image types are gridded first, profile types need lines, and any other type needs a
// current acquisition. The page, --hide and --fourth-difference settings are applied before
// drawing.
int CmdRender(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--plot", 1},
                               {"--size", 1},
                               {"--acq", 1},
                               {"--page", 1},
                               {"--hide", 0},
                               {"--fourth-difference", 0}});
    CKelvorateDoc doc;
    OpenForDrawing(doc, args, "render takes a project and an output picture", io);
    const std::string out = args.Positional()[1];
    // Png is only a starting value. Every accepted extension sets the format, and any other
    // extension is a usage error.
    PictureFormat format = PictureFormat::Png;
    if (EndsWith(out, ".png"))
        format = PictureFormat::Png;
    else if (EndsWith(out, ".jpg") || EndsWith(out, ".jpeg"))
        format = PictureFormat::Jpeg;
    else if (EndsWith(out, ".bmp"))
        format = PictureFormat::Bmp;
    else
        FailUsage("the picture must end in .png, .jpg or .bmp");
    const int plot = args.Int("--plot", doc.Survey.PlotType);
    if (plot < 0 || plot > 10) FailUsage("--plot must be 0 to 10");
    // The chosen plot type is stored in the document before drawing.
    doc.Survey.PlotType = plot;
    if (IsImagePlotType(plot))
        PrepareImageOrFail(doc, plot, io);
    else if (IsProfilePlotType(plot))
        RequireLines(doc);
    else if (!doc.Survey.Current())
        Fail("the project has no current acquisition; choose one with --acq N");
    ApplyPageOption(doc, args, plot);
    if (args.Has("--hide")) doc.Hide = true;
    if (args.Has("--fourth-difference")) doc.ToggleFourthDifference();
    EnsureParentFolder(out);
    PlotViews views;
    const std::string error = SavePlotImage(doc, views, SizeOption(args), out, format, 1.0, 1.0);
    if (!error.empty()) Fail(error);
    io.Out << "Wrote " << out << "\n";
    return kExitOk;
}

// Accepts only image plot types, which ImagePlotOption checks, and needs survey lines. On success
// it reports the .kml path and the picture path that KmlPicturePath derives from it.
int CmdExportKml(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--plot", 1}, {"--size", 1}, {"--acq", 1}});
    CKelvorateDoc doc;
    OpenForDrawing(doc, args, "export-kml takes a project and an output .kml file", io);
    const int plot = ImagePlotOption(doc, args);
    doc.Survey.PlotType = plot;
    RequireLines(doc);
    const std::string out = args.Positional()[1];
    EnsureParentFolder(out);
    PlotViews views;
    const std::string error = ExportKmlPicture(doc, views, SizeOption(args), out);
    if (!error.empty()) Fail(error);
    io.Out << "Wrote " << out << " and " << KmlPicturePath(out) << "\n";
    return kExitOk;
}

}  // namespace kv
