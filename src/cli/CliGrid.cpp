// kelvorate-cli grid products: wavenumber-domain transforms of a GeoTIFF grid.
#include <cmath>

#include "cli/CliCommands.h"
#include "common/TimeStamp.h"
#include "document/GridProducts.h"
#include "processing/BackgroundField.h"

namespace kv {

namespace {

TransformOp OpOption(const CliArgs& args) {
    if (!args.Has("--op")) FailUsage("transform needs --op");
    TransformOp op;
    if (!ParseTransformOp(args.Text("--op", ""), op))
        FailUsage("--op must be one of upward, vd, dx, dy, rtp, tga, tilt");
    return op;
}

// --date YYYY-MM-DD as a decimal year.
double DateOption(const CliArgs& args) {
    if (!args.Has("--date")) return 0.0;
    TimeStamp stamp;
    const std::string date = args.Text("--date", "");
    if (date.size() != 10 || date[4] != '-' || !FromStrings(stamp, date, "00:00:00"))
        FailUsage("--date must be YYYY-MM-DD");
    return DecimalYear(stamp.TimeSeconds);
}

TransformRequest Request(const CliArgs& args) {
    TransformRequest request;
    TransformParams& p = request.Params;
    p.Op = OpOption(args);
    if (p.Op == TransformOp::Upward) {
        if (!args.Has("--height")) FailUsage("--op upward needs --height M");
        p.Height = args.Double("--height", 0.0);
        if (!(p.Height >= 0)) FailUsage("--height must be zero or more metres");
    }
    p.Order = args.Int("--order", 1);
    if (p.Order < 1 || p.Order > kMaxDerivativeOrder)
        FailUsage("--order must be between 1 and " + std::to_string(kMaxDerivativeOrder));
    const bool incl = args.Has("--inclination"), decl = args.Has("--declination");
    if (incl != decl) FailUsage("give both --inclination and --declination, or neither");
    request.DirectionGiven = incl;
    p.FieldInclination = args.Double("--inclination", 90.0);
    p.FieldDeclination = args.Double("--declination", 0.0);
    if (!(std::abs(p.FieldInclination) <= 90.0))
        FailUsage("--inclination must lie between -90 and 90 degrees");
    request.DecimalYear = DateOption(args);
    return request;
}

}  // namespace

int CmdTransform(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--op", 1},
                               {"--height", 1},
                               {"--order", 1},
                               {"--inclination", 1},
                               {"--declination", 1},
                               {"--date", 1}});
    if (args.Positional().size() != 2) FailUsage("transform takes an input and an output GeoTIFF");
    TransformRequest request = Request(args);
    const std::string in = args.Positional()[0], out = args.Positional()[1];
    EnsureParentFolder(out);
    std::string error;
    {
        ProgressLine progress(io, "Transforming");
        error = TransformGridFile(in, out, request, ProgramDirectory(), progress.Callback());
    }
    if (!request.Note.empty()) io.Out << request.Note << "\n";
    if (!error.empty()) Fail(error);
    io.Out << "Wrote " << out << "\n";
    return kExitOk;
}

}  // namespace kv
