// Survey simulator: a drone magnetometer survey over a synthetic target, written as the logger's
// flight logs (all three layouts) and as base-station files of the three kinds, so that every
// import and processing step has realistic data to work on. Deterministic for a seed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv {

// Main-field elements at a point, nT: X north, Y east, Z down, F total intensity.
struct MainFieldVector {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double F = 0.0;
};

// Main field at a geodetic point (degrees, km above the ellipsoid) and decimal year.
using MainFieldFunction =
    std::function<MainFieldVector(double latDeg, double lonDeg, double heightKm, double year)>;

// A constant field of the given intensity with the inclination of a geocentric axial dipole at
// the latitude (tan I = 2 tan latitude), declination 0.
MainFieldFunction ConstantMainField(double totalNt);

struct SimulationSettings {
    std::uint64_t Seed = 1;
    int LineCount = 12;         // survey lines, split over two flights (at least 2)
    double LineLength = 300.0;  // m
    double LineSpacing = 20.0;  // m
    double SampleRate = 10.0;   // Hz
    int Year = 2025, Month = 6, Day = 17;
    double CentreLatitude = 48.05;   // degrees
    double CentreLongitude = 11.65;  // degrees
    double LineAzimuth = 15.0;       // degrees, direction of the first survey line
    double Speed = 5.0;              // m/s over ground
    double HeightAgl = 40.0;         // m, mean flying height above ground
    int TieLineCount = 3;
    // Level errors of each line and tie line: offsets within +/- LineOffsetNt (nT) and drifts
    // within +/- LineDriftNtPerKm (nT/km), written to the manifest.
    bool LineOffsets = false;
    double LineOffsetNt = 5.0;
    double LineDriftNtPerKm = 2.0;
};

// One straight leg of the flight plan, as flown.
struct SimulatedLeg {
    std::string Kind;        // "line", "tie" or "turn" (a half circle between them)
    double Azimuth = 0.0;    // degrees clockwise from north, start to end point
    double Length = 0.0;     // m
    double StartTime = 0.0;  // s since 1970 of the logged clock
    double EndTime = 0.0;
    double LevelOffsetNt = 0.0;      // level error of a line or tie leg at its start, nT
    double LevelDriftNtPerKm = 0.0;  // and its change along the leg, nT/km
};

struct SimulatedFile {
    std::string Path;
    std::string Kind;  // "standard", "signal", "seven-column", "T314", "T209", "csv"
    int Rows = 0;      // data rows written
};

struct SimulatedFlight {
    SimulatedFile File;
    int CsvFormat = 0;
    int DisabledRows = 0;  // rows logged with MagValid 0
    int DropoutRows = 0;   // rows without GNSS sentences
    double PauseSeconds = 0.0;
    std::vector<SimulatedLeg> Legs;
};

struct SimulationResult {
    std::string Error;  // empty on success
    std::vector<std::string> Warnings;
    std::vector<SimulatedFlight> Flights;
    std::vector<SimulatedFile> BaseFiles;
    SimulatedFile HeadingCal;                  // HeadingCal.csv, flown before the survey
    std::vector<double> PlatformCoefficients;  // the platform's 18 Tolles-Lawson coefficients
    std::string PlatformTruthPath;             // PlatformTruth.csv: interference of every reading
    std::string ManifestPath;                  // simulation.json: what was simulated, for checks
};

// Writes the survey into `folder` (created when missing). `mainField` gives the background
// field; `mainFieldName` is recorded in the manifest.
SimulationResult SimulateSurvey(const SimulationSettings& settings, const std::string& folder,
                                const MainFieldFunction& mainField,
                                const std::string& mainFieldName);

// Checks the settings; error text, empty when usable.
std::string ValidateSimulationSettings(const SimulationSettings& settings);

}  // namespace kv
