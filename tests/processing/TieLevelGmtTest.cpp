// Crossovers and tie-line corrections against GMT (x2sys_cross -Il, x2sys_solve -Ec/-Ed/-Et).
// The checked-in answers (tests/data/tielevel, written by
// gmt_reference.py) are compared always; where gmt and python3 are installed, GMT is run again
// on the same tracks and its fresh answers are compared too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "processing/TieLevelling.h"

namespace kv {
namespace {

// This is the root of the track CSVs, the checked-in answers and the reference script, built from
// the KELVORATE_TEST_DATA macro.
const std::string kData = std::string(KELVORATE_TEST_DATA) + "/tielevel";

// Tolerances: positions to 0.01 m and values to 1e-4 nT (x2sys keeps about 1e-7 relative in
// its text output); corrections to 1e-6 nT anywhere on the lines.
constexpr double kPositionTolM = 0.01;
constexpr double kValueTolNt = 1e-4;
constexpr double kCorrectionTolNt = 1e-6;

// Names and Lines are parallel: Lines[i] is the track read for Names[i]. Index maps a name back to
// its position and returns -1 when the name is absent.
struct Tracks {
    std::vector<std::string> Names;
    std::vector<LineTrack> Lines;
    int Index(const std::string& name) const {
        for (std::size_t i = 0; i < Names.size(); ++i)
            if (Names[i] == name) return static_cast<int>(i);
        return -1;
    }
};

// The first row is skipped as a header. Each later row is name, east, north, time, value, with
// commas treated as spaces. A new track starts whenever the name differs from the previous row's,
// so one line's rows must be contiguous. A name that reappears later becomes a second track.
Tracks ReadTracks(const std::string& path) {
    Tracks t;
    std::ifstream in(path);
    std::string row;
    std::getline(in, row);
    while (std::getline(in, row)) {
        std::replace(row.begin(), row.end(), ',', ' ');
        std::istringstream w(row);
        std::string name;
        double e, n, time, v;
        w >> name >> e >> n >> time >> v;
        if (t.Names.empty() || t.Names.back() != name) {
            t.Names.push_back(name);
            t.Lines.emplace_back();
            t.Lines.back().Line = static_cast<int>(t.Lines.size()) - 1;
        }
        LineTrack& l = t.Lines.back();
        // Dist is the cumulative distance along the track. Readings at (0,0), (3,4) and (3,10)
        // give 0, 5 and 11.
        l.Dist.push_back(l.East.empty()
                             ? 0.0
                             : l.Dist.back() + std::hypot(e - l.East.back(), n - l.North.back()));
        l.East.push_back(e);
        l.North.push_back(n);
        l.Time.push_back(time);
        l.Value.push_back(v);
        // Latitude and longitude are not in the CSV, so they are set to zero to keep the same
        // length as the other columns.
        l.Latitude.push_back(0.0);
        l.Longitude.push_back(0.0);
    }
    return t;
}

// GMT's crossover rows as crossovers between the named lines.
std::vector<Crossover> ReadGmtCrossovers(const std::string& path, const Tracks& tracks) {
    // Lines that are empty or start with '#' are skipped. Each remaining row is two line names,
    // then east, north, the two elapsed times, the two distances and the two values. A name
    // missing from tracks gives index -1.
    std::vector<Crossover> out;
    std::ifstream in(path);
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#') continue;
        std::istringstream w(row);
        std::string a, b;
        Crossover x;
        w >> a >> b >> x.EastM >> x.NorthM >> x.ElapsedA >> x.ElapsedB >> x.DistA >> x.DistB >>
            x.ValueA >> x.ValueB;
        x.LineA = tracks.Index(a);
        x.LineB = tracks.Index(b);
        out.push_back(x);
    }
    return out;
}

std::map<std::string, std::pair<double, double>> ReadGmtSolution(const std::string& path) {
    // Each line name maps to its two coefficients, constant first and drift second. If a name
    // repeats, its last row wins.
    std::map<std::string, std::pair<double, double>> out;
    std::ifstream in(path);
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#') continue;
        std::istringstream w(row);
        std::string name;
        double a, b;
        w >> name >> a >> b;
        out[name] = {a, b};
    }
    return out;
}

void CompareCrossovers(const Tracks& tracks, const std::string& dir) {
    // Both sides must find the same number of crossings. Each GMT crossing is then paired with the
    // nearest of our crossings between the same two lines. Lines that cross more than once are
    // therefore matched point by point, whatever the order.
    const std::vector<Crossover> ours = FindCrossovers(tracks.Lines).Crossings;
    const std::vector<Crossover> gmt = ReadGmtCrossovers(dir + "/crossovers.txt", tracks);
    ASSERT_FALSE(gmt.empty());
    ASSERT_EQ(ours.size(), gmt.size());
    for (const Crossover& g : gmt) {
        const Crossover* best = nullptr;
        for (const Crossover& o : ours)
            if (o.LineA == g.LineA && o.LineB == g.LineB &&
                (!best || std::hypot(o.EastM - g.EastM, o.NorthM - g.NorthM) <
                              std::hypot(best->EastM - g.EastM, best->NorthM - g.NorthM)))
                best = &o;
        // If no crossing of ours joins the same pair of lines, this comparison stops and reports
        // the two line names.
        ASSERT_NE(best, nullptr) << tracks.Names[g.LineA] << " x " << tracks.Names[g.LineB];
        SCOPED_TRACE(tracks.Names[g.LineA] + " x " + tracks.Names[g.LineB]);
        EXPECT_NEAR(best->EastM, g.EastM, kPositionTolM);
        EXPECT_NEAR(best->NorthM, g.NorthM, kPositionTolM);
        EXPECT_NEAR(best->DistA, g.DistA, kPositionTolM);
        EXPECT_NEAR(best->DistB, g.DistB, kPositionTolM);
        EXPECT_NEAR(best->ElapsedA, g.ElapsedA, 1e-3);
        EXPECT_NEAR(best->ElapsedB, g.ElapsedB, 1e-3);
        EXPECT_NEAR(best->ValueA, g.ValueA, kValueTolNt);
        EXPECT_NEAR(best->ValueB, g.ValueB, kValueTolNt);
    }
}

