// Survey quality control against direct computations on small acquisitions built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "processing/QualityControl.h"
#include "processing/SurveyLines.h"

namespace kv {
namespace {

constexpr std::int64_t kT0 = 1750152600;

// A reading every `dtMs` milliseconds moving north at `speed` m/s along east = `east`.
CMagAcq Acquisition(const std::vector<double>& mag, int dtMs = 100, double east = 0.0,
                    double speed = 5.0) {
    CMagAcq acq;
    for (std::size_t i = 0; i < mag.size(); ++i) {
        CMagRecord r;
        const long long ms = static_cast<long long>(i) * dtMs;
        r.TimeSeconds = kT0 + ms / 1000;
        r.Milliseconds = static_cast<std::uint16_t>(ms % 1000);
        r.Mag = static_cast<float>(mag[i]);
        r.MagValid = true;
        r.LocalX = static_cast<float>(east);
        r.LocalY = static_cast<float>(speed * ms / 1000.0);
        r.Altitude = 100.0f;
        acq.Records.push_back(r);
    }
    return acq;
}

double Direct(const std::vector<double>& m, std::size_t i) {
    return m[i - 2] - 4 * m[i - 1] + 6 * m[i] - 4 * m[i + 1] + m[i + 2];
}

TEST(FourthDifference, EqualsTheDirectFormulaOnARegularLog) {
    std::vector<double> m;
    for (int i = 0; i < 50; ++i) m.push_back(50000.0 + 0.3 * std::sin(i * 0.7) + 0.01 * i * i);
    const auto d4 = FourthDifference(Acquisition(m));
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (i < 2 || i + 2 >= m.size())
            EXPECT_TRUE(std::isnan(d4[i])) << i;
        else  // single-precision storage of the field: about 4e-3 nT per reading
            EXPECT_NEAR(d4[i], Direct(m, i), 0.1) << i;
    }
}

TEST(FourthDifference, SkipsDisabledReadingsAndResamplesAJitteredLog) {
    // A linear field has no fourth difference, whatever the spacing of the readings.
    std::vector<double> m;
    for (int i = 0; i < 40; ++i) m.push_back(100.0 + 0.5 * i);
    CMagAcq acq = Acquisition(m);
    acq.Records[10].MagValid = false;
    for (int i = 0; i < 40; i += 3) {  // jitter of 20 ms on every third reading
        acq.Records[i].Milliseconds = static_cast<std::uint16_t>(acq.Records[i].Milliseconds + 20);
        acq.Records[i].Mag += 0.5f * 0.2f;  // the field is linear in time
    }
    const auto d4 = FourthDifference(acq);
    EXPECT_TRUE(std::isnan(d4[10]));
    // Reading 0 is 20 ms late, so reading 2 has no field 0.2 s before it.
    for (int i = 3; i < 38; ++i) {
        if (i == 10) continue;
        EXPECT_NEAR(d4[i], 0.0, 1e-3) << i;
    }
}

TEST(FourthDifference, ASpikeIsFlaggedOnlyWithinTheOperatorsWidth) {
    // 1 nT spike on reading 100 in noise of under 0.01 nT peak to peak: |d4| of the noise stays
    // below 16 x 0.003 = 0.048 nT, under the 0.05 nT threshold.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> noise(-0.003, 0.003);
    std::vector<double> m;
    for (int i = 0; i < 200; ++i) m.push_back(100.0 + noise(rng));
    m[100] += 1.0;
    CMagSurvey survey;
    survey.Acquisitions.push_back(Acquisition(m));
    const auto out = OutOfSpecRecords(survey, QcThresholds{});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (std::vector<int>{98, 99, 100, 101, 102}));
    const QcReport r = RunQualityControl(survey, QcThresholds{});
    EXPECT_EQ(r.Survey.Readings, 200);
    EXPECT_EQ(r.Survey.FourthDifference.Readings, 196);
    EXPECT_EQ(r.Survey.FourthDifference.OutOfSpec, 5);
    EXPECT_NEAR(r.Survey.FourthDifference.LongestM, 4 * 0.5, 1e-3);  // 5 readings 0.5 m apart
}

TEST(DiurnalChordDeviation, LargestDeviationFromTheWindowsChord) {
    // Base field: a ramp with a 0.8 nT bump in the middle of the first 15 s window.
    CMagAcq acq = Acquisition(std::vector<double>(301, 0.0));  // 30 s at 10 Hz
    acq.HasBase = true;
    for (std::size_t i = 0; i < acq.Records.size(); ++i)
        acq.Records[i].Base = static_cast<float>(0.01 * i + (i == 70 ? 0.8 : 0.0));
    const auto d15 = DiurnalChordDeviation(acq, 15.0);
    EXPECT_NEAR(d15[0], 0.8, 1e-5);    // window 0 .. 15 s holds the bump
    EXPECT_NEAR(d15[150], 0.8, 1e-5);  // 15.0 s closes the first window
    EXPECT_NEAR(d15[151], 0.0, 1e-5);  // the second window is a straight ramp
    EXPECT_TRUE(std::isnan(DiurnalChordDeviation(Acquisition({1, 2, 3}), 15.0)[0]));  // no base
}

