// kelvorate-cli compensate on a simulated survey: the report, the compensated readings against
// the simulator's true platform field, and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/CliCommands.h"
#include "model/ProjectFile.h"
#include "processing/Compensation.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

struct CliRun {
    int Status = 0;
    std::string Out, Err;
};

// Runs the command in this process through RunCli, with string streams standing in for standard
// output and error; the other two CliIo fields stay at false and empty, and the status is whatever
// RunCli returns.
CliRun Cli(const std::vector<std::string>& words) {
    std::ostringstream out, err;
    CliIo io{out, err, false, {}};
    CliRun r;
    r.Status = RunCli(words, io);
    r.Out = out.str();
    r.Err = err.str();
    return r;
}

// (file, time in ms) -> the simulator's interference, nT.
std::map<std::pair<std::string, long long>, double> PlatformTruth(const fs::path& path) {
    // Maps each row of the simulator's truth file, keyed by file name and time in milliseconds, to
    // the interference in nT; the header row is skipped.
    std::map<std::pair<std::string, long long>, double> truth;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        // A row is cut at its first and last comma, so "Flight1.csv,12300,4.5" gives the key
        // {"Flight1.csv", 12300} and the value 4.5.
        const auto a = line.find(','), b = line.rfind(',');
        truth[{line.substr(0, a), std::stoll(line.substr(a + 1, b - a - 1))}] =
            std::stod(line.substr(b + 1));
    }
    return truth;
}

