// Tie-line levelling with a drift model: the drift levels every reading of the lines (images and
// exports read it through the levelled values), travels with the project in its sidecar and
// follows record edits and their Undo.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "DocLogs.h"
#include "document/KelvorateDoc.h"
#include "model/LineDriftExtras.h"
#include "model/RecordEdit.h"
#include "processing/LineLeveller.h"
#include "processing/SurveyLines.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr int kLines = 5, kTies = 5;
constexpr int kT0 = 1700000000;

double Seconds(const CMagRecord& r) {
    return static_cast<double>(r.TimeSeconds) + r.Milliseconds / 1000.0;
}

// A grid of five north-going lines and five east-going ties, each a flight of its own, on a flat
// field. Each flight speeds up along its track, each from a speed of its own, so that the times
// of the crossings are no sum of a line's and a tie's part (on straight tracks flown alike a
// planar trend would leave the time drift undetermined); its readings drift by its own rate in
// time from its own level.
CMagAcq Flight(int k, bool tie, double levelNt, double driftNtPerS) {
    CMagAcq acq;
    acq.Name = std::string(tie ? "T" : "L") + static_cast<char>('1' + k);
    acq.LevelSource = 0;
    for (int i = 0; i <= 200; ++i) {
        const double t = 0.1 * i;                                // s since the flight's start
        const double speed = 2.0 + 0.4 * k + (tie ? 0.2 : 0.0);  // m/s at the start
        const double along = speed * t + 0.2 * t * t;            // m: 0 .. 120 or more
        CMagRecord r;
        r.TimeSeconds = kT0 + 1000 * (tie ? 10 + k : k) + i / 10;
        r.Milliseconds = static_cast<std::uint16_t>(i % 10 * 100);
        r.MagValid = true;
        r.LocalX = static_cast<float>(tie ? along - 10.0 : 25.0 * k);
        r.LocalY = static_cast<float>(tie ? 25.0 * k : along - 10.0);
        r.Mag = r.FltMag = static_cast<float>(100.0 + levelNt + driftNtPerS * t);
        acq.Records.push_back(r);
    }
    return acq;
}

