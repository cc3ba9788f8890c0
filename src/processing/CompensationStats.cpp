// Figures of merit of the compensation and its application to survey readings.
#include "processing/CompensationStats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "common/Geodesy.h"
#include "common/Text.h"

namespace kv {

namespace {

// A heading counts as flown with at least this much of it in the fit, s.
constexpr double kMinHeadingSeconds = 10.0;
// Readings further than this from the centre of their heading lie in the turns between the legs
// of the box, degrees.
constexpr double kHeadingToleranceDeg = 25.0;
// A body rate above this is a manoeuvre, degrees per second: well above the rate noise of a
// MEMS gyroscope (a few tenths) and below the 5 to 20 deg/s of a calibration manoeuvre.
constexpr double kManoeuvreRateDegS = 3.0;
// A manoeuvre counts as flown with at least this much of it in the fit, s.
constexpr double kMinManoeuvreSeconds = 2.0;
constexpr double kNoTrack = -9000.0;  // tracks below this are "none"
constexpr int kHeadings = 4;
constexpr int kKinds = 3;  // roll, pitch, yaw: body rates about x (forward), y (right), z (down)
const char* const kKindNames[kKinds] = {"roll", "pitch", "yaw"};

double StdDev(const std::vector<double>& v) {
    if (v.empty()) return 0.0;
    double mean = 0.0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    double ss = 0.0;
    for (double x : v) ss += (x - mean) * (x - mean);
    return std::sqrt(ss / static_cast<double>(v.size()));
}

double Rms(double sumSquares, double count) {
    return count > 0.0 ? std::sqrt(sumSquares / count) : 0.0;
}

// Orientation of the box: the heading (mod 90 degrees) that the tracks cluster around, from the
// circular mean of four times each track.
double BoxOrientationDeg(const std::vector<CMagRecord>& cal, const std::vector<std::size_t>& idx) {
    constexpr double kRad = 3.141592653589793 / 180.0;
    double s = 0.0, c = 0.0;
    for (std::size_t k : idx) {
        const double t = cal[k].Track;
        if (t < kNoTrack) continue;
        s += std::sin(4.0 * t * kRad);
        c += std::cos(4.0 * t * kRad);
    }
    return s == 0.0 && c == 0.0 ? 0.0 : Wrap360(std::atan2(s, c) / kRad / 4.0);
}

// The heading (0..3) of a reading, or -1 in a turn or without a track.
int HeadingOf(const CMagRecord& r, double orientationDeg) {
    if (r.Track < kNoTrack) return -1;
    const double rel = Wrap360(r.Track - orientationDeg);
    const double group = std::round(rel / 90.0);
    if (std::abs(rel - 90.0 * group) > kHeadingToleranceDeg) return -1;
    return static_cast<int>(group) % kHeadings;
}

// The manoeuvre kind (0..2) of a reading, or -1 in steady flight.
int KindOf(const CMagRecord& r) {
    const std::array<double, kKinds> rate{std::abs(r.GyroscopeX), std::abs(r.GyroscopeY),
                                          std::abs(r.GyroscopeZ)};
    const auto top = std::max_element(rate.begin(), rate.end());
    return *top > kManoeuvreRateDegS ? static_cast<int>(top - rate.begin()) : -1;
}

struct Spread {
    double Min = 1e300, Max = -1e300;
    void Add(double v) {
        Min = std::min(Min, v);
        Max = std::max(Max, v);
    }
    double PeakToPeak() const { return Max >= Min ? Max - Min : 0.0; }
};

}  // namespace

std::string FormatHz(double hz) {
    return FormatFixed(hz, hz < 0.1 ? 3 : 2);
}

std::string FormatScientific(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

void CalibrationFigures(const std::vector<CMagRecord>& cal, const CompensationSystem& s,
                        const Eigen::VectorXd& beta, CompensationReport& report) {
    const Eigen::Index p = beta.size();
    std::vector<double> before, after;
    before.reserve(s.FitRecords.size());
    after.reserve(s.FitRecords.size());
    std::vector<double> model;
    model.reserve(s.FitRecords.size());
    for (const auto& [first, last] : s.FitRows)
        for (Eigen::Index r = first; r < last; ++r) {
            const double m = s.Rows.row(r).head(p).dot(beta);
            before.push_back(s.Rows(r, p));
            model.push_back(m);
            after.push_back(s.Rows(r, p) - m);
        }
    report.StdBeforeNt = StdDev(before);
    report.StdAfterNt = StdDev(after);
    report.ImprovementRatio =
        report.StdAfterNt > 0.0 ? report.StdBeforeNt / report.StdAfterNt : 0.0;

    const double orientation = BoxOrientationDeg(cal, s.FitRecords);
    std::array<double, kHeadings> count{}, ssBefore{}, ssAfter{};
    std::array<std::array<Spread, kKinds>, kHeadings> modelSpread{}, residualSpread{};
    std::array<std::array<double, kKinds>, kHeadings> kindCount{};
    bool anyGyro = false;
    for (std::size_t k = 0; k < s.FitRecords.size(); ++k) {
        const CMagRecord& r = cal[s.FitRecords[k]];
        anyGyro = anyGyro || r.GyroscopeX != 0.0f || r.GyroscopeY != 0.0f || r.GyroscopeZ != 0.0f;
        const int h = HeadingOf(r, orientation);
        if (h < 0) continue;
        count[h] += 1.0;
        ssBefore[h] += before[k] * before[k];
        ssAfter[h] += after[k] * after[k];
        const int kind = KindOf(r);
        if (kind < 0) continue;
        kindCount[h][kind] += 1.0;
        modelSpread[h][kind].Add(model[k]);
        residualSpread[h][kind].Add(after[k]);
    }

    const double rate = s.SampleRateHz;
    int flownHeadings = 0;
    std::array<bool, kKinds> kindFlown{};
    for (int h = 0; h < kHeadings; ++h) {
        if (count[h] < kMinHeadingSeconds * rate) continue;
        ++flownHeadings;
        constexpr double kHeadingDecimals = 100.0;  // a hundredth of a degree says enough
        const double heading =
            std::round(Wrap360(orientation + 90.0 * h) * kHeadingDecimals) / kHeadingDecimals;
        report.Headings.push_back({heading, static_cast<int>(count[h]), Rms(ssBefore[h], count[h]),
                                   Rms(ssAfter[h], count[h])});
        for (int kind = 0; kind < kKinds; ++kind) {
            if (kindCount[h][kind] < kMinManoeuvreSeconds * rate) continue;
            kindFlown[kind] = true;
            ++report.Manoeuvres;
            report.FigureOfMeritNt += modelSpread[h][kind].PeakToPeak();
            report.FigureOfMeritResidualNt += residualSpread[h][kind].PeakToPeak();
        }
    }
    if (flownHeadings < kHeadings)
        report.Warnings.push_back(
            "The calibration flight covers " + std::to_string(flownHeadings) +
            " of the four headings of a box: the model is poorly determined and is kept small "
            "by the regularisation.");
    if (!anyGyro) {
        report.Warnings.push_back(
            "The calibration readings carry no gyroscope values: the manoeuvres cannot be found "
            "and the figure of merit is not computed.");
        return;
    }
    std::string missing;
    for (int kind = 0; kind < kKinds; ++kind)
        if (!kindFlown[kind])
            missing += (missing.empty() ? "" : ", ") + std::string(kKindNames[kind]);
    if (!missing.empty())
        report.Warnings.push_back("The calibration flight has no " + missing +
                                  " manoeuvre: the terms it would excite are poorly determined.");
}

std::vector<double> CompensationInterference(const std::vector<CMagRecord>& records,
                                             const CompensationModel& model) {
    std::vector<double> interference(records.size(), 0.0);
    const auto p = static_cast<Eigen::Index>(model.Coefficients.size());
    if (p != model.Terms || !IsCompensationTermSet(model.Terms)) return interference;
    const Eigen::Map<const Eigen::VectorXd> beta(model.Coefficients.data(), p);
    double rate = 0.0;
    const std::vector<ReadingSection> sections =
        SplitReadingSections(records, DisabledReadings::SectionsOfTheirOwn, rate);
    // Stretches of a section at a time, each with one neighbour on either side so that the
    // central differences are those of the whole section: the block stays in the cache.
    constexpr std::size_t kStretch = 2048;
    Eigen::MatrixXd block(static_cast<Eigen::Index>(kStretch + 2), p);
    for (const ReadingSection& sec : sections) {
        for (std::size_t from = sec.Begin; from < sec.End; from += kStretch) {
            const std::size_t to = std::min(sec.End, from + kStretch);
            const ReadingSection part{from > sec.Begin ? from - 1 : from,
                                      to < sec.End ? to + 1 : to};
            const auto rows = static_cast<Eigen::Index>(part.Size());
            FillTermRows(records, part, model.Terms, block.topRows(rows));
            const Eigen::VectorXd values = block.topRows(rows) * beta;
            for (std::size_t k = from; k < to; ++k)
                interference[k] =
                    values(static_cast<Eigen::Index>(k - part.Begin)) - model.MeanInterferenceNt;
        }
    }
    return interference;
}

void ApplyCompensation(CMagAcq& acq, const CompensationModel& model) {
    const std::vector<double> interference = CompensationInterference(acq.Records, model);
    for (std::size_t i = 0; i < acq.Records.size(); ++i)
        acq.Records[i].Mag = static_cast<float>(acq.Records[i].Mag - interference[i]);
}

double BandPassedSpread::Ratio() const {
    return Readings > 0 && SumSquaresAfter > 0.0 ? std::sqrt(SumSquaresBefore / SumSquaresAfter)
                                                 : 0.0;
}

void AddBandPassedSpread(const std::vector<CMagRecord>& records,
                         const std::vector<double>& interference, const CompensationReport& report,
                         BandPassedSpread& spread) {
    double rate = 0.0;
    const std::vector<ReadingSection> sections =
        SplitReadingSections(records, DisabledReadings::Excluded, rate);
    const Band band = UsableBand(rate, report.BandLowHz, report.BandHighHz);
    const BandPassFilter filter(rate, band.LowHz, band.HighHz);
    if (!filter.Ok()) return;
    const std::size_t trim = SettlingReadings(rate, band.LowHz);
    std::vector<double> before, after, scratch;
    for (const ReadingSection& sec : sections) {
        if (sec.Size() <= 2 * trim) continue;
        before.resize(sec.Size());
        after.resize(sec.Size());
        for (std::size_t k = 0; k < sec.Size(); ++k) {
            before[k] = records[sec.Begin + k].Mag;
            after[k] = before[k] - interference[sec.Begin + k];
        }
        filter.Apply(before.data(), before.size(), scratch);
        filter.Apply(after.data(), after.size(), scratch);
        for (std::size_t k = trim; k < sec.Size() - trim; ++k) {
            spread.SumSquaresBefore += before[k] * before[k];
            spread.SumSquaresAfter += after[k] * after[k];
            ++spread.Readings;
        }
    }
}

}  // namespace kv
