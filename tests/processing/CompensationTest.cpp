// Tolles-Lawson compensation against a direct QR solution of the same system and against the
// true interference of a simulated platform.
#include <gtest/gtest.h>

#include <cmath>

#include "CompensationFixture.h"
#include "processing/Compensation.h"

namespace kv {
namespace {

// Spread of a - b about its mean difference, so a constant offset between model and truth is not
// counted. For a = {1, 2, 3} and b = {0, 0, 0}, the mean is 2, the deviations are -1, 0 and 1, and
// the result is sqrt(2/3) ≈ 0.816. Both vectors must have the same size.
double RmsAfterMean(const std::vector<double>& a, const std::vector<double>& b) {
    double mean = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) mean += a[i] - b[i];
    mean /= static_cast<double>(a.size());
    double ss = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) ss += std::pow(a[i] - b[i] - mean, 2);
    return std::sqrt(ss / static_cast<double>(a.size()));
}

// Population standard deviation, got by measuring the vector against zeros of the same length.
double StdDev(const std::vector<double>& v) {
    const std::vector<double> zero(v.size(), 0.0);
    return RmsAfterMean(v, zero);
}

// Each (terms, lambda) pair is fitted, then solved again independently from the same system. A
// lambda of -1 asks for cross-validation, and report.Lambda then holds the chosen value, which the
// reference solve also uses.
TEST(Compensation, FitEqualsADirectQrSolveOfTheSameBandPassedSystem) {
    SimRandom rng(7);
    const SimPlatformField platform = SimPlatformField::Random(rng);
    const auto cal = testing::CalibrationFlight(platform, rng);
    for (const auto& [terms, lambda] : std::vector<std::pair<int, double>>{
             {3, 0.0}, {9, 1e-7}, {16, 0.0}, {18, 1e-6}, {18, -1}}) {
        CompensationOptions options;
        options.Terms = terms;
        options.Lambda = lambda;
        CompensationReport report;
        ASSERT_EQ(FitCompensation(cal.Records, options, report), "");
        CompensationSystem system;
        ASSERT_EQ(BuildCompensationSystem(cal.Records, options, system), "");
        // The fitted rows with sqrt(lambda n) I below them, solved by Householder QR.
        const Eigen::Index n = static_cast<Eigen::Index>(system.FitRecords.size());
        // Column `terms` of system.Rows is the right-hand side. Only the FitRows ranges are
        // copied, packed one after another from row 0.
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n + terms, terms);
        Eigen::VectorXd y = Eigen::VectorXd::Zero(n + terms);
        Eigen::Index row = 0;
        for (const auto& [first, last] : system.FitRows) {
            a.middleRows(row, last - first) = system.Rows.block(first, 0, last - first, terms);
            y.segment(row, last - first) = system.Rows.col(terms).segment(first, last - first);
            row += last - first;
        }
        // The diagonal sqrt(lambda·n) rows add lambda·n·|b|² to the squared residual, a ridge
        // penalty scaled by the number of fitted readings. For n = 1000 and lambda = 1e-6, the
        // diagonal is sqrt(1e-3) ≈ 0.0316.
        a.bottomRows(terms).diagonal().setConstant(std::sqrt(report.Lambda * double(n)));
        const Eigen::VectorXd qr = a.colPivHouseholderQr().solve(y);
        const Eigen::Map<const Eigen::VectorXd> fit(report.Model.Coefficients.data(), terms);
        // The tolerance is relative to the size of the reference solution, 1e-6 of its norm.
        EXPECT_LT((fit - qr).norm(), 1e-6 * qr.norm()) << terms << " terms, lambda " << lambda;
        EXPECT_EQ(report.LambdaFromCrossValidation, lambda < 0);
        EXPECT_EQ(report.Vif.size(), static_cast<std::size_t>(terms));
        EXPECT_EQ(CompensationTermNames(terms).size(), static_cast<std::size_t>(terms));
    }
}