class DocTieDrift : public ::testing::Test {
protected:
    void SetUp() override {
        for (int k = 0; k < kLines; ++k)
            doc_.Survey.Acquisitions.push_back(Flight(k, false, k % 3 - 1.0, 0.01 * (k - 2)));
        for (int k = 0; k < kTies; ++k)
            doc_.Survey.Acquisitions.push_back(Flight(k, true, 0.5 * k, -0.005 * k));
        doc_.Survey.CurrentAcq = 0;
        int a = 0;
        for (CMagAcq& acq : doc_.Survey.Acquisitions) {
            AddLine(doc_.Survey, acq, a, 0, static_cast<int>(acq.Records.size()) - 1, acq.Name);
            doc_.Survey.Lines.back().Azimuth = acq.Name[0] == 'T' ? 90.0 : 0.0;
            ++a;
        }
        dir_ = fs::temp_directory_path() /
               ("kv_tiedrift_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Levelled values of every line's readings.
    static std::vector<double> Levelled(const CKelvorateDoc& doc) {
        std::vector<double> v;
        for (const SurveyLine& line : doc.Survey.Lines) {
            const LineLeveller leveller(*line.Acquisition, line, doc.Survey.BaseCorrectedOffset);
            for (int i = line.StartIndex; i <= line.EndIndex; ++i) v.push_back(leveller.Value(i));
        }
        return v;
    }
    CKelvorateDoc doc_;
    fs::path dir_;
};

TEST_F(DocTieDrift, TimeDriftLevelsEveryReadingAndTheCrossoversClose) {
    const TieLevelResult r = doc_.TieLevelCommand(TieModel::Time, kSourceRaw);
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Before.Count, kLines * kTies);
    EXPECT_GT(r.Before.Rms, 0.3);
    EXPECT_LT(r.After.Rms, 1e-3);
    // The crossovers of the levelled values agree, which only the drift makes possible.
    ASSERT_EQ(doc_.Survey.Lines.size(), static_cast<std::size_t>(kLines + kTies));
    for (const SurveyLine& l : doc_.Survey.Lines) EXPECT_EQ(l.DriftAxis, 't') << l.Name;
    const CrossoverTable after = doc_.Crossovers(kSourceOfAcquisition);
    ASSERT_EQ(after.Crossings.size(), static_cast<std::size_t>(kLines * kTies));
    for (const Crossover& x : after.Crossings) {
        const SurveyLine& a = doc_.Survey.Lines[static_cast<std::size_t>(x.LineA)];
        const SurveyLine& b = doc_.Survey.Lines[static_cast<std::size_t>(x.LineB)];
        const double ca = a.LevelCorrection + a.DriftRate * (x.TimeA - a.DriftOrigin);
        const double cb = b.LevelCorrection + b.DriftRate * (x.TimeB - b.DriftOrigin);
        EXPECT_NEAR(x.ValueA + ca - (x.ValueB + cb), 0.0, 2e-3) << a.Name << " x " << b.Name;
    }
    // The levelled readings carry the same correction: at the middle of each line it is the
    // level correction.
    for (const SurveyLine& line : doc_.Survey.Lines) {
        const LineLeveller leveller(*line.Acquisition, line, 0.0);
        const double middle = line.DriftOrigin;
        int nearest = line.StartIndex;
        for (int i = line.StartIndex; i <= line.EndIndex; ++i)
            if (std::abs(Seconds(line.Acquisition->Records[i]) - middle) <
                std::abs(Seconds(line.Acquisition->Records[nearest]) - middle))
                nearest = i;
        EXPECT_NEAR(leveller.Correction(nearest),
                    line.LevelCorrection +
                        line.DriftRate * (Seconds(line.Acquisition->Records[nearest]) - middle),
                    1e-9);
        EXPECT_NEAR(std::abs(Seconds(line.Acquisition->Records[nearest]) - middle), 0.0, 0.05);
    }
    // The constant model afterwards clears the drift.
    ASSERT_EQ(doc_.TieLevelCommand(TieModel::Constant, kSourceRaw).Error, "");
    for (const SurveyLine& l : doc_.Survey.Lines) EXPECT_EQ(l.DriftAxis, 0) << l.Name;
}

TEST_F(DocTieDrift, DriftRoundTripsThroughTheSidecar) {
    ASSERT_EQ(doc_.TieLevelCommand(TieModel::Time, kSourceRaw).Error, "");
    const std::vector<double> levelled = Levelled(doc_);
    const std::string path = (dir_ / "drift.Mag").string();
    ASSERT_EQ(doc_.Save(path), "");
    ASSERT_TRUE(fs::exists(ProjectExtrasPath(path)));

    CKelvorateDoc other;
    ASSERT_EQ(other.Open(path), "");
    ASSERT_EQ(other.Survey.Lines.size(), doc_.Survey.Lines.size());
    for (std::size_t i = 0; i < other.Survey.Lines.size(); ++i) {
        EXPECT_EQ(other.Survey.Lines[i].DriftAxis, doc_.Survey.Lines[i].DriftAxis);
        EXPECT_EQ(other.Survey.Lines[i].DriftRate, doc_.Survey.Lines[i].DriftRate);
        EXPECT_EQ(other.Survey.Lines[i].DriftOrigin, doc_.Survey.Lines[i].DriftOrigin);
    }
    EXPECT_EQ(Levelled(other), levelled);

    // Without drift the sidecar goes again.
    ASSERT_EQ(other.TieLevelCommand(TieModel::Constant, kSourceRaw).Error, "");
    ASSERT_EQ(other.Save(path), "");
    EXPECT_FALSE(fs::exists(ProjectExtrasPath(path)));
}

TEST_F(DocTieDrift, DistanceDriftFollowsRecordEditsAndTheirUndo) {
    // Distance drift on hand-set lines: the abscissa runs along the enabled readings.
    SurveyLine& line = doc_.Survey.Lines.front();
    line.DriftAxis = 'd';
    line.DriftRate = 0.01;  // nT/m
    line.DriftOrigin = 60.0;
    const std::vector<double> before = Levelled(doc_);
    CMagAcq& acq = *line.Acquisition;
    BeginUndoBatch(acq);
    SetRangeEnabled(acq, 0, 9, false);  // the first 10 readings: the line now starts later
    const double first = LineLeveller(acq, line, 0.0).Correction(10);
    EXPECT_NEAR(first, line.LevelCorrection - 0.01 * 60.0, 1e-12);
    doc_.UndoRecordEdit();
    EXPECT_EQ(Levelled(doc_), before);
}

TEST(LineDriftExtras, EntriesThatNoLongerMatchTheirLineAreDropped) {
    std::vector<SurveyLine> lines(3);
    for (int i = 0; i < 3; ++i) {
        lines[i].AcqIndex = i;
        lines[i].StartIndex = 10 * i;
        lines[i].EndIndex = 10 * i + 9;
    }
    lines[1].DriftAxis = 't';
    lines[1].DriftRate = 1.0 / 3.0;
    lines[1].DriftOrigin = 1700000123.456;
    lines[2].DriftAxis = 'd';
    lines[2].DriftRate = -2e-5;
    lines[2].DriftOrigin = 55.5;
    const std::string body = EncodeLineDrifts(lines);
    std::vector<SurveyLine> back = lines;
    for (SurveyLine& l : back) l.DriftAxis = 0;
    back[2].EndIndex = 40;  // another program changed this line
    EXPECT_EQ(DecodeLineDrifts(body + "7 0 0 9 t 1 2\ngarbage\n", back), 3);
    EXPECT_EQ(back[0].DriftAxis, 0);
    EXPECT_EQ(back[1].DriftAxis, 't');
    EXPECT_EQ(back[1].DriftRate, lines[1].DriftRate);
    EXPECT_EQ(back[1].DriftOrigin, lines[1].DriftOrigin);
    EXPECT_EQ(back[2].DriftAxis, 0);
}

}  // namespace
}  // namespace kv
