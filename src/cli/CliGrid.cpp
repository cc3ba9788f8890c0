// kelvorate-cli grid products: an image's grid by inverse distance or minimum curvature, and
// wavenumber-domain transforms of a GeoTIFF grid.
#include <boost/algorithm/string/predicate.hpp>
#include <cmath>
#include <utility>

#include "cli/CliCommands.h"
#include "common/TimeStamp.h"
#include "document/GridProducts.h"
#include "document/KelvorateDoc.h"
#include "processing/BackgroundField.h"

namespace kv {

namespace {

// Reads the required --op and turns its text into a TransformOp with ParseTransformOp. A missing
// option or an unknown name is a usage error.
TransformOp OpOption(const CliArgs& args) {
    if (!args.Has("--op")) FailUsage("transform needs --op");
    TransformOp op;
    if (!ParseTransformOp(args.Text("--op", ""), op))
        FailUsage("--op must be one of upward, vd, dx, dy, rtp, tga, tilt, microlevel");
    return op;
}

// --date YYYY-MM-DD as a decimal year.
double DateOption(const CliArgs& args) {
    // Without --date the result is 0.0, and Request stores it in DecimalYear. A given date must be
    // exactly 10 characters with a dash at index 4, and FromStrings must accept it with a midnight
    // time. For example "2021-07-01" becomes the decimal year of that day's midnight.
    if (!args.Has("--date")) return 0.0;
    TimeStamp stamp;
    const std::string date = args.Text("--date", "");
    if (date.size() != 10 || date[4] != '-' || !FromStrings(stamp, date, "00:00:00"))
        FailUsage("--date must be YYYY-MM-DD");
    return DecimalYear(stamp.TimeSeconds);
}

// --direction DEG --cutoff M --along M of micro-levelling; left out: from the survey's lines.
void DecorrugationOptions(const CliArgs& args, TransformParams& p) {
    // Any of the three options counts as given here, before the op is known. So they are rejected
    // for every op except microlevel rather than silently ignored.
    const bool given = args.Has("--direction") || args.Has("--cutoff") || args.Has("--along");
    if (p.Op != TransformOp::MicroLevel) {
        if (given) FailUsage("--direction, --cutoff and --along apply to --op microlevel");
        return;
    }
    DecorrugationParams& d = p.Decorrugation;
    // The NaN default marks an absent --direction. The finite check runs only when the option was
    // given, so a NaN value is never an error on its own.
    d.LineAzimuthDeg = args.Double("--direction", std::nan(""));
    if (args.Has("--direction") && !std::isfinite(d.LineAzimuthDeg))
        FailUsage("--direction must be the lines' azimuth in degrees");
    // Each pair ties an option name to the field it fills, and an absent option stores 0.0. The
    // negated test also catches NaN, so a given value must be finite and above zero.
    for (auto [name, value] : {std::pair{"--cutoff", &d.CutoffM}, {"--along", &d.AlongCutoffM}}) {
        *value = args.Double(name, 0.0);
        if (args.Has(name) && !(*value > 0 && std::isfinite(*value)))
            FailUsage(std::string(name) + " must be a positive wavelength in m");
    }
}

// Reads every transform option into one validated TransformRequest. OpOption runs first because
// the height rule and the micro-levelling rule depend on which op was chosen.
TransformRequest Request(const CliArgs& args) {
    TransformRequest request;
    TransformParams& p = request.Params;
    p.Op = OpOption(args);
    // --height is read and required only for upward continuation. The negated test rejects NaN as
    // well as negative heights.
    if (p.Op == TransformOp::Upward) {
        if (!args.Has("--height")) FailUsage("--op upward needs --height M");
        p.Height = args.Double("--height", 0.0);
        if (!(p.Height >= 0)) FailUsage("--height must be zero or more metres");
    }
    // --order is read and checked for every op and defaults to 1.
    p.Order = args.Int("--order", 1);
    if (p.Order < 1 || p.Order > kMaxDerivativeOrder)
        FailUsage("--order must be between 1 and " + std::to_string(kMaxDerivativeOrder));
    // Inclination and declination must be given together, and DirectionGiven records whether they
    // were. The defaults of 90 and 0 degrees are stored either way, and only the inclination is
    // range-checked.
    const bool incl = args.Has("--inclination"), decl = args.Has("--declination");
    if (incl != decl) FailUsage("give both --inclination and --declination, or neither");
    request.DirectionGiven = incl;
    p.FieldInclination = args.Double("--inclination", 90.0);
    p.FieldDeclination = args.Double("--declination", 0.0);
    if (!(std::abs(p.FieldInclination) <= 90.0))
        FailUsage("--inclination must lie between -90 and 90 degrees");
    request.DecimalYear = DateOption(args);
    DecorrugationOptions(args, p);
    return request;
}

// The transform of a project's image, as the desktop's "Grid Transforms..." makes and exports it.
std::string TransformProjectImage(const CliArgs& args, TransformRequest& request, CliIo& io) {
    // The --plot default of 4 is checked against the same four values that CmdGrid accepts.
    const int plot = args.Int("--plot", 4);
    if (plot != 4 && plot != 8 && plot != 9 && plot != 10)
        FailUsage("--plot must be 4, 8, 9 or 10");
    // A project supplies its own date, so --date is refused here instead of being ignored.
    if (args.Has("--date")) FailUsage("--date applies to raster files; a project has its own");
    CKelvorateDoc doc;
    // CmdTransform has already checked that there are exactly two positional arguments.
    const std::string project = args.Positional()[0], out = args.Positional()[1];
    LoadProject(doc, project, false, io);
    RequireAcquisitions(doc, project);
    SelectAcquisition(doc, args);
    doc.Survey.PlotType = plot;
    ProgressLine progress(io, "Transforming");
    GeoRaster result;
    // Progress is split so that the transform reports from 0 to 0.8 and the export from 0.8 to 1.
    // The export runs only when the transform returned no messages. Only the first message is
    // passed back, and an empty string means success.
    std::vector<std::string> messages =
        doc.TransformImage(plot, request, result, SubProgress(progress.Callback(), 0.0, 0.8));
    if (messages.empty())
        messages = doc.ExportRaster(result, out, SubProgress(progress.Callback(), 0.8, 1.0));
    return messages.empty() ? std::string() : messages.front();
}

}  // namespace

// Request validates every transform option before the input kind is known. Then a ".mag" input is
// handled as a project and any other input as a GeoTIFF grid file. Both paths write to the same
// output, whose parent folder is created first.
int CmdTransform(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--op", 1},
                               {"--height", 1},
                               {"--order", 1},
                               {"--inclination", 1},
                               {"--declination", 1},
                               {"--date", 1},
                               {"--direction", 1},
                               {"--cutoff", 1},
                               {"--along", 1},
                               {"--plot", 1},
                               {"--acq", 1}});
    if (args.Positional().size() != 2)
        FailUsage("transform takes an input GeoTIFF or project and an output GeoTIFF");
    TransformRequest request = Request(args);
    const std::string in = args.Positional()[0], out = args.Positional()[1];
    // The suffix test ignores case, so "site.MAG" is also taken as a project.
    const bool project = boost::algorithm::iends_with(in, ".mag");
    if (!project && (args.Has("--plot") || args.Has("--acq")))
        FailUsage("--plot and --acq apply to a project");
    EnsureParentFolder(out);
    std::string error;
    if (project) {
        error = TransformProjectImage(args, request, io);
    } else {
        ProgressLine progress(io, "Transforming");
        error = TransformGridFile(in, out, request, ProgramDirectory(), progress.Callback());
    }
    // The note is printed before the error check, so it appears even when the transform failed.
    if (!request.Note.empty()) io.Out << request.Note << "\n";
    if (!error.empty()) Fail(error);
    io.Out << "Wrote " << out << "\n";
    return kExitOk;
}

