// End-to-end runs of kelvorate-cli crossovers and tielevel on a simulated survey flown with tie
// lines: the crossover table as a user reads it, and levelling that closes the mis-ties.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

#ifndef KELVORATE_CLI
// When the build does not define the program's path, the bare name is run, and the shell looks it
// up on its search path.
#define KELVORATE_CLI "kelvorate-cli"
#endif

// SetUpTestSuite builds one project, survey.Mag, that every test in the suite shares. The tests
// that level the project or disable readings work on a copy, so the shared project keeps its setup
// state for the tests that run after them.
class CliEndToEndTieLevel : public ::testing::Test {
protected:
    // One folder per process id. The derived suite inherits this same static member, sets it again
    // in its own SetUpTestSuite, and has it removed by the inherited TearDownTestSuite.
    static inline fs::path dir_;

    // Status stays -1 when the program did not exit normally, so any test that expects a real exit
    // code fails.
    struct Run {
        int Status = -1;
        std::string Out, Err;
    };

    // Reads the whole file as bytes. A file that cannot be opened gives an empty string rather
    // than an error, so a missing output shows up as a failed comparison.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the program with words that need no quoting (paths under the test folder).
    static Run Cli(const std::string& words) {
        // Every run writes its output to the same two files. The runs are sequential, so each
        // run's output is read back before the next run overwrites it.
        const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        const std::string command =
            std::string(KELVORATE_CLI) + " " + words + " >" + out.string() + " 2>" + err.string();
        Run r;
        // std::system returns a wait status. WIFEXITED and WEXITSTATUS turn it into the exit code,
        // and a run ended by a signal becomes -1.
        const int raw = std::system(command.c_str());
        r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.Out = Slurp(out);
        r.Err = Slurp(err);
        return r;
    }
    static std::string P(const std::string& name) { return (dir_ / name).string(); }

    // Runs once before the suite. Each command needs the files written by the one before it, and a
    // failed ASSERT returns from this function, so the chain stops at the first failing step.
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("kv_cli_tie_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string project = P("survey.Mag");
        for (const std::string& words :
             {"simulate " + P("sim") + " --lines 6 --line-length 150 --seed 3",
              "import " + project + " " + P("sim/Flight1.csv") + " " + P("sim/Flight2.csv") + " " +
                  P("sim/Flight3.csv"),
              "filter " + project + " --cutoff 0.2", "autolines " + project}) {
            const Run r = Cli(words);
            ASSERT_EQ(r.Status, 0) << words << ": " << r.Err;
        }
    }
    // Removes the folder and everything in it, including the copies and tables that the tests
    // wrote.
    static void TearDownTestSuite() { fs::remove_all(dir_); }
};

TEST_F(CliEndToEndTieLevel, CrossoverTableHasItsHeaderAndOneRowPerCrossing) {
    const Run r = Cli("crossovers " + P("survey.Mag") + " " + P("x.csv") + " --source flt");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The table is read from the file named on the command line. Standard output only carries the
    // count, which is checked at the end.
    std::istringstream csv(Slurp(dir_ / "x.csv"));
    std::string row;
    std::getline(csv, row);
    // Rows end in CRLF. getline splits on '\n' and leaves '\r' on every row, and std::stod stops
    // at that '\r' when it parses the last field of a data row.
    EXPECT_EQ(row,
              "line_a,line_b,east_m,north_m,latitude,longitude,time_a,time_b,value_a,value_b,"
              "mistie_nT\r");
    int rows = 0;
    while (std::getline(csv, row)) {
        ++rows;
        std::vector<std::string> f;
        std::stringstream fields(row);
        // A plain split on commas: a value holding a comma would show up as a wrong field count.
        for (std::string w; std::getline(fields, w, ',');) f.push_back(w);
        ASSERT_EQ(f.size(), 11u) << row;
        EXPECT_EQ(f[6].size(), 23u) << f[6];  // yyyy-mm-dd hh:mm:ss.sss
        // value_a minus value_b must give mistie_nT, with 2e-4 of slack for the rounding of the
        // printed values. For example, 12.3456 minus 10.1234 gives 2.2222.
        EXPECT_NEAR(std::stod(f[8]) - std::stod(f[9]), std::stod(f[10]), 2e-4);
    }
    // Every survey line crosses every tie line of the simulated flight.
    EXPECT_GE(rows, 6);
    // The summary on standard output must give the same count as the file's data rows, in the form
    // "<n> crossovers".
    EXPECT_NE(r.Out.find(std::to_string(rows) + " crossovers"), std::string::npos) << r.Out;
}

