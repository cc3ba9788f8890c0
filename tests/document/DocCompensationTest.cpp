// The heading-compensation command: applied once, remembered in the sidecar, refused twice,
// undone to the project's bytes before it.
#include <gtest/gtest.h>

#include <filesystem>

#include "../processing/CompensationFixture.h"
#include "DocLogs.h"
#include "document/KelvorateDoc.h"

namespace kv {
namespace {

// Simulated readings carry no sentences: they go in as a reader's new records.
void Fill(RecordArray& to, const std::vector<CMagRecord>& from) {
    // The destination is emptied first, so repeated fills replace rather than append.
    to.clear();
    for (const CMagRecord& r : from) to.push_back(r);
}

namespace fs = std::filesystem;

// Each test gets its own temporary folder named after the test, a calibration flight, and two
// acquisitions S1 and S2 flown over the same simulated platform field. Each acquisition has one
// line covering records 10 to 400.
class DocCompensation : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kv_doccomp_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A fixed seed makes the simulated flights identical on every run, so the ratio thresholds
        // below stay stable.
        SimRandom rng(21);
        const SimPlatformField platform = SimPlatformField::Random(rng);
        Fill(doc_.Survey.HeadingCalRecords, testing::CalibrationFlight(platform, rng).Records);
        for (const char* name : {"S1", "S2"}) {
            CMagAcq& acq = doc_.Survey.Acquisitions.emplace_back();
            acq.Name = std::string(name, 2);
            acq.SampleRate = 10.0;
            Fill(acq.Records, testing::SurveyFlight(platform, rng, 2, 60.0).Records);
            SurveyLine line;
            line.Acquisition = &acq;
            line.AcqIndex = static_cast<int>(doc_.Survey.Acquisitions.size()) - 1;
            line.StartIndex = 10;
            line.EndIndex = 400;
            // MeanMag starts at 1.0 so a test can see that compensation recomputes line
            // statistics.
            line.MeanMag = 1.0;
            doc_.Survey.Lines.push_back(line);
        }
        // Index 1 is S2, the acquisition that the current-only request compensates.
        doc_.Survey.CurrentAcq = 1;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string SavedBytes(const std::string& name) {
        // EXPECT rather than ASSERT lets the caller continue and compare bytes even after a failed
        // save.
        EXPECT_EQ(doc_.Save(Path(name)), "");
        return testing::ReadFile(Path(name));
    }
    fs::path dir_;
    CKelvorateDoc doc_;
};

TEST_F(DocCompensation, AppliedOnceRememberedAndUndoneToTheSameBytes) {
    const std::string before = SavedBytes("before.Mag");
    const float firstMag = doc_.Survey.Acquisitions.front().Records[50].Mag;

    const CompensationOutcome done = doc_.CompensateCommand({});
    ASSERT_EQ(done.Error, "");
    EXPECT_EQ(done.Compensated, (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(doc_.CompensatedAcquisitions(), done.Compensated);
    EXPECT_NE(doc_.Survey.Acquisitions.front().Records[50].Mag, firstMag);
    EXPECT_GT(done.Report.ImprovementRatio, 25.0);
    EXPECT_GT(done.Survey.Readings, 0);
    EXPECT_NE(doc_.Survey.Lines[0].MeanMag, 1.0);  // line statistics follow the new field
    EXPECT_TRUE(doc_.IsModified());

    // Compensating again is refused and changes nothing.
    const std::string compensated = SavedBytes("after.Mag");
    const CompensationOutcome again = doc_.CompensateCommand({});
    EXPECT_NE(again.Error.find("already heading-compensated"), std::string::npos) << again.Error;
    EXPECT_TRUE(SavedBytes("after2.Mag") == compensated);  // bytes

    // The sidecar remembers it across saving and opening.
    CKelvorateDoc reopened;
    ASSERT_EQ(reopened.Open(Path("after.Mag")), "");
    EXPECT_EQ(reopened.CompensatedAcquisitions(), done.Compensated);
    EXPECT_NE(reopened.CompensateCommand({}).Error, "");
    // The undo is held only in memory, so a reopened document cannot undo, although it still
    // refuses to compensate again.
    EXPECT_FALSE(reopened.CanUndoCompensation());  // the undo lives in the session

    ASSERT_TRUE(doc_.CanUndoCompensation());
    ASSERT_EQ(doc_.UndoCompensation(), "");
    // Undoing restores the exact earlier bytes and removes the sidecar that recorded the
    // compensation.
    EXPECT_TRUE(SavedBytes("undone.Mag") == before);  // bytes
    EXPECT_FALSE(fs::exists(ProjectExtrasPath(Path("undone.Mag"))));
    EXPECT_TRUE(doc_.CompensatedAcquisitions().empty());
    EXPECT_NE(doc_.UndoCompensation(), "");
}

TEST_F(DocCompensation, FitOnlyAndCurrentAcquisition) {
    const std::string before = SavedBytes("before.Mag");
    CompensationRequest fitOnly;
    fitOnly.FitOnly = true;
    // A fit-only request reports the fit and improvement but compensates nothing and leaves the
    // saved bytes unchanged.
    const CompensationOutcome report = doc_.CompensateCommand(fitOnly);
    ASSERT_EQ(report.Error, "");
    EXPECT_TRUE(report.Compensated.empty());
    EXPECT_GT(report.Survey.Ratio(), 1.0);
    EXPECT_TRUE(SavedBytes("fit.Mag") == before);  // bytes

    CompensationRequest current;
    current.ApplyToAll = false;
    // With ApplyToAll false only the current acquisition, S2, is compensated.
    ASSERT_EQ(doc_.CompensateCommand(current).Error, "");
    EXPECT_EQ(doc_.CompensatedAcquisitions(), std::vector<std::string>{"S2"});
    // All acquisitions now include a compensated one: refused as a whole.
    EXPECT_NE(doc_.CompensateCommand({}).Error.find("\"S2\""), std::string::npos);
    doc_.Survey.CurrentAcq = 0;
    // Switching the current acquisition to S1 lets the current-only request compensate it too,
    // giving both names.
    ASSERT_EQ(doc_.CompensateCommand(current).Error, "");
    EXPECT_EQ(doc_.CompensatedAcquisitions(), (std::vector<std::string>{"S1", "S2"}));
}

TEST_F(DocCompensation, UndoIsRefusedOnceTheDataChanged) {
    ASSERT_EQ(doc_.CompensateCommand({}).Error, "");
    // Any later data change blocks the undo; the compensated list still holds both acquisitions.
    doc_.ApplyFilterCommand(0.5, true, false, false, "");
    const std::string error = doc_.UndoCompensation();
    EXPECT_NE(error.find("can no longer be undone"), std::string::npos) << error;
    EXPECT_EQ(doc_.CompensatedAcquisitions().size(), 2u);
}

TEST_F(DocCompensation, NeedsACalibrationFlightWithFluxgate) {
    // Zero fluxgate components on every calibration record are refused without changing the
    // project. Clearing the records gives a different error.
    for (CMagRecord& r : doc_.Survey.HeadingCalRecords) r.CompassX = r.CompassY = r.CompassZ = 0;
    const std::string before = SavedBytes("before.Mag");
    EXPECT_NE(doc_.CompensateCommand({}).Error.find("no fluxgate values"), std::string::npos);
    EXPECT_TRUE(SavedBytes("after.Mag") == before);  // bytes
    doc_.Survey.HeadingCalRecords.clear();
    EXPECT_NE(doc_.CompensateCommand({}).Error.find("no heading-calibration flight"),
              std::string::npos);
}

}  // namespace
}  // namespace kv
