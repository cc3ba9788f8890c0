// "Tie-Line Leveling..." and "Quality Control..." driven through the main window as a user would:
// the dialog's choice, OK, the report; the tolerances, the table, disabling the readings out of
// tolerance and taking them back with Undo.
#include <QButtonGroup>
#include <QLabel>
#include <QTableWidget>

#include "DialogTestSupport.h"
#include "MainFrameTestSupport.h"
#include "app/dialogs/QcReportDlg.h"
#include "app/dialogs/TieLevelDlg.h"
#include "document/KelvorateDoc.h"
#include "processing/SurveyLines.h"

namespace kv {
namespace {

constexpr int kTieLevelCommand = 33120;
constexpr int kQualityControlCommand = 33121;
constexpr int kUndoCommand = 32839;

// One straight flight of 0.1 s readings along east (a tie) or north, on a flat field raised by
// `offset`, with a 1 nT spike at reading `spike` (-1: none) away from the crossings.
CMagAcq Flight(const char* name, int start, double east, double north, bool tie, double offset,
               int spike = -1) {
    CMagAcq acq;
    acq.Name = name;
    for (int i = 0; i < (tie ? 61 : 101); ++i) {
        CMagRecord r;
        r.TimeSeconds = start + i / 10;
        r.Milliseconds = static_cast<std::uint16_t>(i % 10 * 100);
        r.MagValid = true;
        r.LocalX = static_cast<float>(tie ? east + i : east);
        r.LocalY = static_cast<float>(tie ? north : north + i);
        r.Mag = r.FltMag = static_cast<float>(100.0 + offset + (i == spike ? 1.0 : 0.0));
        r.Altitude = 50.0f;
        acq.Records.push_back(r);
    }
    return acq;
}

// Three north-going lines 20 m apart (offsets 0, 3, -2 nT) and an east-going tie line across
// them at 50 m, each a flight of its own; the first line has the spike at 30 m.
class SurveyChecks : public test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        const double offsets[] = {0.0, 3.0, -2.0};
        const char* const names[] = {"L1", "L2", "L3"};
        for (int l = 0; l < 3; ++l)
            doc_.Survey.Acquisitions.push_back(Flight(names[l], 1700000000 + 1000 * l, 20.0 * l,
                                                      0.0, false, offsets[l], l == 0 ? 30 : -1));
        doc_.Survey.Acquisitions.push_back(Flight("T1", 1700005000, -5.0, 50.0, true, 0.0));
        doc_.Survey.CurrentAcq = 0;
        int k = 0;
        for (CMagAcq& acq : doc_.Survey.Acquisitions)
            AddLine(doc_.Survey, acq, k++, 0, static_cast<int>(acq.Records.size()) - 1, acq.Name);
        for (SurveyLine& line : doc_.Survey.Lines) line.Azimuth = line.Name[0] == 'T' ? 90.0 : 0.0;
    }
    const SurveyLine& Line(const char* name) const {
        for (const SurveyLine& l : doc_.Survey.Lines)
            if (l.Name == name) return l;
        ADD_FAILURE() << name;
        return doc_.Survey.Lines.front();
    }
};

TEST_F(SurveyChecks, ConstantLevellingSetsTheLevelCorrectionsAndShowsTheReport) {
    int rows = -1;
    QString before, after;
    test::WhenModal<CTieLevelDlg>([&](CTieLevelDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Tie-Line Leveling");
        // The report opens once the dialog has closed.
        test::WhenModal<CTieLevelReportDlg>([&](CTieLevelReportDlg* r) {
            rows = r->findChild<QTableWidget*>(QStringLiteral("tieLevelTable"))->rowCount();
            before = r->findChild<QLabel*>(QStringLiteral("tieBefore"))->text();
            after = r->findChild<QLabel*>(QStringLiteral("tieAfter"))->text();
            r->reject();
        });
        test::PressOk(d);
    });
    frame_.RunCommand(kTieLevelCommand);
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(before.startsWith("Mis-ties before: 3 crossovers, mean 0.333 nT"))
        << before.toStdString();
    EXPECT_TRUE(after.contains("RMS 0.000 nT")) << after.toStdString();
    // The lines meet the tie at their offsets: the corrections undo them and sum to zero.
    EXPECT_NEAR(Line("L1").LevelCorrection - Line("L2").LevelCorrection, 3.0, 1e-4);
    EXPECT_NEAR(Line("L1").LevelCorrection - Line("L3").LevelCorrection, -2.0, 1e-4);
    double sum = 0.0;
    for (const SurveyLine& l : doc_.Survey.Lines) sum += l.LevelCorrection;
    EXPECT_NEAR(sum, 0.0, 1e-9);
    EXPECT_TRUE(doc_.IsModified());
}

TEST_F(SurveyChecks, CancelledLevellingChangesNothing) {
    test::WhenModal<CTieLevelDlg>([&](CTieLevelDlg* d) { d->reject(); });
    frame_.RunCommand(kTieLevelCommand);
    for (const SurveyLine& l : doc_.Survey.Lines) EXPECT_EQ(l.LevelCorrection, 0.0) << l.Name;
    EXPECT_FALSE(doc_.IsModified());
}

TEST_F(SurveyChecks, QualityReportDisablesTheSpikeInTheCurrentAcquisitionAndUndoTakesItBack) {
    int rows = -1;
    QString spikeCell, message;
    test::WhenModal<CQcReportDlg>([&](CQcReportDlg* d) {
        auto* table = d->findChild<QTableWidget*>(QStringLiteral("qcTable"));
        rows = table->rowCount();
        spikeCell = table->item(1, 3)->text();                  // L1, 4th difference
        test::Click(d->findChild<QButtonGroup*>()->button(0));  // the current acquisition
        test::AnswerMessageBox(&message, QMessageBox::Ok, d);
        test::ClickButton(d, "qcDisable");
        d->reject();
    });
    frame_.RunCommand(kQualityControlCommand);
    EXPECT_EQ(rows, 5);  // the survey and four lines
    EXPECT_TRUE(spikeCell.startsWith("5 / 97")) << spikeCell.toStdString();
    EXPECT_EQ(message.toStdString(), "5 readings out of tolerance disabled.");
    const auto& records = doc_.Survey.Acquisitions.front().Records;
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        EXPECT_EQ(records[i].MagValid, i < 28 || i > 32) << i;
    frame_.RunCommand(kUndoCommand);
    for (const CMagRecord& r : records) EXPECT_TRUE(r.MagValid);
}

TEST_F(SurveyChecks, RefusedToleranceKeepsTheReportOpenOnTheField) {
    QString message;
    bool stillOpen = false;
    test::WhenModal<CQcReportDlg>([&](CQcReportDlg* d) {
        test::TypeInto(d, "qcField0", QStringLiteral("-1"));
        test::AnswerMessageBox(&message, QMessageBox::Ok, d);
        test::ClickButton(d, "qcDisable");
        stillOpen = d->isVisible();
        d->reject();
    });
    frame_.RunCommand(kQualityControlCommand);
    EXPECT_EQ(message.toStdString(), "Enter a number between 0 and 1000000000.");
    EXPECT_TRUE(stillOpen);
    for (const CMagAcq& acq : doc_.Survey.Acquisitions)
        for (const CMagRecord& r : acq.Records) EXPECT_TRUE(r.MagValid);
}

}  // namespace
}  // namespace kv