TEST_F(CliEndToEndTieLevel, ConstantLevellingWritesTheLevelCorrectionsAndClosesMisties) {
    // Levelling stores corrections in the project, so the test works on a copy and the shared
    // survey stays unlevelled.
    fs::copy_file(dir_ / "survey.Mag", dir_ / "tl.Mag", fs::copy_options::overwrite_existing);
    const Run r = Cli("tielevel " + P("tl.Mag") + " --mode c --source flt --json");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const QJsonObject j = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
    EXPECT_EQ(j["mode"].toString(), "c");
    const QJsonObject before = j["misties_before"].toObject(),
                      after = j["misties_after"].toObject();
    for (const char* key : {"count", "mean", "std", "rms"}) {
        EXPECT_TRUE(before.contains(key)) << key;
        EXPECT_TRUE(after.contains(key)) << key;
    }
    // Levelling must lower the RMS mis-tie between the reports before and after.
    EXPECT_LT(after["rms"].toDouble(), before["rms"].toDouble());
    const QJsonArray lines = j["lines"].toArray();
    ASSERT_FALSE(lines.isEmpty());
    // The constants are the lines' level corrections now.
    const Run info = Cli("info " + P("tl.Mag") + " --json");
    const QJsonArray stored =
        QJsonDocument::fromJson(QByteArray::fromStdString(info.Out)).object()["Lines"].toArray();
    // The info listing and the tielevel report must hold the same lines in the same order, so
    // index i names the same line in both.
    ASSERT_EQ(stored.size(), lines.size());
    double sum = 0.0;
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject l = lines[i].toObject();
        EXPECT_FALSE(l["acquisition"].toString().isEmpty());
        // A line with no crossings is neither compared nor added to the sum.
        if (l["crossings"].toInt() == 0) continue;
        const double c = l["coefficients"].toArray()[0].toDouble();
        sum += c;
        EXPECT_NEAR(stored[i].toObject()["LevelCorrection"].toDouble(), c, 1e-9);
    }
    // The test requires the constants of the lines that cross others to sum to zero. Levelling
    // then moves the lines relative to one another without shifting the survey as a whole.
    EXPECT_NEAR(sum, 0.0, 1e-6);
}

TEST_F(CliEndToEndTieLevel, BadUsageAndMissingSourceFailClearly) {
    // Exit status 2 marks bad usage, here an unknown mode or a missing output path. Status 1 marks
    // a command that parsed but failed.
    EXPECT_EQ(Cli("tielevel " + P("survey.Mag") + " --mode x").Status, 2);
    EXPECT_EQ(Cli("crossovers " + P("survey.Mag")).Status, 2);
    // No base station was attached: the base-corrected source does not exist.
    const Run r = Cli("crossovers " + P("survey.Mag") + " " + P("b.csv") + " --source base");
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("base-corrected"), std::string::npos) << r.Err;
    // The failed command must leave no partial table behind.
    EXPECT_FALSE(fs::exists(dir_ / "b.csv"));
}

}  // namespace

namespace {

TEST_F(CliEndToEndTieLevel, QcReportsEveryCheckForTheSurveyAndEachLine) {
    // The threshold passed on the command line must come back in the report as threshold_nT.
    const Run r =
        Cli("qc " + P("survey.Mag") + " --json --csv " + P("qc.csv") + " --threshold-4th 0.2");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const QJsonObject j = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
    const QJsonObject survey = j["survey"].toObject();
    EXPECT_GT(survey["readings"].toInt(), 0);
    for (const char* key :
         {"fourth_difference", "diurnal_15s", "diurnal_60s", "line_spacing", "height", "speed"}) {
        const QJsonObject c = survey[key].toObject();
        EXPECT_TRUE(c.contains("out_of_spec")) << key;
        EXPECT_TRUE(c.contains("longest_m")) << key;
    }
    EXPECT_DOUBLE_EQ(survey["fourth_difference"].toObject()["threshold_nT"].toDouble(), 0.2);
    const QJsonArray lines = j["lines"].toArray();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].toObject().contains("acquisition"));
    std::istringstream csv(Slurp(dir_ / "qc.csv"));
    std::string header, first;
    std::getline(csv, header);
    std::getline(csv, first);
    // rfind with position 0 can only match at the start of the string, so these two checks are
    // starts-with tests.
    EXPECT_EQ(header.rfind("line,acquisition,readings,fourth_difference_readings,", 0), 0u);
    // The first data row is the survey summary, with an empty acquisition column.
    EXPECT_EQ(first.rfind("survey,,", 0), 0u);
}