// With --method idw, params.Method keeps the GridProductParams default, and only "mincurv" sets it
// explicitly. The checks at 149 compare against InverseDistance, so --cell and --tension are
// accepted only when the method is minimum curvature.
int CmdGrid(const Words& words, CliIo& io) {
    const CliArgs args(
        words, {{"--method", 1}, {"--tension", 1}, {"--cell", 1}, {"--plot", 1}, {"--acq", 1}});
    if (args.Positional().size() != 2) FailUsage("grid takes a project and an output grid file");
    GridProductParams params;
    const std::string method = args.Text("--method", "idw");
    if (method == "mincurv")
        params.Method = GridMethod::MinimumCurvature;
    else if (method != "idw")
        FailUsage("--method must be idw or mincurv");
    params.Tension = args.Double("--tension", 0.25);
    // The negated range test also rejects a NaN tension.
    if (!(params.Tension >= 0.0 && params.Tension <= 1.0))
        FailUsage("--tension must lie between 0 and 1");
    // Without --cell, CellM stays 0.0, and the positive-size check applies only when the option is
    // given.
    params.CellM = args.Double("--cell", 0.0);
    if (args.Has("--cell") && !(params.CellM > 0)) FailUsage("--cell must be a positive size in m");
    // Only explicitly given values are refused for idw. The default tension and cell size are
    // still stored in params.
    if (params.Method == GridMethod::InverseDistance &&
        (args.Has("--cell") || args.Has("--tension")))
        FailUsage("--cell and --tension apply to --method mincurv");
    const int plot = args.Int("--plot", 4);
    if (plot != 4 && plot != 8 && plot != 9 && plot != 10)
        FailUsage("--plot must be 4, 8, 9 or 10");

    CKelvorateDoc doc;
    const std::string project = args.Positional()[0], out = args.Positional()[1];
    LoadProject(doc, project, false, io);
    RequireAcquisitions(doc, project);
    SelectAcquisition(doc, args);
    EnsureParentFolder(out);
    MinCurvReport report;
    std::vector<std::string> messages;
    {
        ProgressLine progress(io, "Gridding");
        messages = doc.ExportGridProduct(plot, out, params, &report, progress.Callback());
    }
    // The report is passed for every method, but it is printed only for minimum curvature.
    if (ReportMessages(messages, io)) return kExitFailure;
    if (params.Method == GridMethod::MinimumCurvature)
        io.Out << "Minimum curvature: " << report.Levels << " levels, " << report.Iterations
               << " iterations, last change " << report.LastChange << " (limit " << report.Limit
               << ")\n";
    io.Out << "Wrote " << out << "\n";
    return kExitOk;
}

}  // namespace kv
