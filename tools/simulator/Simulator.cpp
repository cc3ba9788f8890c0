// Survey simulator: flies the plan, synthesises the total field of every reading and writes the
// logger and base-station files plus a manifest of what was simulated.
//
// Local metres to geodetic degrees use the meridian and prime-vertical radii of curvature at the
// survey centre (a tangent-plane approximation): over a block of a few hundred metres the
// positions are right to a few millimetres and azimuths to a few thousandths of a degree.
#include "simulator/Simulator.h"

#include <boost/filesystem.hpp>
#include <cmath>
#include <numbers>

#include "common/Geodesy.h"
#include "common/JsonWriter.h"
#include "simulator/SimField.h"
#include "simulator/SimFileOut.h"
#include "simulator/SimFlightPlan.h"
#include "simulator/SimHeadingCal.h"
#include "simulator/SimLineErrors.h"
#include "simulator/SimWriters.h"

namespace kv {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// One knot is 1852 m per hour.
constexpr double kMpsToKnots = 3600.0 / 1852.0;
constexpr double kNoiseNt = 0.05;      // airborne sensor noise, 1 sigma
constexpr double kBaseNoiseNt = 0.03;  // ground sensor noise, 1 sigma
constexpr double kGroundMslM = 312.0;  // terrain height above mean sea level
constexpr double kGeoidSeparationM = 47.3;
// Counted in seconds after midnight of the survey date.
constexpr double kFirstFlightStartS = 9.5 * 3600.0;          // 09:30 logged clock
constexpr double kBetweenFlightsS = 35.0 * 60.0;             // battery change and new mission
constexpr double kBaseMarginS = 20.0 * 60.0;                 // base station runs before and after
constexpr double kBaseEastM = -250.0, kBaseNorthM = -220.0;  // base station site
// Applies only to turn readings, which are all flagged invalid; this share of them also gets a
// spike of 150 to 900 nT with a random sign.
constexpr double kTurnSpikeChance = 0.05;         // share of invalid turn readings that are wild
// The heading-calibration flight ends at least this long before the first survey flight starts.
constexpr double kCalBeforeSurveyS = 5.0 * 60.0;  // the heading-calibration box ends this early
// XORed into the seed so that the platform field, the gusts and the heading calibration draw from
// a stream separate from the survey's.
constexpr std::uint64_t kPlatformSeedMix = 0x9E3779B97F4A7C15ull;  // its own random stream

// Maps local east and north metres about the centre to degrees on a tangent plane. Each axis is
// scaled by the arc length of one degree at the centre latitude, and that scale is used unchanged
// across the whole block.
struct LocalToGeodetic {
    double lat0, lon0, metresPerDegLat, metresPerDegLon;
    LocalToGeodetic(double latDeg, double lonDeg) : lat0(latDeg), lon0(lonDeg) {
        // Takes e² = f(2 − f), the first eccentricity squared, from the flattening.
        const double e2 = kEllipsoidF * (2.0 - kEllipsoidF);
        const double s = std::sin(latDeg * kDegToRad);
        const double w = std::sqrt(1.0 - e2 * s * s);
        // Uses the meridian radius M = a(1 − e²)/W³ and the prime-vertical radius N = a/W, where W
        // = √(1 − e² sin² φ). One degree of latitude is M·π/180 m and one degree of longitude is
        // N·cos φ·π/180 m, so at latitude 60 a degree of longitude spans half of N·π/180.
        const double meridian = kEllipsoidA * (1.0 - e2) / (w * w * w);
        const double primeVertical = kEllipsoidA / w;
        metresPerDegLat = meridian * kDegToRad;
        metresPerDegLon = primeVertical * std::cos(latDeg * kDegToRad) * kDegToRad;
    }
    double Lat(double north) const { return lat0 + north / metresPerDegLat; }
    double Lon(double east) const { return lon0 + east / metresPerDegLon; }
};

double DecimalYearOf(const SimulationSettings& s) {
    // Approximates the decimal year for the main-field model, with months as twelfths and days as
    // 365ths: 2025-03-15 gives 2025 + 2/12 + 14/365 ≈ 2025.205.
    return s.Year + (s.Month - 1) / 12.0 + (s.Day - 1) / 365.0;
}

struct FlightWriteResult {
    std::string Error;
    // Dropout counts every sample without a fix, including ones not written; Disabled counts only
    // written rows flagged invalid.
    int Rows = 0, Disabled = 0, Dropout = 0;
    std::vector<SimTruthRow> Truth;  // the platform's field in every written row
};

FlightWriteResult WriteFlight(const SimPlannedFlight& plan, const SimFlownFlight& flown,
                              const std::string& path, const SimulationSettings& s,
                              const LocalToGeodetic& geo, const SimFieldModel& field,
                              const MainFieldFunction& mainField, const SimPlatformField& platform,
                              const SimGusts& gusts, SimRandom& rng) {
    FlightWriteResult out;
    out.Error = WriteSimulatedFile(path, [&](std::ostream& file) {
        file << LoggerHeader(plan.CsvFormat);
        const double year = DecimalYearOf(s);
        // Gust time and the IMU temperature ramp are measured from the first sample, so every
        // flight starts them at 0. A flight with no samples writes only the header.
        const double startS = flown.Samples.empty() ? 0.0 : flown.Samples[0].TimeMs / 1000.0;
        // The row counter starts at a random value from 1 to 5001.
        long long counter = 1 + rng.UniformInt(0, 5000);
        for (std::size_t i = 0; i < flown.Samples.size(); ++i) {
            const SimSample& p = flown.Samples[i];
            SimLogRow row;
            row.Counter = counter++;
            row.TimeMs = p.TimeMs;
            const double lat = geo.Lat(p.North), lon = geo.Lon(p.East);
            row.AltitudeMsl = kGroundMslM + p.HeightAgl;
            row.GeoidSeparation = kGeoidSeparationM;
            // Evaluates the main field at the true position, not the IMU-shifted one logged below,
            // and at the height above mean sea level converted to km.
            const MainFieldVector main = mainField(lat, lon, row.AltitudeMsl * 0.001, year);
            const double t = p.TimeMs / 1000.0;
            // The platform's own field (attitude from the wind and the turns) is its heading error.
            const SimAttitude attitude = gusts.At(t - startS, p.Heading, p.YawRate);
            const double interference = platform.Interference(main, attitude);
            // The reading is the main-field magnitude, plus the anomaly at the sample's position
            // and height, the diurnal variation at t, the platform interference, 0.05 nT sensor
            // noise and the level error of the leg at t.
            row.Mag = main.F + field.Anomaly(p.East, p.North, p.HeightAgl, main) +
                      field.Diurnal(t) + interference + rng.Normal(kNoiseNt) +
                      LineErrorAt(flown.Legs, t);
            // Banking through a turn takes the sensor out of its working range: the logger flags
            // the readings, and some of them are wild.
            row.MagValid = !p.Turn;
            // The second Uniform is drawn only for turn samples, because && short-circuits.
            if (p.Turn && rng.Uniform() < kTurnSpikeChance)
                row.Mag += (rng.Uniform() < 0.5 ? -1.0 : 1.0) * rng.Uniform(150.0, 900.0);
            // The logger writes its inertial solution while GNSS is lost.
            row.HasFix = !p.Dropout;
            // The logged position includes the IMU offsets, while the field was computed without
            // them, so during a dropout the position and the field no longer match.
            row.Latitude = geo.Lat(p.North + p.ImuNorth);
            row.Longitude = geo.Lon(p.East + p.ImuEast);
            if (p.Dropout) ++out.Dropout;
            // Signal is drawn for every row in every layout, even where no Signal column is
            // written, so the random stream does not depend on the layout.
            row.Signal = 950 + rng.UniformInt(0, 49);
            const auto body = BodyField(main, attitude);
            const auto rates = BodyRates(attitude);
            // The compass uses the same attitude as the interference, so the logged vector and the
            // truth are consistent: 48000 nT along x is logged as 480.
            for (int k = 0; k < 3; ++k) row.Compass[k] = body[k] / 100.0;  // logged in 100 nT
            for (int k = 0; k < 3; ++k) row.Gyro[k] = rates[k] + rng.Normal(0.05);
            row.Accel[0] = rng.Normal(0.01);
            row.Accel[1] = rng.Normal(0.01);
            // In level flight the accelerometer reads −1 g on z, plus 0.01 g noise on each axis.
            row.Accel[2] = -1.0 + rng.Normal(0.01);
            // The temperature rises 0.04 °C per minute from 31 °C, reaching 33.4 °C after an hour.
            row.ImuTemperature = 31.0 + 0.04 * (t - startS) / 60.0;
            row.Course = p.Course;
            row.Hdop = 0.6 + 0.2 * rng.Uniform();
            row.Satellites = 18 + rng.UniformInt(0, 6);
            row.SpeedKnots = p.Speed * kMpsToKnots;
            // The seven-column logger has no validity flag: it does not write invalid readings.
            if (plan.CsvFormat == 2 && !row.MagValid) continue;
            file << LoggerRow(row, plan.CsvFormat);
            // Truth is kept only for written rows, so PlatformTruth.csv matches the file row for
            // row.
            out.Truth.push_back({row.TimeMs, interference});
            ++out.Rows;
            // Stays 0 for layout 2, because its invalid rows are skipped above.
            out.Disabled += !row.MagValid;
        }
    });
    return out;
}

struct BaseWriteResult {
    std::string Error;
    std::vector<SimulatedFile> Files;
};

// Writes three base files over [firstS, lastS] in whole seconds since 1970. All sensors share the
// site offset and the same diurnal function as the airborne readings, and differ only in their
// noise and the backup offset.
BaseWriteResult WriteBaseFiles(const std::string& folder, std::int64_t firstS, std::int64_t lastS,
                               const SimulationSettings& s, const LocalToGeodetic& geo,
                               const SimFieldModel& field, const MainFieldFunction& mainField,
                               SimRandom& rng) {
    BaseWriteResult out;
    const double lat = geo.Lat(kBaseNorthM), lon = geo.Lon(kBaseEastM);
    // The main field is computed once at the base site at ground level, so only the diurnal
    // variation and the noise change over time.
    const double mainF = mainField(lat, lon, kGroundMslM * 0.001, DecimalYearOf(s)).F;
    const double siteOffset = rng.Uniform(-25.0, 25.0);  // local anomaly under each sensor
    const double backupOffset = rng.Uniform(-5.0, 5.0);
    struct Kind {
        const char* name;
        const char* file;
        int stepS;
    };
    // T209 samples every 3 s and the others every second. Each file's format is picked by its step
    // of 3 and by the leading 'c' of its name, so adding a kind means checking both tests.
    const Kind kinds[] = {
        {"T314", "Base_T314.txt", 1}, {"T209", "Base_T209.stn", 3}, {"csv", "Base_Bexora.csv", 1}};
    for (const Kind& k : kinds) {
        const std::string path = (boost::filesystem::path(folder) / k.file).string();
        SimulatedFile info{path, k.name, 0};
        out.Error = WriteSimulatedFile(path, [&](std::ostream& file) {
            file << (k.stepS == 3 ? T209Header()
                                  : (k.name[0] == 'c' ? BexoraHeader() : T314Header()));
            // The range includes lastS. T209 stops at the last 3 s step from firstS that does not
            // pass lastS.
            for (std::int64_t t = firstS; t <= lastS; t += k.stepS) {
                const double value = mainF + siteOffset + field.Diurnal(static_cast<double>(t)) +
                                     rng.Normal(kBaseNoiseNt);
                if (k.stepS == 3) {
                    file << T209Row(t, value, 1);
                } else if (k.name[0] == 'c') {
                    // The backup value takes its own noise draw after the main value's, so the
                    // draw order is fixed.
                    const double backup = mainF + siteOffset + backupOffset +
                                          field.Diurnal(static_cast<double>(t)) +
                                          rng.Normal(kBaseNoiseNt);
                    // The temperature swings ±2 °C about 21 °C; the sine argument is in units of
                    // 5000 s, giving a period of about 31400 s.
                    file << BexoraRow(t, value, backup,
                                      21.0 + 2.0 * std::sin((t - firstS) / 5000.0));
                } else {
                    file << T314Row(t, value);
                }
                ++info.Rows;
            }
        });
        // Stops at the first file that fails; files written before it stay in Files.
        if (!out.Error.empty()) return out;
        out.Files.push_back(info);
    }
    return out;
}

std::string WriteManifest(const std::string& path, const SimulationSettings& s,
                          const std::string& mainFieldName, const SimFieldModel& field,
                          const SimulationResult& result) {
    JsonWriter j;
    j.BeginObject();
    j.Key("Seed").Value(static_cast<long long>(s.Seed));
    // Writes the date as YYYY-MM-DD with zero-padded month and day.
    j.Key("Date").Value(std::to_string(s.Year) + "-" + (s.Month < 10 ? "0" : "") +
                        std::to_string(s.Month) + "-" + (s.Day < 10 ? "0" : "") +
                        std::to_string(s.Day));
    j.Key("CentreLatitude").Value(s.CentreLatitude, 8);
    j.Key("CentreLongitude").Value(s.CentreLongitude, 8);
    j.Key("LineCount").Value(s.LineCount);
    j.Key("LineLength").Value(s.LineLength, 3);
    j.Key("LineSpacing").Value(s.LineSpacing, 3);
    j.Key("LineAzimuth").Value(s.LineAzimuth, 3);
    j.Key("SampleRate").Value(s.SampleRate, 6);
    j.Key("Speed").Value(s.Speed, 3);
    j.Key("MainField").Value(mainFieldName);
    j.Key("Flights").BeginArray();
    for (const SimulatedFlight& f : result.Flights) {
        j.BeginObject();
        j.Key("File").Value(boost::filesystem::path(f.File.Path).filename().string());
        j.Key("Layout").Value(f.File.Kind);
        j.Key("CsvFormat").Value(f.CsvFormat);
        j.Key("Rows").Value(f.File.Rows);
        j.Key("DisabledRows").Value(f.DisabledRows);
        j.Key("DropoutRows").Value(f.DropoutRows);
        j.Key("PauseSeconds").Value(f.PauseSeconds, 1);
        j.Key("Legs").BeginArray();
        for (const SimulatedLeg& leg : f.Legs) {
            j.BeginObject();
            j.Key("Kind").Value(leg.Kind);
            j.Key("Azimuth").Value(leg.Azimuth, 4);
            j.Key("Length").Value(leg.Length, 3);
            j.Key("StartTime").Value(leg.StartTime, 3);
            j.Key("EndTime").Value(leg.EndTime, 3);
            // Writes level errors only for legs that have a nonzero offset or drift.
            if (leg.LevelOffsetNt != 0.0 || leg.LevelDriftNtPerKm != 0.0) {
                j.Key("LevelOffset").Value(leg.LevelOffsetNt, 4);
                j.Key("LevelDrift").Value(leg.LevelDriftNtPerKm, 4);
            }
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
    j.Key("BaseFiles").BeginArray();
    for (const SimulatedFile& b : result.BaseFiles) {
        j.BeginObject();
        j.Key("File").Value(boost::filesystem::path(b.Path).filename().string());
        j.Key("Kind").Value(b.Kind);
        j.Key("Rows").Value(b.Rows);
        j.EndObject();
    }
    j.EndArray();
    j.Key("HeadingCal").BeginObject();
    j.Key("File").Value(boost::filesystem::path(result.HeadingCal.Path).filename().string());
    j.Key("Rows").Value(result.HeadingCal.Rows);
    j.EndObject();
    // The platform's Tolles-Lawson coefficients, in the compensation's order and units; the
    // interference of every reading is in PlatformTruth.csv.
    j.Key("PlatformCoefficients").BeginArray();
    for (double c : result.PlatformCoefficients) j.Value(c);
    j.EndArray();
    j.Key("PlatformTruth").Value("PlatformTruth.csv");
    j.Key("Dipoles").BeginArray();
    for (const SimDipole& d : field.Dipoles()) {
        j.BeginObject();
        j.Key("East").Value(d.East, 3);
        j.Key("North").Value(d.North, 3);
        j.Key("Depth").Value(d.Depth, 3);
        j.Key("Moment").Value(d.Moment, 1);
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    return WriteSimulatedFile(path, [&](std::ostream& file) { file << j.Text() << "\n"; });
}

}  // namespace

// Returns an empty string when the settings are valid, otherwise a message naming the option. The
// ranges are written as !(in range) so that NaN also fails.
std::string ValidateSimulationSettings(const SimulationSettings& s) {
    if (s.LineCount < 2 || s.LineCount > 500) return "--lines must be between 2 and 500";
    if (!(s.LineOffsetNt >= 0.0 && s.LineOffsetNt <= 1000.0) ||
        !(s.LineDriftNtPerKm >= 0.0 && s.LineDriftNtPerKm <= 1000.0))
        return "--line-drift must be between 0 and 1000 nT/km";
    if (!(s.LineLength >= 20.0 && s.LineLength <= 20000.0))
        return "--line-length must be between 20 and 20000 m";
    if (!(s.LineSpacing >= 1.0 && s.LineSpacing <= 1000.0))
        return "--line-spacing must be between 1 and 1000 m";
    if (!(s.SampleRate >= 0.5 && s.SampleRate <= 1000.0))
        return "--rate must be between 0.5 and 1000 Hz";
    if (!(s.CentreLatitude >= -80.0 && s.CentreLatitude <= 80.0))
        return "--lat must be between -80 and 80 degrees";
    if (!(s.CentreLongitude >= -180.0 && s.CentreLongitude <= 180.0))
        return "--lon must be between -180 and 180 degrees";
    if (s.Year < 2000 || s.Year > 2099 || s.Month < 1 || s.Month > 12 || s.Day < 1 || s.Day > 31)
        return "--date must be a date between 2000-01-01 and 2099-12-31";
    // Year % 4 is the full leap rule within 2000–2099: 2000 is divisible by 400, and no other
    // century year falls in range.
    const int monthDays[] = {31, (s.Year % 4 == 0) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
                             31};
    if (s.Day > monthDays[s.Month - 1]) return "--date is not a calendar date";
    return {};
}

SimulationResult SimulateSurvey(const SimulationSettings& s, const std::string& folder,
                                const MainFieldFunction& mainField,
                                const std::string& mainFieldName) {
    SimulationResult result;
    result.Error = ValidateSimulationSettings(s);
    if (!result.Error.empty()) return result;
    boost::system::error_code ec;
    boost::filesystem::create_directories(folder, ec);
    if (ec || !boost::filesystem::is_directory(folder)) {
        result.Error = "Cannot create folder " + folder;
        return result;
    }

    // The survey stream is drawn in this order: field model, then each flight's FlyPlan and
    // WriteFlight, then the base files. For a given seed, adding or removing a draw anywhere
    // changes every value after it.
    SimRandom rng(s.Seed);
    const LocalToGeodetic geo(s.CentreLatitude, s.CentreLongitude);
    // The field model spans the survey width plus one line spacing on each side, and the line
    // length.
    const SimFieldModel field(s, SurveyWidthM(s) + 2.0 * s.LineSpacing, s.LineLength, rng);
    const std::vector<SimPlannedFlight> plans = PlanFlights(s);

    std::int64_t startMs =
        (DaySeconds(s.Year, s.Month, s.Day) + static_cast<std::int64_t>(kFirstFlightStartS)) * 1000;
    const std::int64_t firstMs = startMs;
    SimRandom platformRng(s.Seed ^ kPlatformSeedMix);
    const SimPlatformField platform = SimPlatformField::Random(platformRng);
    const SimGusts gusts(platformRng);
    std::vector<std::pair<std::string, std::vector<SimTruthRow>>> truth;
    {
        const auto calStartS =
            static_cast<std::int64_t>(std::ceil(HeadingCalDurationS(s) + kCalBeforeSurveyS));
        const SimHeadingCalResult cal = WriteHeadingCalFlight(
            folder, firstMs - calStartS * 1000, s,
            [&geo](double east, double north) {
                return std::make_pair(geo.Lat(north), geo.Lon(east));
            },
            mainField, platform, platformRng);
        if (!cal.Error.empty()) {
            result.Error = cal.Error;
            return result;
        }
        result.HeadingCal = cal.File;
        truth.emplace_back("HeadingCal.csv", cal.Truth);
        // Copied for the manifest's PlatformCoefficients array.
        result.PlatformCoefficients.assign(platform.Coefficients().begin(),
                                           platform.Coefficients().end());
    }
    for (const SimPlannedFlight& plan : plans) {
        SimFlownFlight flown = FlyPlan(plan, startMs, s, rng);
        // Passes the flight's index, which is the number of flights already recorded.
        AssignLineErrors(flown.Legs, s, static_cast<int>(result.Flights.size()));
        const std::string path = (boost::filesystem::path(folder) / (plan.Name + ".csv")).string();
        const FlightWriteResult written =
            WriteFlight(plan, flown, path, s, geo, field, mainField, platform, gusts, rng);
        if (!written.Error.empty()) {
            result.Error = written.Error;
            return result;
        }
        SimulatedFlight f;
        // Indexed by CsvFormat, so the format must be 0..2, with the same numbering as
        // LoggerHeader.
        static const char* const kLayoutNames[] = {"standard", "signal", "seven-column"};
        f.File = {path, kLayoutNames[plan.CsvFormat], written.Rows};
        f.CsvFormat = plan.CsvFormat;
        f.DisabledRows = written.Disabled;
        f.DropoutRows = written.Dropout;
        f.PauseSeconds = flown.PauseSeconds;
        f.Legs = flown.Legs;
        result.Flights.push_back(f);
        truth.emplace_back(plan.Name + ".csv", written.Truth);
        // The next mission starts on a whole second after the battery change.
        startMs = (flown.EndMs / 1000 + static_cast<std::int64_t>(kBetweenFlightsS)) * 1000;
    }
    // Undoes the last gap, giving the whole second after the last flight's end, so a flight ending
    // at 10:14:07.600 gives 10:14:08.
    const std::int64_t lastS = startMs / 1000 - static_cast<std::int64_t>(kBetweenFlightsS) + 1;
    // The base stations run from 20 minutes before the first survey flight to 20 minutes after
    // lastS.
    const BaseWriteResult base = WriteBaseFiles(
        folder, firstMs / 1000 - static_cast<std::int64_t>(kBaseMarginS),
        lastS + static_cast<std::int64_t>(kBaseMarginS), s, geo, field, mainField, rng);
    if (!base.Error.empty()) {
        result.Error = base.Error;
        return result;
    }
    result.BaseFiles = base.Files;
    result.PlatformTruthPath = (boost::filesystem::path(folder) / "PlatformTruth.csv").string();
    // Writes the heading calibration's truth first and then each flight's in flight order.
    result.Error = WritePlatformTruth(result.PlatformTruthPath, truth);
    if (!result.Error.empty()) return result;
    result.ManifestPath = (boost::filesystem::path(folder) / "simulation.json").string();
    // Written last, because it lists the paths and row counts gathered above.
    result.Error = WriteManifest(result.ManifestPath, s, mainFieldName, field, result);
    return result;
}

}  // namespace kv