TEST_F(CliEndToEndTieLevel, QcDisablesTheReadingsOutOfToleranceOfTheCurrentFlightOnly) {
    fs::copy_file(dir_ / "survey.Mag", dir_ / "qcd.Mag", fs::copy_options::overwrite_existing);
    // Sums the readings of each acquisition from the qc JSON report. The test calls it once before
    // the disable step and once after.
    auto readings = [&] {
        const Run r = Cli("qc " + P("qcd.Mag") + " --json");
        EXPECT_EQ(r.Status, 0) << r.Err;
        const QJsonObject j = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
        std::map<std::string, long long> perFlight;
        for (const QJsonValue& l : j["lines"].toArray())
            perFlight[l.toObject()["acquisition"].toString().toStdString()] +=
                l.toObject()["readings"].toInteger();
        return perFlight;
    };
    const std::map<std::string, long long> before = readings();
    // With --acq 1, the checks below expect only Flight2 to lose readings.
    const Run r = Cli("qc " + P("qcd.Mag") + " --disable --current --acq 1 --threshold-4th 0.2");
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Takes the last line of standard output. rfind starts before the trailing newline, so it
    // finds the newline that ends the line before. For "qc done\n12\n" (size 11) the search from 9
    // finds 7, substr(8) gives "12\n", and std::stoll reads 12. With a single line, rfind returns
    // npos, and npos + 1 wraps to 0.
    const long long disabled = std::stoll(r.Out.substr(r.Out.rfind('\n', r.Out.size() - 2) + 1));
    EXPECT_GT(disabled, 0);
    const std::map<std::string, long long> after = readings();
    // Three flights are imported, so three acquisitions appear.
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(after.at("Flight1"), before.at("Flight1"));
    EXPECT_EQ(after.at("Flight3"), before.at("Flight3"));
    // Flight2 may only lose readings, never gain them.
    EXPECT_LE(after.at("Flight2"), before.at("Flight2"));
}

}  // namespace

namespace {

// The same survey simulated twice, once with level offsets on its lines (no drift): levelling is
// linear in the data, so the difference of the two solutions is the offsets' own, free of every
// other error the simulator puts in.
class CliEndToEndTieLevelOffsets : public CliEndToEndTieLevel {
protected:
    // Builds two projects with the same seed in a folder of their own. The only difference is
    // --line-offsets with --line-drift 0 in the "offset" run, so subtracting the plain run
    // isolates the offsets.
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("kv_cli_tieoff_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const char* name : {"plain", "offset"}) {
            const std::string run = name;
            const std::string sim = P(run), project = P(run + ".Mag");
            const std::string extra = run == "offset" ? " --line-offsets --line-drift 0" : "";
            for (const std::string& words :
                 {"simulate " + sim + " --lines 6 --line-length 150 --seed 5" + extra,
                  "import " + project + " " + sim + "/Flight1.csv " + sim + "/Flight2.csv " + sim +
                      "/Flight3.csv",
                  "filter " + project + " --cutoff 0.2", "autolines " + project}) {
                const Run r = Cli(words);
                ASSERT_EQ(r.Status, 0) << words << ": " << r.Err;
            }
        }
    }
    // Writes the run's crossover table, which the test later reads crossing by crossing. Then it
    // levels the run with constants and returns the tielevel JSON report.
    static QJsonObject Level(const std::string& run) {
        // The raw field: the low-pass filter would smear each line's offset into its turns.
        const Run x =
            Cli("crossovers " + P(run + ".Mag") + " " + P(run + ".csv") + " --source raw");
        EXPECT_EQ(x.Status, 0) << x.Err;
        const Run r = Cli("tielevel " + P(run + ".Mag") + " --mode c --source raw --json");
        EXPECT_EQ(r.Status, 0) << r.Err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
    }
};