TEST(RunQualityControl, SpacingHeightAndSpeedOfLines) {
    // Four north-going lines at east 0, 20, 40 and 100 m (the last leaves a 60 m gap); the
    // second has a 20 m height step over 900 m, the third one over 500 m; the fourth flies
    // 30 m/s.
    CMagSurvey survey;
    const double easts[] = {0, 20, 40, 100};
    for (int l = 0; l < 4; ++l) {
        CMagAcq acq =
            Acquisition(std::vector<double>(3001, 100.0), 100, easts[l], l == 3 ? 30.0 : 10.0);
        if (l == 1)
            for (int i = 1000; i <= 1900; ++i) acq.Records[i].Altitude = 120.0f;  // 900 m
        if (l == 2)
            for (int i = 1000; i <= 1500; ++i) acq.Records[i].Altitude = 120.0f;  // 500 m
        acq.Name = std::to_string(l);
        survey.Acquisitions.push_back(std::move(acq));
    }
    // Lines flown 10 m/s (1 m between readings) over 3 km, except the fast one.
    int k = 0;
    for (CMagAcq& acq : survey.Acquisitions) {
        AddLine(survey, acq, k, 0, 3000, std::to_string(k));
        ++k;
    }
    for (SurveyLine& l : survey.Lines) l.Azimuth = 0.0;
    QcThresholds t;
    t.SpeedMaxMps = 20.0;
    const QcReport r = RunQualityControl(survey, t);
    EXPECT_NEAR(r.NominalSpacingM, 20.0, 1e-3);
    // Line 2 (east 40) has its neighbour 60 m away: 200 % of nominal, beyond the 150 % limit.
    EXPECT_EQ(r.Lines[0].Figures.LineSpacing.OutOfSpec, 0);
    EXPECT_EQ(r.Lines[2].Figures.LineSpacing.OutOfSpec, 3001);
    EXPECT_EQ(r.Lines[3].Figures.LineSpacing.OutOfSpec, 3001);
    EXPECT_EQ(r.Lines[1].Figures.Height.OutOfSpec, 901);
    EXPECT_NEAR(r.Lines[1].Figures.Height.LongestM, 900.0, 1e-2);
    EXPECT_EQ(r.Lines[2].Figures.Height.OutOfSpec, 0);
    EXPECT_EQ(r.Lines[3].Figures.Speed.OutOfSpec, 3000);
    EXPECT_EQ(r.Lines[0].Figures.Speed.OutOfSpec, 0);
}

// Lines flown north and south (azimuths either side of north) 20 m apart and a tie line across
// them: the pattern is the survey lines', its direction folded about north.
TEST(SurveyLinePattern, DirectionAndSpacingOfTheSurveyLines) {
    CMagSurvey survey;
    for (int l = 0; l < 5; ++l) {
        CMagAcq acq = Acquisition(std::vector<double>(101, 100.0), 100, 20.0 * l, 10.0);
        acq.Name = std::to_string(l);
        survey.Acquisitions.push_back(std::move(acq));
    }
    CMagAcq tie = Acquisition(std::vector<double>(101, 100.0), 100, 0.0, 10.0);
    for (CMagRecord& r : tie.Records) std::swap(r.LocalX, r.LocalY);
    tie.Name = "tie";
    survey.Acquisitions.push_back(std::move(tie));
    int k = 0;
    for (CMagAcq& acq : survey.Acquisitions) {
        AddLine(survey, acq, k, 0, 100, acq.Name);
        ++k;
    }
    const double azimuths[] = {2.0, 182.0, 358.0, 178.0, 6.0, 90.0};
    for (std::size_t l = 0; l < survey.Lines.size(); ++l) survey.Lines[l].Azimuth = azimuths[l];
    const LinePattern p = SurveyLinePattern(survey);
    EXPECT_EQ(p.Lines, 5);
    // Doubled: 4, 4, -4, -4 and 12 degrees; half the direction of their vector sum.
    const double d = 3.141592653589793 / 180.0;
    EXPECT_NEAR(p.AzimuthDeg,
                std::atan2(std::sin(12 * d), 4 * std::cos(4 * d) + std::cos(12 * d)) / d / 2, 1e-9);
    EXPECT_NEAR(p.SpacingM, 20.0, 1e-3);
    EXPECT_EQ(SurveyLinePattern(CMagSurvey{}).Lines, 0);
}

}  // namespace
}  // namespace kv