// x2sys_solve subtracts its corrections; ours are added, so they are its negatives.
void CompareSolution(const Tracks& tracks, const std::string& dir, TieModel model) {
    // Both solvers start from GMT's crossover table rather than ours, so any difference here comes
    // from the solver alone.
    const std::vector<Crossover> table = ReadGmtCrossovers(dir + "/crossovers.txt", tracks);
    const TieLevelResult ours =
        SolveTieLevelling(table, static_cast<int>(tracks.Lines.size()), model);
    ASSERT_EQ(ours.Error, "");
    // Each model has its own solution file, named by the model cast to a character.
    const auto gmt = ReadGmtSolution(dir + "/solve_" + static_cast<char>(model) + ".txt");
    ASSERT_EQ(gmt.size(), tracks.Lines.size());
    for (const auto& [name, coef] : gmt) {
        SCOPED_TRACE(name + " mode " + static_cast<char>(model));
        const int l = tracks.Index(name);
        ASSERT_GE(l, 0);
        const std::vector<double>& c = ours.Lines[l].Coefficients;
        EXPECT_NEAR(c[0], -coef.first, kCorrectionTolNt);
        // The constant model has only the offset term, so there is nothing more to compare.
        if (model == TieModel::Constant) continue;
        // The drift term, compared where it is largest: at the line's far end.
        const LineTrack& t = tracks.Lines[l];
        // Distance drift is scaled by the line's cumulative length, time drift by its time span. A
        // drift of 1e-3 per metre over 500 m becomes 0.5 at the far end, which is then held to
        // 1e-6 nT.
        const double extent =
            model == TieModel::Distance ? t.Dist.back() : t.Time.back() - t.Time.front();
        EXPECT_NEAR(c[1] * extent, -coef.second * extent, kCorrectionTolNt);
    }
}

// The demo survey's straight lines (the drift models are singular there: a planar trend is
// linear along every straight track) and a small survey of curved tracks, solved for all models.
struct Dataset {
    const char* Name;
    const char* Modes;
};
constexpr Dataset kDatasets[] = {{"demo", "c"}, {"curved", "cdt"}};

// Tracks always come from the checked-in CSV. The dir argument picks whose answers are compared:
// the checked-in ones or a fresh run. Each mode letter is parsed by ParseTieModel, and an unknown
// letter fails the test.
void CompareDataset(const Dataset& d, const std::string& dir) {
    SCOPED_TRACE(d.Name);
    const Tracks tracks = ReadTracks(kData + "/" + d.Name + "_tracks.csv");
    ASSERT_FALSE(tracks.Lines.empty());
    CompareCrossovers(tracks, dir);
    for (const char* m = d.Modes; *m; ++m) {
        TieModel model;
        ASSERT_TRUE(ParseTieModel(*m, model));
        CompareSolution(tracks, dir, model);
    }
}

TEST(TieLevelGmt, CrossoversAndCorrectionsEqualCheckedInGmtAnswers) {
    for (const Dataset& d : kDatasets) CompareDataset(d, kData + "/" + d.Name);
}

TEST(TieLevelGmt, CrossoversAndCorrectionsEqualGmtRunNow) {
    // std::system returns nonzero when a command cannot run, so a missing gmt or python3 skips the
    // test.
    if (std::system("gmt --version > /dev/null 2>&1") != 0 ||
        std::system("python3 --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "gmt or python3 not installed; the checked-in answers were compared";
    for (const Dataset& d : kDatasets) {
        // The process id keeps concurrent runs in separate folders, and the dataset name separates
        // the two datasets.
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("kv_gmt_" + std::to_string(::getpid()) + d.Name);
        // The script receives the track CSV, the output folder and the mode letters.
        // CompareDataset then reads crossovers.txt and the solve files from that folder.
        const std::string command = "python3 '" + kData + "/gmt_reference.py' '" + kData + "/" +
                                    d.Name + "_tracks.csv' '" + dir.string() + "' " + d.Modes +
                                    " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        CompareDataset(d, dir.string());
        // A failed ASSERT inside CompareDataset returns only from that helper, so the folder is
        // still removed here.
        std::filesystem::remove_all(dir);
    }
}

// The straight demo lines are solved from GMT's own table. The Distance and Time models must
// return an error text, while the constant model is checked elsewhere.
TEST(TieLevelGmt, DriftOfStraightParallelTracksIsReportedUndetermined) {
    const Tracks tracks = ReadTracks(kData + "/demo_tracks.csv");
    const std::vector<Crossover> table = ReadGmtCrossovers(kData + "/demo/crossovers.txt", tracks);
    for (TieModel m : {TieModel::Distance, TieModel::Time}) {
        const TieLevelResult r = SolveTieLevelling(table, static_cast<int>(tracks.Lines.size()), m);
        EXPECT_NE(r.Error, "");
    }
}

}  // namespace
}  // namespace kv