class CliCompensate : public ::testing::Test {
protected:
    // Each test starts from a fresh simulation with seed 4 and a project holding all three
    // flights; a failed step aborts the test before its body runs.
    void SetUp() override {
        // The process's own folder: two suites run at once must not clear each other's.
        dir_ = fs::temp_directory_path() /
               ("kv_clicomp_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears whatever an earlier run with the same process id and test name left behind.
        fs::remove_all(dir_);
        ASSERT_EQ(Cli({"simulate", P("sim"), "--seed", "4"}).Status, 0);
        ASSERT_EQ(Cli({"import", P("p.Mag"), P("sim/Flight1.csv"), P("sim/Flight2.csv"),
                       P("sim/Flight3.csv")})
                      .Status,
                  0);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(CliCompensate, RemovesThePlatformFieldOfTheSimulatedSurvey) {
    ASSERT_EQ(Cli({"heading-cal", P("p.Mag"), P("sim/HeadingCal.csv")}).Status, 0);
    ProjectContents before;
    // Read before compensating, so each reading can later be compared with its compensated value
    // at the same index.
    ASSERT_EQ(ReadProjectFile(P("p.Mag"), before), "");
    const CliRun run = Cli({"compensate", P("p.Mag"), "--json"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
    for (const char* key :
         {"terms", "lambda", "condition_number", "improvement_ratio", "improvement_ratio_survey",
          "figure_of_merit_nT", "rms_before_nT", "rms_after_nT", "coefficients", "warnings"})
        EXPECT_TRUE(report.contains(key)) << key;
    EXPECT_EQ(report["terms"].toInt(), 18);
    EXPECT_GT(report["improvement_ratio"].toDouble(), 25.0);
    EXPECT_EQ(report["coefficients"].toObject().size(), 18);
    EXPECT_EQ(report["compensated"].toArray().size(), 2);  // the seven-column log has no fluxgate
    // The first warning has to name Flight3, the one flight the compensated array leaves out.
    EXPECT_TRUE(report["warnings"].toArray().first().toString().contains("Flight3"));

    // The change of every enabled reading against the truth, after removing the mean.
    ProjectContents after;
    ASSERT_EQ(ReadProjectFile(P("p.Mag"), after), "");
    const auto truth = PlatformTruth(dir_ / "sim" / "PlatformTruth.csv");
    // The before and after acquisitions are walked in step, which relies on compensation keeping
    // their order and each one's record count.
    auto a = after.Survey.Acquisitions.begin();
    for (auto b = before.Survey.Acquisitions.begin(); b != before.Survey.Acquisitions.end();
         ++a, ++b) {
        // Acquisitions with CsvFormat 2 are skipped, so only the other layouts are compared with
        // the truth.
        if (b->CsvFormat == 2) continue;
        std::vector<double> model, real;
        std::vector<CMagRecord> platformOnly;
        for (std::size_t i = 0; i < b->Records.size(); ++i) {
            const CMagRecord& r = b->Records[i];
            // The truth key rebuilds the time in milliseconds: 12 s and 300 ms give 12300.
            const auto it = truth.find({b->Name + ".csv", r.TimeSeconds * 1000 + r.Milliseconds});
            // Every record needs a truth value, even a disabled one; only enabled readings go into
            // the comparison.
            ASSERT_NE(it, truth.end());
            if (!r.MagValid) continue;
            // The amount that compensation removed is the reading before minus the reading after.
            model.push_back(double(r.Mag) - double(a->Records[i].Mag));
            real.push_back(it->second);
            platformOnly.push_back(r);
            // Copies of the enabled records, each with its Mag replaced by the true interference,
            // are passed with the removed amounts to AddBandPassedSpread.
            platformOnly.back().Mag = static_cast<float>(it->second);
        }
        double mean = 0.0, ss = 0.0;
        // The mean difference is taken out first, so a constant offset between the removed field
        // and the truth does not count, and only the RMS of what remains has to stay under 0.05
        // nT.
        for (std::size_t i = 0; i < model.size(); ++i) mean += model[i] - real[i];
        mean /= static_cast<double>(model.size());
        for (std::size_t i = 0; i < model.size(); ++i) ss += std::pow(model[i] - real[i] - mean, 2);
        EXPECT_LT(std::sqrt(ss / static_cast<double>(model.size())), 0.05) << b->Name;
        // The improvement on these survey lines, which the fit never saw.
        CompensationReport bands;
        // Only the 0.1 to 0.9 Hz band goes into the spread ratio.
        bands.BandLowHz = 0.1;
        bands.BandHighHz = 0.9;
        BandPassedSpread spread;
        AddBandPassedSpread(platformOnly, model, bands, spread);
        EXPECT_GT(spread.Ratio(), 25.0) << b->Name;
    }

    // The info report has to show the first acquisition as heading-compensated and the third one
    // as not.
    const CliRun info = Cli({"info", P("p.Mag"), "--json"});
    const QJsonArray acqs = QJsonDocument::fromJson(QByteArray::fromStdString(info.Out))
                                .object()["Acquisitions"]
                                .toArray();
    ASSERT_EQ(acqs.size(), 3);
    EXPECT_TRUE(acqs[0].toObject()["HeadingCompensated"].toBool());
    EXPECT_FALSE(acqs[2].toObject()["HeadingCompensated"].toBool());

    // A second run of compensate on the same project is refused with status 1.
    const CliRun again = Cli({"compensate", P("p.Mag")});
    EXPECT_EQ(again.Status, 1);
    EXPECT_NE(again.Err.find("already heading-compensated"), std::string::npos) << again.Err;
}

TEST_F(CliCompensate, RefusesWithoutACalibrationFlightOrItsFluxgate) {
    // Without heading-cal the command fails with status 1; after heading-cal points at Flight3,
    // --fit-only fails as well because that log has no fluxgate values.
    const CliRun none = Cli({"compensate", P("p.Mag")});
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Err.find("no heading-calibration flight"), std::string::npos) << none.Err;
    ASSERT_EQ(Cli({"heading-cal", P("p.Mag"), P("sim/Flight3.csv")}).Status, 0);
    const CliRun seven = Cli({"compensate", P("p.Mag"), "--fit-only"});
    EXPECT_EQ(seven.Status, 1);
    EXPECT_NE(seven.Err.find("no fluxgate values"), std::string::npos) << seven.Err;
    // These --terms and --band values end with status 2, not 1.
    EXPECT_EQ(Cli({"compensate", P("p.Mag"), "--terms", "12"}).Status, 2);
    EXPECT_EQ(Cli({"compensate", P("p.Mag"), "--band", "0.9"}).Status, 2);
}

}  // namespace
}  // namespace kv
