// The processing sequence of a survey run through the dialogs, as a user fills them, gives the
// very project file that kelvorate-cli makes from the same logs with the same values.
#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

#include "DialogTestSupport.h"
#include "app/dialogs/AutoLineDlg.h"
#include "app/dialogs/BaseCorDlg.h"
#include "app/dialogs/DialogRunners.h"
#include "app/dialogs/ImgDisplayDlg.h"
#include "app/dialogs/LevelCorDlg.h"
#include "app/dialogs/LowPassFltDlg.h"

namespace kv {
namespace {

#ifdef KELVORATE_CLI

// Runs the command-line tool at KELVORATE_CLI and waits up to 120 s. A timeout or a nonzero exit
// code fails the test, showing the arguments and the tool's standard error.
void Cli(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(KELVORATE_CLI), args);
    ASSERT_TRUE(cli.waitForFinished(120000)) << args.join(' ').toStdString();
    ASSERT_EQ(cli.exitCode(), 0) << args.join(' ').toStdString() << "\n"
                                 << cli.readAllStandardError().toStdString();
}

// ASSERT_TRUE returns only from this void helper, so a missing group box fails the test and skips
// the click.
void ChooseRadio(QWidget* dialog, const char* group, int index) {
    auto* box = dialog->findChild<QGroupBox*>(QString::fromLatin1(group));
    ASSERT_TRUE(box);
    test::Click(box->findChildren<QRadioButton*>().at(index));
}

// The command-line and dialog steps mirror each other: cutoff 0.2 with background removal, base
// correction by filtered data (radio 2), removal of acquisition 2, automatic lines with default
// values, levelling by base (radio 2), and plot 4 imaged at 128.
TEST(DialogScenario, SameProjectAsTheCommandLineTool) {
    QTemporaryDir dir;
    const QString sim = dir.filePath(QStringLiteral("sim"));
    // Both projects are made from the one set of logs simulated here.
    Cli({QStringLiteral("simulate"), sim, QStringLiteral("--seed"), QStringLiteral("1")});
    const QStringList logs = {sim + "/Flight1.csv", sim + "/Flight2.csv", sim + "/Flight3.csv"};
    const QString base = sim + "/Base_T314.txt";

    const QString cliProject = dir.filePath(QStringLiteral("cli.Mag"));
    Cli(QStringList{QStringLiteral("import"), cliProject} + logs);
    Cli({QStringLiteral("base"), cliProject, base});
    Cli({QStringLiteral("filter"), cliProject, QStringLiteral("--cutoff"), QStringLiteral("0.2"),
         QStringLiteral("--background"), QStringLiteral("on")});
    Cli({QStringLiteral("basecorr"), cliProject, QStringLiteral("--mode"), QStringLiteral("flt")});
    Cli({QStringLiteral("delete-acq"), cliProject, QStringLiteral("--acq"), QStringLiteral("2")});
    Cli({QStringLiteral("autolines"), cliProject});
    Cli({QStringLiteral("level"), cliProject, QStringLiteral("--source"), QStringLiteral("base")});
    Cli({QStringLiteral("image"), cliProject, QStringLiteral("--plot"), QStringLiteral("4"),
         QStringLiteral("--resolution"), QStringLiteral("128")});

    CKelvorateDoc doc;
    QWidget window;
    std::vector<std::string> paths;
    for (const QString& log : logs) paths.push_back(log.toStdString());
    // Each import returns its problems; empty means every file was read.
    ASSERT_TRUE(doc.ImportCsvFiles(paths).empty());
    ASSERT_TRUE(doc.ImportBaseFiles({base.toStdString()}, nullptr).empty());

    test::WhenModal<CLowPassFltDlg>([](CLowPassFltDlg* d) {
        test::TypeInto(d, "cutoff", QStringLiteral("0.2"));
        test::ClickButton(d, "backgroundRemoval");
        test::PressOk(d);
    });
    ASSERT_TRUE(RunLowPassFilterDialog(doc, &window));
    ASSERT_TRUE(doc.Survey.BackgroundRemoved);

    test::WhenModal<CBaseCorDlg>([](CBaseCorDlg* d) {
        ChooseRadio(d, "correctionBy", 2);
        test::PressOk(d);
    });
    ASSERT_TRUE(RunBaseCorrectionDialog(doc, &window));

    // Acquisition 2 is removed here, as delete-acq --acq 2 does on the command line.
    ASSERT_TRUE(doc.SelectAcquisition(2));  // the tie-line flight is set aside
    doc.DeleteCurrentAcquisition();

    test::WhenModal<CAutoLineDlg>([](CAutoLineDlg* d) { test::PressOk(d); });
    ASSERT_TRUE(RunAutoLineDialog(doc, &window));
    // With the defaults accepted, the automatic pass must find 12 lines.
    ASSERT_EQ(doc.Survey.Lines.size(), 12u);

    test::WhenModal<CLevelCorDlg>([](CLevelCorDlg* d) {
        ChooseRadio(d, "levelBy", 2);
        test::PressOk(d);
    });
    ASSERT_TRUE(RunLevelCorrectionDialog(doc, &window));

    doc.SelectPlotType(4);
    test::WhenModal<CImgDisplayDlg>([](CImgDisplayDlg* d) {
        ChooseRadio(d, "resolution", 1);  // 128X128
        test::PressOk(d);
    });
    ASSERT_TRUE(RunImageDisplayDialog(doc, &window));
    ASSERT_TRUE(doc.PrepareImage(4));  // the view grids the image when it draws it

    const QString guiProject = dir.filePath(QStringLiteral("gui.Mag"));
    // Save returns an empty string when the file was written.
    ASSERT_EQ(doc.Save(guiProject.toStdString()), "");
    QFile a(cliProject), b(guiProject);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray cliBytes = a.readAll(), guiBytes = b.readAll();
    // Sizes are compared first, then a byte scan stops at the first difference, so a failure
    // reports the offset where the two projects part.
    ASSERT_EQ(cliBytes.size(), guiBytes.size());
    qsizetype firstDifference = -1;
    for (qsizetype i = 0; i < cliBytes.size() && firstDifference < 0; ++i)
        if (cliBytes[i] != guiBytes[i]) firstDifference = i;
    EXPECT_EQ(firstDifference, -1) << "projects differ from byte " << firstDifference;
}

#endif

}  // namespace
}  // namespace kv
