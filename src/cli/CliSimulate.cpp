// kelvorate-cli simulate: a simulated survey with the World Magnetic Model as its main field
// (the coefficient files beside the program), or a constant field when they cannot be read.
#include <charconv>
#include <memory>

#include "cli/CliCommands.h"
#include "common/Text.h"
#include "processing/BackgroundField.h"
#include "processing/Wmm.h"
#include "processing/WmmFiles.h"
#include "simulator/Simulator.h"

namespace kv {

namespace {

constexpr double kFallbackFieldNt = 48000.0;  // a mid-latitude total intensity

// Keeps the model and evaluator in shared pointers. The closure copies m, which keeps both alive
// as long as any copy of the field function.
struct ModelField {
    std::shared_ptr<WmmModel> Model;
    std::shared_ptr<WmmEvaluator> Evaluator;
};

// The main field from the coefficient file for the survey's decimal year, or an error text.
std::string WmmMainField(double year, MainFieldFunction& field, std::string& name) {
    // The coefficient file is chosen from the decimal year.
    const std::string file = CoefficientFileForYear(year);
    ModelField m;
    m.Model = std::make_shared<WmmModel>();
    // On a load error, field and name are left as they were for the caller's fallback.
    if (std::string error = LoadCoefficientFile(ProgramDirectory(), file, *m.Model); !error.empty())
        return error;
    m.Evaluator = std::make_shared<WmmEvaluator>(*m.Model);
    m.Evaluator->SetDate(year);
    field = [m](double lat, double lon, double heightKm, double y) {
        // The date is set again only when the requested decimal year differs from the last one.
        if (y != m.Evaluator->Date()) m.Evaluator->SetDate(y);
        const GeomagneticElements e = m.Evaluator->Evaluate(lat, lon, heightKm);
        return MainFieldVector{e.X, e.Y, e.Z, e.F};
    };
    // Falls back to the file name when the model carries no name of its own.
    name = m.Model->Name.empty() ? file : m.Model->Name;
    return {};
}

void ParseDate(const std::string& text, SimulationSettings& s) {
    // Only the shape is checked here: ten characters with dashes at positions 4 and 7. Whether
    // month and day are in range is left to ValidateSimulationSettings.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        FailUsage("--date expects YYYY-MM-DD, not \"" + text + "\"");
    s.Year = ParseInt(text.substr(0, 4), "--date");
    s.Month = ParseInt(text.substr(5, 2), "--date");
    s.Day = ParseInt(text.substr(8, 2), "--date");
}

}  // namespace

int CmdSimulate(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--seed", 1},
                               {"--lines", 1},
                               {"--line-length", 1},
                               {"--line-spacing", 1},
                               {"--rate", 1},
                               {"--date", 1},
                               {"--lat", 1},
                               {"--lon", 1},
                               {"--line-offsets", 0},
                               {"--line-drift", 1}});
    if (args.Positional().size() != 1) FailUsage("simulate takes one folder");
    SimulationSettings s;
    if (args.Has("--seed")) {
        const std::string text = args.Text("--seed", "");
        // Parsed into the type of s.Seed and must read as a whole word.
        if (!ParseExactNumber(text, s.Seed))
            FailUsage("--seed expects a non-negative whole number, not \"" + text + "\"");
    }
    s.LineCount = args.Int("--lines", s.LineCount);
    s.LineLength = args.Double("--line-length", s.LineLength);
    s.LineSpacing = args.Double("--line-spacing", s.LineSpacing);
    s.SampleRate = args.Double("--rate", s.SampleRate);
    if (args.Has("--date")) ParseDate(args.Text("--date", ""), s);
    s.CentreLatitude = args.Double("--lat", s.CentreLatitude);
    s.CentreLongitude = args.Double("--lon", s.CentreLongitude);
    // Drift only has a meaning when per-line offsets are on, so it is refused without them.
    if (args.Has("--line-drift") && !args.Has("--line-offsets"))
        FailUsage("--line-drift goes with --line-offsets");
    s.LineOffsets = args.Has("--line-offsets");
    s.LineDriftNtPerKm = args.Double("--line-drift", s.LineDriftNtPerKm);
    // Settings are validated before any coefficient file is read or anything is written.
    if (const std::string bad = ValidateSimulationSettings(s); !bad.empty()) FailUsage(bad);

    // Months add twelfths and days add 365ths. For example, month 4, day 16 gives year + 3/12 +
    // 15/365, about year + 0.2911.
    const double year = s.Year + (s.Month - 1) / 12.0 + (s.Day - 1) / 365.0;
    MainFieldFunction field;
    std::string fieldName;
    // A coefficient file that cannot be loaded only warns. The survey is then simulated over a
    // constant main field.
    if (const std::string error = WmmMainField(year, field, fieldName); !error.empty()) {
        io.Err << "kelvorate-cli simulate: warning: " << error
               << "; using a constant main field of " << kFallbackFieldNt << " nT\n";
        field = ConstantMainField(kFallbackFieldNt);
        fieldName = "constant";
    }
    const std::string folder = args.Positional()[0];
    const SimulationResult result = SimulateSurvey(s, folder, field, fieldName);
    // Failures from the simulator end the command, while its warnings below only go to standard
    // error.
    if (!result.Error.empty()) Fail(result.Error);
    for (const std::string& w : result.Warnings)
        io.Err << "kelvorate-cli simulate: warning: " << w << "\n";
    io.Out << "Simulated survey in " << folder << " (seed " << s.Seed << ", main field "
           << fieldName << ")\n";
    for (const SimulatedFlight& f : result.Flights) {
        int lines = 0;
        // Only legs of kind "line" or "tie" are counted, each adding 0 or 1.
        for (const SimulatedLeg& leg : f.Legs) lines += (leg.Kind == "line" || leg.Kind == "tie");
        io.Out << "  " << f.File.Path << ": " << f.File.Kind << " layout, " << f.File.Rows
               << " rows, " << lines << " lines\n";
    }
    for (const SimulatedFile& b : result.BaseFiles)
        io.Out << "  " << b.Path << ": " << b.Kind << " base station, " << b.Rows << " readings\n";
    io.Out << "  " << result.ManifestPath << ": what was simulated\n";
    return kExitOk;
}

}  // namespace kv