TEST_F(CliEndToEndTieLevelOffsets, ConstantModeRecoversEveryInjectedOffset) {
    const QJsonObject plain = Level("plain"), offset = Level("offset");
    // Offsets of the straight legs, flight after flight: the lines L1, L2, ... in cutting order.
    const QJsonObject manifest =
        QJsonDocument::fromJson(QByteArray::fromStdString(Slurp(dir_ / "offset/simulation.json")))
            .object();
    std::vector<double> injected;
    // The straight legs, flight after flight, give index k for line L(k+1). Turns are skipped
    // because they are not lines.
    for (const QJsonValue f : manifest["Flights"].toArray())
        for (const QJsonValue leg : f.toObject()["Legs"].toArray())
            if (leg.toObject()["Kind"].toString() != "turn")
                injected.push_back(leg.toObject()["LevelOffset"].toDouble());
    const QJsonArray a = plain["lines"].toArray(), b = offset["lines"].toArray();
    ASSERT_EQ(a.size(), b.size());
    // Each straight leg must appear as exactly one line in the report.
    ASSERT_EQ(static_cast<std::size_t>(b.size()), injected.size());
    std::vector<double> found(injected.size());
    double common = 0.0;
    for (int i = 0; i < b.size(); ++i) {
        const std::string name = b[i].toObject()["name"].toString().toStdString();
        ASSERT_EQ(name, a[i].toObject()["name"].toString().toStdString());
        // The number after "L" counts from 1, so L3 goes to index 2.
        const std::size_t leg = std::stoul(name.substr(1)) - 1;  // "L<n>"
        ASSERT_LT(leg, injected.size());
        // The correction added removes the offset: its change is minus the offset.
        found[leg] = -(b[i].toObject()["coefficients"].toArray()[0].toDouble() -
                       a[i].toObject()["coefficients"].toArray()[0].toDouble());
        // Only differences between lines are fixed by the crossings. The recovered offsets may
        // therefore share one shift from the injected ones, and that mean shift is removed before
        // comparing.
        common += (found[leg] - injected[leg]) / static_cast<double>(injected.size());
    }
    for (std::size_t k = 0; k < injected.size(); ++k)
        EXPECT_NEAR(found[k] - common, injected[k], 0.05) << "line L" << k + 1;
    // The offsets' own mis-ties (offset run minus plain run, crossing by crossing) before and
    // after the change in corrections.
    std::istringstream ca(Slurp(dir_ / "plain.csv")), cb(Slurp(dir_ / "offset.csv"));
    std::string ra, rb;
    std::getline(ca, ra);
    std::getline(cb, rb);
    double sumBefore = 0.0, sumAfter = 0.0;
    int n = 0;
    auto fields = [](const std::string& row) {
        std::vector<std::string> f;
        std::stringstream s(row);
        for (std::string w; std::getline(s, w, ',');) f.push_back(w);
        return f;
    };
    // Stops at the end of the shorter table. The two ASSERTs check that each pair of rows is the
    // same crossing, by its line names.
    while (std::getline(ca, ra) && std::getline(cb, rb)) {
        const auto fa = fields(ra), fb = fields(rb);
        ASSERT_EQ(fa[0], fb[0]);
        ASSERT_EQ(fa[1], fb[1]);
        // The offset run's mis-tie minus the plain run's mis-tie is the offsets' share alone.
        const double m = std::stod(fb[10]) - std::stod(fa[10]);
        // A mis-tie is value_a minus value_b, so line a's offset is subtracted and line b's is
        // added back. For example, m = 3.0 with found offsets 2.0 for a and -1.0 for b leaves 3 -
        // 2 - 1 = 0.
        const double corrected =
            m - found[std::stoul(fa[0].substr(1)) - 1] + found[std::stoul(fa[1].substr(1)) - 1];
        sumBefore += m * m;
        sumAfter += corrected * corrected;
        ++n;
    }
    ASSERT_GT(n, 0);
    // The RMS after levelling must be at most a tenth of the RMS before.
    EXPECT_LE(10.0 * std::sqrt(sumAfter / n), std::sqrt(sumBefore / n));
}

}  // namespace