// The model is fitted on the calibration box only. It must then track the true interference to
// 0.05 nT RMS (about the mean) both on that box and on survey lines never used in the fit.
TEST(Compensation, ModelMatchesTheTrueInterferenceOnFlightsNotUsedInTheFit) {
    SimRandom rng(11);
    const SimPlatformField platform = SimPlatformField::Random(rng);
    const auto cal = testing::CalibrationFlight(platform, rng);
    CompensationReport report;
    ASSERT_EQ(FitCompensation(cal.Records, CompensationOptions(), report), "");
    EXPECT_TRUE(report.Warnings.empty()) << report.Warnings.front();
    // These are the manoeuvre and heading counts expected from the simulated box at its default
    // orientation.
    EXPECT_EQ(report.Manoeuvres, 12);
    EXPECT_EQ(report.Headings.size(), 4u);
    EXPECT_GT(report.ImprovementRatio, 25.0);
    EXPECT_GT(report.FigureOfMeritNt, 10.0 * report.FigureOfMeritResidualNt);

    const auto calModel = CompensationInterference(cal.Records, report.Model);
    EXPECT_LT(RmsAfterMean(calModel, cal.Truth), 0.05);

    const auto survey = testing::SurveyFlight(platform, rng, 6, 60.0);
    const auto model = CompensationInterference(survey.Records, report.Model);
    EXPECT_LT(RmsAfterMean(model, survey.Truth), 0.05);
    // Improvement on the survey lines: the band-passed platform field and sensor noise before
    // and after, the ground's anomaly taken out by the truth.
    std::vector<CMagRecord> platformOnly = survey.Records;
    // Removing the known ground anomaly leaves platform interference plus noise, so the spread
    // ratio measures the compensation alone.
    for (std::size_t i = 0; i < model.size(); ++i)
        platformOnly[i].Mag = static_cast<float>(survey.Records[i].Mag - survey.Anomaly[i]);
    BandPassedSpread spread;
    AddBandPassedSpread(platformOnly, model, report, spread);
    EXPECT_GT(spread.Ratio(), 25.0);
    EXPECT_GT(spread.Readings, 1000);  // six lines of 600 readings less 200 at each end
}

// Poorly exciting flights must still fit, with a warning naming what is missing and finite
// coefficients. The modelled interference must also vary less than the raw scalar readings.
TEST(Compensation, FlightsThatDoNotExciteTheModelWarnAndStaySmall) {
    SimRandom rng(5);
    const SimPlatformField platform = SimPlatformField::Random(rng);
    // One heading with gusts but no manoeuvre, and a box flown without any manoeuvre.
    const auto oneHeading = testing::SurveyFlight(platform, rng, 1, 300.0);
    auto box = testing::CalibrationFlight(platform, rng);
    // Zeroing the X and Y rates and capping the Z rate at 1 keeps the four headings but removes
    // the manoeuvres the warning looks for.
    for (CMagRecord& r : box.Records) r.GyroscopeX = r.GyroscopeY = 0.0f;
    for (CMagRecord& r : box.Records) r.GyroscopeZ = std::min(r.GyroscopeZ, 1.0f);
    struct Case {
        const std::vector<CMagRecord>* Records;
        const char* Says;
    };
    for (const Case& c : {Case{&oneHeading.Records, "1 of the four headings"},
                          Case{&box.Records, "no roll, pitch, yaw manoeuvre"}}) {
        for (int terms : {3, 9, 16, 18}) {
            CompensationOptions options;
            options.Terms = terms;
            CompensationReport report;
            // A warning is not an error: the fit returns an empty string here.
            ASSERT_EQ(FitCompensation(*c.Records, options, report), "");
            std::string all;
            for (const std::string& w : report.Warnings) all += w + "\n";
            EXPECT_NE(all.find(c.Says), std::string::npos) << terms << ": " << all;
            for (double b : report.Model.Coefficients) EXPECT_TRUE(std::isfinite(b));
            std::vector<double> raw;
            for (const CMagRecord& r : *c.Records) raw.push_back(r.Mag);
            EXPECT_LT(StdDev(CompensationInterference(*c.Records, report.Model)), StdDev(raw))
                << terms;
        }
    }
}

