// Crossovers and tie-line levelling on small surveys built here: where lines cross, what values
// they carry there, and the corrections that remove injected line offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "processing/TieLevelling.h"

namespace kv {
namespace {

// A straight track from (e0, n0) to (e1, n1) with `count` readings and value f(e, n) + offset.
template <typename F>
LineTrack Straight(int line, double e0, double n0, double e1, double n1, int count, F f,
                   double offset = 0.0, double t0 = 1.75e9) {
    LineTrack t;
    t.Line = line;
    for (int k = 0; k < count; ++k) {
        const double s = static_cast<double>(k) / (count - 1);
        const double e = e0 + s * (e1 - e0), n = n0 + s * (n1 - n0);
        t.East.push_back(e);
        t.North.push_back(n);
        t.Time.push_back(t0 + 0.1 * k);
        t.Dist.push_back(s * std::hypot(e1 - e0, n1 - n0));
        t.Value.push_back(f(e, n) + offset);
        t.Latitude.push_back(48.0 + n * 1e-5);
        t.Longitude.push_back(11.0 + e * 1e-5);
    }
    return t;
}

double Plane(double e, double n) {
    return 0.1 * e + 0.05 * n;
}

TEST(FindCrossovers, PlaceTimeDistanceAndValuesAreInterpolatedAlongEachLine) {
    // A north-south line at east 25 and an east-west one at north 40, 11 readings each.
    const std::vector<LineTrack> tracks = {
        Straight(0, 25, 0, 25, 100, 11, Plane, 1.0),
        Straight(1, 0, 40, 50, 40, 11, Plane, -2.0, 1.75e9 + 60)};
    const auto x = FindCrossovers(tracks).Crossings;
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(x[0].LineA, 0);
    EXPECT_EQ(x[0].LineB, 1);
    EXPECT_NEAR(x[0].EastM, 25.0, 1e-9);
    EXPECT_NEAR(x[0].NorthM, 40.0, 1e-9);
    EXPECT_NEAR(x[0].DistA, 40.0, 1e-9);
    EXPECT_NEAR(x[0].DistB, 25.0, 1e-9);
    EXPECT_NEAR(x[0].ElapsedA, 0.4, 1e-6);
    EXPECT_NEAR(x[0].ElapsedB, 0.5, 1e-6);
    EXPECT_NEAR(x[0].TimeB - x[0].TimeA, 60.1, 1e-6);
    EXPECT_NEAR(x[0].ValueA, Plane(25, 40) + 1.0, 1e-9);
    EXPECT_NEAR(x[0].ValueB, Plane(25, 40) - 2.0, 1e-9);
    EXPECT_NEAR(x[0].Mistie(), 3.0, 1e-9);
    EXPECT_NEAR(x[0].Latitude, 48.0 + 40e-5, 1e-12);
}

TEST(FindCrossovers, TableOfGeometries) {
    struct Case {
        const char* What;
        LineTrack A, B;
        std::size_t Count;
    };
    const Case cases[] = {
        {"parallel lines never cross", Straight(0, 0, 0, 0, 100, 11, Plane),
         Straight(1, 10, 0, 10, 100, 11, Plane), 0},
        {"a crossing exactly at a reading of both lines counts once",
         Straight(0, 50, 0, 50, 100, 11, Plane), Straight(1, 0, 50, 100, 50, 11, Plane), 1},
        {"lines that end before they meet", Straight(0, 0, 0, 0, 30, 4, Plane),
         Straight(1, 5, 40, 50, 40, 5, Plane), 0},
        {"a line ending on the other one crosses it", Straight(0, 20, 0, 20, 40, 5, Plane),
         Straight(1, 0, 40, 50, 40, 6, Plane), 1},
        {"collinear overlapping lines give no single point", Straight(0, 0, 0, 0, 50, 6, Plane),
         Straight(1, 0, 20, 0, 80, 7, Plane), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(FindCrossovers({c.A, c.B}).Crossings.size(), c.Count);
    }
}

TEST(FindCrossovers, ALongSegmentAcrossManyCellsFindsEveryCrossing) {
    // Many short lines binned finely and one two-reading tie 2 km long across all of them.
    std::vector<LineTrack> tracks;
    for (int i = 0; i < 200; ++i)
        tracks.push_back(Straight(i, 10.0 * i, 0, 10.0 * i + 3, 300, 100, Plane));
    tracks.push_back(Straight(200, -5, 10, 2100, 290, 2, Plane));
    EXPECT_EQ(FindCrossovers(tracks).Crossings.size(), 200u);
}

TEST(FindCrossovers, CancelledThroughTheProgressGivesNothing) {
    const std::vector<LineTrack> tracks = {Straight(0, 25, 0, 25, 100, 11, Plane),
                                           Straight(1, 0, 40, 50, 40, 11, Plane)};
    const auto r = FindCrossovers(tracks, [](double) { return false; });
    EXPECT_TRUE(r.Cancelled);
    EXPECT_TRUE(r.Crossings.empty());
}

// A grid of `lines` north-south lines crossed by `ties` east-west tie lines over a smooth field,
// each with its own offset.
struct GridSurvey {
    std::vector<LineTrack> Tracks;
    std::vector<double> Offsets;
};
GridSurvey Grid(int lines, int ties, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> offset(-5.0, 5.0);
    auto field = [](double e, double n) { return 20.0 * std::sin(e / 70.0) * std::cos(n / 90.0); };
    GridSurvey g;
    for (int i = 0; i < lines + ties; ++i) {
        g.Offsets.push_back(offset(rng));
        if (i < lines)
            g.Tracks.push_back(Straight(i, 20.0 * i, 0, 20.0 * i, 300, 301, field, g.Offsets[i]));
        else
            g.Tracks.push_back(Straight(i, -10, 30.0 + 60.0 * (i - lines), 20.0 * lines,
                                        30.0 + 60.0 * (i - lines), 400, field, g.Offsets[i]));
    }
    return g;
}

TEST(SolveTieLevelling, ConstantModelRecoversInjectedOffsetsUpToACommonConstant) {
    const GridSurvey g = Grid(12, 4, 3);
    const auto crossings = FindCrossovers(g.Tracks).Crossings;
    ASSERT_EQ(crossings.size(), 48u);
    const TieLevelResult r = SolveTieLevelling(crossings, 16, TieModel::Constant);
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Clusters, 1);
    // Corrections are added: line i gets -offset_i + common constant.
    double common = 0.0, sum = 0.0;
    for (int i = 0; i < 16; ++i) {
        common += (r.Lines[i].Coefficients[0] + g.Offsets[i]) / 16.0;
        sum += r.Lines[i].Coefficients[0];
    }
    EXPECT_NEAR(sum, 0.0, 1e-9);  // zero-mean constraint
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(r.Lines[i].Coefficients[0], -g.Offsets[i] + common, 0.05) << i;
    EXPECT_GT(r.Before.Rms, 10.0 * r.After.Rms);
    EXPECT_EQ(r.Before.Count, 48);
    EXPECT_EQ(r.Lines[0].Crossings, 4);
    EXPECT_EQ(r.Lines[12].Crossings, 12);
}

TEST(SolveTieLevelling, SeparateClustersEachSumToZero) {
    // Two grids far apart: two clusters, each levelled on its own.
    GridSurvey a = Grid(3, 2, 1), b = Grid(3, 2, 2);
    for (LineTrack& t : b.Tracks) {
        t.Line += 5;
        for (double& e : t.East) e += 5000.0;
    }
    std::vector<LineTrack> all = a.Tracks;
    all.insert(all.end(), b.Tracks.begin(), b.Tracks.end());
    const TieLevelResult r =
        SolveTieLevelling(FindCrossovers(all).Crossings, 11, TieModel::Constant);
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Clusters, 2);
    double sumA = 0.0, sumB = 0.0;
    for (int i = 0; i < 5; ++i) sumA += r.Lines[i].Coefficients[0];
    for (int i = 5; i < 10; ++i) sumB += r.Lines[i].Coefficients[0];
    EXPECT_NEAR(sumA, 0.0, 1e-9);
    EXPECT_NEAR(sumB, 0.0, 1e-9);
    EXPECT_EQ(r.Lines[10].Crossings, 0);  // a line index with no track keeps zeros
    EXPECT_EQ(r.Lines[10].Coefficients, (std::vector<double>{0.0}));
}

TEST(SolveTieLevelling, ALineWithOneCrossingGetsOnlyItsConstant) {
    // Time model on a hand-made table whose mis-ties come from known corrections: line 3 crosses
    // once and so has its constant only; the others cross often enough for a drift.
    const double a[] = {1.0, -2.0, 0.5, 0.5}, b[] = {0.01, -0.02, 0.03, 0.0};
    const int pairs[][2] = {{0, 1}, {0, 1}, {0, 1}, {0, 2}, {1, 2}, {1, 2}, {3, 0}};
    std::vector<Crossover> table;
    double t = 3.0;
    for (const auto& p : pairs) {
        Crossover x;
        x.LineA = p[0];
        x.LineB = p[1];
        x.ElapsedA = t;
        x.ElapsedB = 100.0 - 7.0 * t;
        t += 11.0;
        // Corrections are added, so the mis-tie they remove is f_B - f_A.
        x.ValueA = 0.0;
        x.ValueB = (a[p[0]] + b[p[0]] * x.ElapsedA) - (a[p[1]] + b[p[1]] * x.ElapsedB);
        table.push_back(x);
    }
    const TieLevelResult r = SolveTieLevelling(table, 4, TieModel::Time);
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Lines[3].Crossings, 1);
    EXPECT_EQ(r.Lines[3].Coefficients[1], 0.0);
    EXPECT_NEAR(r.After.Rms, 0.0, 1e-9);
    const double mean = (a[0] + a[1] + a[2] + a[3]) / 4.0;
    for (int l = 0; l < 4; ++l) {
        EXPECT_NEAR(r.Lines[l].Coefficients[0], a[l] - mean, 1e-9) << l;
        EXPECT_NEAR(r.Lines[l].Coefficients[1], b[l], 1e-9) << l;
    }
}

