// "Heading Compensation..." as a user runs it from the main window: the dialog, the report with
// its figures and plot, Undo, and the refusals that leave the project as it was.
#include <QPlainTextEdit>

#include "DialogTestSupport.h"
#include "MainFrameTestSupport.h"
#include "app/commands/CommandIds.h"
#include "app/dialogs/HeadingCompDlg.h"
#include "app/dialogs/HeadingCompReportDlg.h"

namespace kv {
namespace {

std::vector<float> Fields(const CKelvorateDoc& doc) {
    std::vector<float> values;
    for (const CMagAcq& acq : doc.Survey.Acquisitions)
        for (const CMagRecord& r : acq.Records) {
            values.push_back(r.Mag);
            values.push_back(r.FltMag);
        }
    return values;
}

class HeadingCompensation : public test::MainFrameFixture {
protected:
    // A copy of the simulated project named `name` with the calibration log `log` (none: empty).
    void OpenWithCalibration(const char* log, const char* name = "cal.Mag") {
        const test::Survey& s = test::SimulatedSurvey();
        const QString project = Path(name);
        ASSERT_TRUE(QFile::copy(s.Project, project));
        if (*log) test::RunCli({QStringLiteral("heading-cal"), project, s.Dir + "/" + log});
        ASSERT_TRUE(frame_.OpenProject(project));
    }
    // Runs the command, sets the dialog up with `prepare`, presses OK and returns the text of
    // the message box that follows (empty when none).
    QString RunRefused(const std::function<void(CHeadingCompDlg*)>& prepare = {}) {
        auto text = std::make_shared<QString>();
        test::WhenModal<CHeadingCompDlg>([=](CHeadingCompDlg* d) {
            if (prepare) prepare(d);
            test::AnswerMessageBox(text.get());
            test::PressOk(d);
            if (d->isVisible()) d->reject();
        });
        frame_.RunCommand(cmd::kHeadingCompensation);
        return *text;
    }
};

TEST_F(HeadingCompensation, DialogCompensatesReportsAndUndoRestores) {
    OpenWithCalibration("HeadingCal.csv");
    const std::vector<float> before = Fields(doc_);
    QString figures;
    bool plot = false;
    test::WhenModal<CHeadingCompDlg>([&](CHeadingCompDlg* d) {
        // The dialog opens on the 18 terms, the 0.1-0.9 Hz band and a cross-validated lambda.
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("bandLow"))->text(), "0.1");
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("bandHigh"))->text(), "0.9");
        EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("autoLambda"))->isChecked());
        EXPECT_FALSE(d->findChild<QLineEdit*>(QStringLiteral("lambda"))->isEnabled());
        test::WhenModal<CHeadingCompReportDlg>([&](CHeadingCompReportDlg* r) {
            figures = r->findChild<QPlainTextEdit*>(QStringLiteral("figures"))->toPlainText();
            plot = r->findChild<CCompensationPlotWidget*>() != nullptr;
            r->reject();
        });
        test::PressOk(d);
    });
    frame_.RunCommand(cmd::kHeadingCompensation);
    EXPECT_TRUE(figures.startsWith(QStringLiteral("18 terms"))) << figures.toStdString();
    for (const char* figure : {"condition number", "improvement ratio", "figure of merit",
                               "heading", "perm_x", "Compensated Flight1"})
        EXPECT_TRUE(figures.contains(QString::fromUtf8(figure))) << figure;
    EXPECT_TRUE(plot);
    EXPECT_NE(Fields(doc_), before);
    EXPECT_EQ(doc_.CompensatedAcquisitions().size(), 2u);
    EXPECT_TRUE(frame_.Action(cmd::kUndoHeadingCompensation)->isEnabled());

    // A second compensation is refused and changes nothing.
    const std::vector<float> compensated = Fields(doc_);
    EXPECT_TRUE(RunRefused().contains(QStringLiteral("already heading-compensated")));
    EXPECT_EQ(Fields(doc_), compensated);

    frame_.RunCommand(cmd::kUndoHeadingCompensation);
    EXPECT_EQ(Fields(doc_), before);
    EXPECT_TRUE(doc_.CompensatedAcquisitions().empty());
    EXPECT_FALSE(frame_.Action(cmd::kUndoHeadingCompensation)->isEnabled());
}

TEST_F(HeadingCompensation, RefusalsLeaveTheProjectAsItWas) {
    const struct {
        const char* Log;  // calibration log imported first ("": none)
        const char* Project;
        const char* Says;
    } cases[] = {{"", "none.Mag", "no heading-calibration flight"},
                 {"Flight3.csv", "seven.Mag", "no fluxgate values"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Project);
        OpenWithCalibration(c.Log, c.Project);
        const std::vector<float> before = Fields(doc_);
        EXPECT_TRUE(RunRefused().contains(QString::fromUtf8(c.Says)));
        EXPECT_EQ(Fields(doc_), before);
        EXPECT_TRUE(doc_.CompensatedAcquisitions().empty());
        EXPECT_FALSE(doc_.IsModified());
    }
    // A band upside down keeps the dialog open on its message.
    const QString says = RunRefused([](CHeadingCompDlg* d) {
        test::TypeInto(d, "bandLow", QStringLiteral("0.9"));
        test::TypeInto(d, "bandHigh", QStringLiteral("0.1"));
    });
    EXPECT_TRUE(says.contains(QStringLiteral("low edge"))) << says.toStdString();
}

}  // namespace
}  // namespace kv