// Each case must fail with an error text naming its cause and leave no coefficients in the report.
TEST(Compensation, RefusesWhatCannotBeFitted) {
    SimRandom rng(3);
    const SimPlatformField platform = SimPlatformField::Random(rng);
    const auto cal = testing::CalibrationFlight(platform, rng);
    std::vector<CMagRecord> noFluxgate = cal.Records;
    for (CMagRecord& r : noFluxgate) r.CompassX = r.CompassY = r.CompassZ = 0.0f;
    // The first 600 readings are 60 s at the fixture's 10 Hz, which is expected to be too short
    // for 18 terms.
    const std::vector<CMagRecord> shortFlight(cal.Records.begin(), cal.Records.begin() + 600);
    struct Case {
        std::vector<CMagRecord> Records;
        int Terms;
        double Low, High;
        const char* Says;
    };
    const Case cases[] = {
        {{}, 18, 0.1, 0.9, "no heading-calibration flight"},
        {noFluxgate, 18, 0.1, 0.9, "no fluxgate values"},
        {shortFlight, 18, 0.1, 0.9, "too short for 18 terms"},
        {cal.Records, 12, 0.1, 0.9, "must be 3, 9, 16 or 18"},
        {cal.Records, 18, 0.9, 0.1, "0 < low < high"},
    };
    for (const Case& c : cases) {
        CompensationOptions options;
        options.Terms = c.Terms;
        options.BandLowHz = c.Low;
        options.BandHighHz = c.High;
        CompensationReport report;
        const std::string error = FitCompensation(c.Records, options, report);
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        EXPECT_TRUE(report.Model.Coefficients.empty());
    }
}

TEST(Compensation, SectionsSplitAtGapsDisabledReadingsAndMissingFluxgate) {
    std::vector<CMagRecord> r(20);
    for (std::size_t i = 0; i < r.size(); ++i) {
        r[i].TimeSeconds = 1600000000 + static_cast<long>(i);
        r[i].CompassX = 1.0f;
        r[i].MagValid = true;
    }
    // Reading 8 and, through the loop below, every later reading are moved 5 s on, so the interval
    // before 8 is 6 s against the usual 1 s.
    r[8].TimeSeconds += 5;  // gap before 8 (and a step back after it)
    for (std::size_t i = 9; i < r.size(); ++i) r[i].TimeSeconds += 5;
    // Readings 12 to 15 end up disabled. Reading 16 has zero fluxgate and belongs to no section in
    // either split, so the last section starts at 17.
    r[12].MagValid = false;
    r[16].CompassX = 0.0f;
    double rate = 0.0;
    r[13].MagValid = r[14].MagValid = r[15].MagValid = false;
    const auto withDisabled = SplitReadingSections(r, DisabledReadings::SectionsOfTheirOwn, rate);
    // The reading rate, 1 per second, is reported through `rate`.
    EXPECT_DOUBLE_EQ(rate, 1.0);
    // 0-8, 8-12, [12-16 disabled], 17-20: the disabled run is a section of its own.
    ASSERT_EQ(withDisabled.size(), 4u);
    EXPECT_EQ(withDisabled[0].End, 8u);
    EXPECT_EQ(withDisabled[1].Begin, 8u);
    EXPECT_EQ(withDisabled[1].End, 12u);
    EXPECT_EQ(withDisabled[2].Begin, 12u);
    EXPECT_EQ(withDisabled[2].End, 16u);
    EXPECT_EQ(withDisabled[3].Begin, 17u);
    // With Excluded, the disabled run 12 to 15 is dropped rather than kept as its own section,
    // leaving three sections.
    const auto fit = SplitReadingSections(r, DisabledReadings::Excluded, rate);
    ASSERT_EQ(fit.size(), 3u);  // 0-8, 8-12, 17-20
    EXPECT_EQ(fit[1].End, 12u);
    EXPECT_EQ(fit[2].Begin, 17u);
}

}  // namespace
}  // namespace kv