TEST(SolveTieLevelling, StraightParallelGridLeavesTheDriftUndetermined) {
    // A planar trend is linear along every straight track: no drift model can be told from it.
    const GridSurvey g = Grid(4, 2, 5);
    const auto crossings = FindCrossovers(g.Tracks).Crossings;
    for (TieModel m : {TieModel::Distance, TieModel::Time})
        EXPECT_NE(SolveTieLevelling(crossings, 6, m).Error, "");
    EXPECT_EQ(SolveTieLevelling(crossings, 6, TieModel::Constant).Error, "");
}

TEST(SolveTieLevelling, RefusesWithoutCrossingsAndWithBadLineIndices) {
    EXPECT_NE(SolveTieLevelling({}, 3, TieModel::Constant).Error, "");
    Crossover x;
    x.LineA = 0;
    x.LineB = 7;
    EXPECT_NE(SolveTieLevelling({x}, 3, TieModel::Constant).Error, "");
}

TEST(ComputeMistieStats, MeanSampleDeviationAndRms) {
    const MistieStats s = ComputeMistieStats({1.0, 2.0, 3.0, 6.0});
    EXPECT_EQ(s.Count, 4);
    EXPECT_DOUBLE_EQ(s.Mean, 3.0);
    EXPECT_DOUBLE_EQ(s.Std, std::sqrt(14.0 / 3.0));
    EXPECT_DOUBLE_EQ(s.Rms, std::sqrt(50.0 / 4.0));
    EXPECT_EQ(ComputeMistieStats({2.0}).Std, 0.0);
}

}  // namespace
}  // namespace kv
